// Tables laid down byte by byte, as other programs write them, so that the engine is checked
// against bytes it did not write itself.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qv::test {

struct RawField {
    std::string name;
    char type;
    unsigned char length, decimals;
};

// Clipper and FoxPro keep the high byte of a long text width in the decimals byte.
inline std::size_t rawWidth(const RawField& f, bool level7) {
    return f.length + (f.type == 'C' && !level7 ? 256u * f.decimals : 0u);
}

inline void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// A record of dBase III to IV fields: the deletion flag, then each value padded to its width,
// texts on the left and numbers on the right, as they stand in a table.
inline std::string rawRecord(const std::vector<RawField>& fields, bool deleted, const std::vector<std::string>& values) {
    std::string r(1, deleted ? '*' : ' ');
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::size_t width = rawWidth(fields[i], false);
        std::string v = i < values.size() ? values[i].substr(0, width) : std::string();
        if (fields[i].type == 'C')
            v.append(width - v.size(), ' ');
        else
            v.insert(0, width - v.size(), ' ');
        r += v;
    }
    return r;
}

// A table as another program writes it: the header of its level, the descriptors, the
// terminator, `extra` bytes inside the header after it (FoxPro's backlink), the records
// (deletion flag included) and 0x1A.
inline std::string rawTable(unsigned char version, const std::vector<RawField>& fields,
                            const std::vector<std::string>& records, std::size_t extra = 0) {
    const bool level7 = (version & 0x07) == 4;
    const std::size_t start = level7 ? 68 : 32, step = level7 ? 48 : 32;
    const std::size_t headerLength = start + step * fields.size() + 1 + extra;
    std::size_t recordLength = 1;
    for (const RawField& f : fields) recordLength += rawWidth(f, level7);

    std::string b(headerLength, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 99, b[2] = 12, b[3] = 31;  // 31 December 1999
    put16(b, 4, static_cast<unsigned>(records.size()));
    put16(b, 8, static_cast<unsigned>(headerLength));
    put16(b, 10, static_cast<unsigned>(recordLength));
    b[28] = 0x01;  // a production index that we do not use
    b[29] = 0x58;
    if (level7) b.replace(32, 8, "DBWINWE0");
    std::size_t at = start;
    for (const RawField& f : fields) {
        b.replace(at, f.name.size(), f.name);
        const std::size_t typeAt = at + (level7 ? 32 : 11);
        b[typeAt] = f.type;
        b[level7 ? typeAt + 1 : at + 16] = static_cast<char>(f.length);
        b[level7 ? typeAt + 2 : at + 17] = static_cast<char>(f.decimals);
        at += step;
    }
    b[at] = 0x0D;
    for (const std::string& r : records) {
        EXPECT_EQ(r.size(), recordLength) << "record laid down wrongly: " << r;
        b += r;
    }
    return b + '\x1A';
}

}  // namespace qv::test
