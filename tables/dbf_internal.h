// The table engine's own declarations, shared by its files and by nothing else: the table itself
// (dbf.cpp), the on-disk format and the values in it (dbf_format.cpp) and locate's index
// (dbf_index.cpp).
#pragma once
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tables/dbf.h"
#include "base/cp1252.h"
#include "base/file.h"
#include "base/text.h"

namespace qv::tables {

inline constexpr std::size_t kShortNameMax = 10;  // dBase IV: 11 bytes, NUL terminated
inline constexpr std::size_t kLongNameMax = 31;   // level 7: 32 bytes, NUL terminated
inline constexpr std::size_t kHeaderIV = 32, kDescriptorIV = 32;
inline constexpr std::size_t kHeader7 = 68, kDescriptor7 = 48;
inline constexpr unsigned char kHeaderEnd = 0x0D;
inline constexpr unsigned char kFileEnd = 0x1A;
// dBase keeps record offsets in signed 32 bits: no table file is larger.
inline constexpr std::uint64_t kMaxTableFile = 0x7FFFFFFF;

inline std::string u8(std::string_view cp1252) { return qv::cp1252ToUtf8(cp1252); }
// A value in a message: UTF-8, at most kShownChars characters of it.
inline std::string shownValue(std::string_view cp1252) {
    return base::shortened(qv::cp1252ToUtf8(cp1252.substr(0, 4 * base::kShownChars)));
}
// Table and field names are Windows-1252 here, messages UTF-8.
inline std::string quoted(std::string_view cp1252) { return base::quoted(u8(cp1252)); }

inline bool isPad(char c) { return c == ' ' || c == '\0'; }

// A real number as printf's "%.15g" writes it, but always with a full stop: the process may
// run with the user's locale, whose decimal separator can be a comma.
inline std::string shownReal(double v) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15).ptr;
    return std::string(buf, end);
}

// Padding eight bytes at a time: fields are read by the hundred thousand and are mostly
// padding. Of eight bytes loaded as one little-endian word (the first byte lowest), the high
// bit of each byte that is not padding (a blank or a zero).
inline std::uint64_t keptBytes(const char* p) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    auto zeroBytes = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return ~(zeroBytes(word) | zeroBytes(word ^ 0x2020202020202020ull)) & kHigh;
}

// The stored value without the padding a field is filled with: blanks and NULs at its end (a
// text column keeps its leading blanks, which the user typed).
inline std::string_view withoutTrailingPadding(std::string_view s) {
    while (s.size() >= 8) {
        const std::uint64_t kept = keptBytes(s.data() + s.size() - 8);
        if (kept != 0) {
            s.remove_suffix(static_cast<std::size_t>(__builtin_clzll(kept)) / 8);
            return s;
        }
        s.remove_suffix(8);
    }
    while (!s.empty() && isPad(s.back())) s.remove_suffix(1);
    return s;
}

// Blanks and NULs at both ends: a number or a date is stored right-aligned.
inline std::string_view withoutPadding(std::string_view s) {
    s = withoutTrailingPadding(s);
    while (s.size() >= 8) {
        const std::uint64_t kept = keptBytes(s.data());
        if (kept != 0) {
            s.remove_prefix(static_cast<std::size_t>(__builtin_ctzll(kept)) / 8);
            return s;
        }
        s.remove_prefix(8);
    }
    while (!s.empty() && isPad(s.front())) s.remove_prefix(1);
    return s;
}

// Whether two short texts are the same, byte for byte: inline, where a call to memcmp would
// cost more than the comparison; eight bytes at a time, as locate's keys are some tens long.
inline bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    std::size_t i = 0;
    for (; i + 8 <= b.size(); i += 8) {
        std::uint64_t x, y;
        std::memcpy(&x, a.data() + i, sizeof x);
        std::memcpy(&y, b.data() + i, sizeof y);
        if (x != y) return false;
    }
    for (; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// A text into a field `width` bytes wide, cut to it and padded with blanks.
inline void putText(char* p, std::size_t width, std::string_view value) {
    const std::size_t n = std::min(width, value.size());
    if (width <= 16 && width >= 8) {
        // A code column: blanks and value in a few fixed-size moves, not two calls.
        constexpr char kBlanks[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
        std::memcpy(p, kBlanks, 8);
        std::memcpy(p + width - 8, kBlanks, 8);
        if (n >= 8) {
            std::memcpy(p, value.data(), 8);
            std::memcpy(p + n - 8, value.data() + n - 8, 8);
        } else {
            for (std::size_t i = 0; i < n; ++i) p[i] = value[i];
        }
        return;
    }
    if (n > 0) std::memcpy(p, value.data(), n);
    std::memset(p + n, ' ', width - n);
}

inline void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
inline void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
inline unsigned get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
inline std::uint32_t get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// dbf_format.cpp
void putDateAndCount(unsigned char* p, std::uint32_t count);
std::vector<unsigned char> emptyTableFile(const std::string& table, const Layout& layout);
std::optional<long long> parseWhole(std::string_view s);
std::optional<double> parseNumber(std::string_view s);
std::string formatWhole(long long v);
std::string formatReal(double v, int decimals);

// dbf.cpp
[[noreturn]] void cannotCreate(const std::string& table, const std::string& why);

struct Table::Impl {
    std::string name;  // as given to open
    TextCutObserver textCut;  // told of each text setText cuts to its field, when set
    std::string path;
    base::File file;
    bool writable = false;
    bool level7 = false;
    std::size_t headerLength = 0;
    std::size_t recordLength = 0;
    std::vector<Column> columns;
    std::vector<std::size_t> offsets;
    std::unordered_map<std::string, std::size_t> byName;  // upper-case name -> column
    // The records on disk, after a copy of the header, so that a record's place here is its
    // place in the file: read the first time one of them is needed, so that a table opened
    // only to be held, or only to be written, is never read whole.
    mutable std::vector<char> records;
    mutable bool loaded = false;
    // Until something needs every record (locate's index), records are read a window at a
    // time as navigation reaches them: a table only read through in order, as the timetable
    // an import writes back, is never held whole.
    static constexpr std::size_t kWindowBytes = 256 * 1024;
    mutable std::vector<char> window;
    mutable std::size_t windowFirst = 0;  // the record at the window's start
    // Records posted and not yet written, in order after those on disk.
    std::vector<char> posted;
    std::size_t count = 0;
    std::size_t current = 0;  // == count at the end
    bool appending = false;
    std::vector<char> pending;  // the appended record, until posted
    // Posted records reach the file in batches: records [onDisk, count) are still to be
    // written, and so is the count in the header. Close writes them.
    std::size_t onDisk = 0;
    // Column names are unique (a table that repeats one is refused): column() finds a name
    // through a small hash of its own (slots hold column + 1, 0 is free), after trying the
    // column that follows the last one found, since fields are mostly set and read in their order.
    std::vector<std::uint16_t> slots;
    mutable std::size_t lastColumn = 0;
    // Locate's indexes: for a combination of columns, the key of each record to the first
    // record (in stored order) that has it. Kept up to date by post. Open addressing over a
    // power-of-two table of (hash, record): one probe in the table and a look at the record
    // itself to confirm the key, which the caller reads next anyway.
    struct Slot {
        std::uint64_t hash = 0;  // 0: free (stored hashes have their lowest bit set)
        std::size_t record = 0;
    };
    struct Index {
        std::vector<Slot> slots;
        std::size_t used = 0;
    };
    std::map<std::vector<std::size_t>, Index> indexes;
    mutable std::string recordKey;  // reused to confirm keys
    // The field lists that locate was given, as written, with their columns and index.
    struct LocateSpec {
        std::string fields;
        std::vector<std::size_t> cols;
        Index* index = nullptr;
        // The last two keys found and their records: a run looks the same key up many times
        // in a row (the sessions of one lesson), and a record once found stays the first
        // with its key, since records are only ever added after the others.
        std::string recentKey[2];
        std::size_t recentRecord[2] = {0, 0};
        bool recentFound[2] = {false, false};
    };
    std::vector<LocateSpec> locateSpecs;
    std::string searchKey;  // reused by each locate

    // The last names asked for, by where their text lies: callers name fields with the same
    // literals over and over. A hit is confirmed by the text itself, so a buffer reused for
    // another name is only a miss.
    struct RecentName {
        const char* text = nullptr;
        std::size_t column = 0;
    };
    mutable std::array<RecentName, 32> recentNames{};

    void requireOpen() const {
        if (!file.isOpen()) throw Error("La tabla " + quoted(name) + " no está abierta.");
    }

    const char* record(std::size_t i) const {
        if (i >= onDisk) return posted.data() + (i - onDisk) * recordLength;
        if (loaded) return records.data() + headerLength + i * recordLength;
        if (i < windowFirst || i - windowFirst >= window.size() / recordLength) readWindow(i);
        return window.data() + (i - windowFirst) * recordLength;
    }
    bool deleted(std::size_t i) const { return record(i)[0] == '*'; }

    std::string_view raw(const char* rec, std::size_t col) const {
        return {rec + offsets[col], static_cast<std::size_t>(columns[col].width)};
    }

    bool isBinary(std::size_t col) const {
        char t = columns[col].type;
        return t == 'I' || t == '+' || t == 'O';
    }

    // The stored text of a column that is not binary, trimmed as textOf trims it, in place.
    std::string_view storedText(const char* rec, std::size_t col) const {
        const std::string_view s = raw(rec, col);
        return columns[col].type == 'C' ? withoutTrailingPadding(s) : withoutPadding(s);
    }

    // A binary number as text.
    std::string binaryText(const char* rec, std::size_t col) const {
        auto v = binaryNumber(rec, col);
        if (!v) return {};
        if (columns[col].type == 'O') return shownReal(*v);
        return formatWhole(static_cast<long long>(*v));
    }

    // The value as text: character columns without their trailing padding, numbers and the
    // rest without blanks on either side.
    std::string textOf(const char* rec, std::size_t col) const {
        if (isBinary(col)) return binaryText(rec, col);
        return std::string(storedText(rec, col));
    }
    // The same in place where the record holds it as text; a binary number is written into
    // its column's slot of `shownNumbers`, so that its view stays valid until that column is
    // read again.
    mutable std::vector<std::string> shownNumbers;
    std::string_view textViewOf(const char* rec, std::size_t col) const {
        if (!isBinary(col)) return storedText(rec, col);
        if (shownNumbers.size() != columns.size()) shownNumbers.resize(columns.size());
        return shownNumbers[col] = binaryText(rec, col);
    }

    // dbf.cpp: fields by name, records, posting.
    std::size_t column(std::string_view field) const;
    std::size_t findColumn(std::string_view field) const;
    void buildSlots();
    void loadRecords() const;
    void readWindow(std::size_t first) const;
    // Stops, naming the record, unless `flag` is a deletion flag (a blank or '*').
    void checkFlag(std::size_t i, char flag) const;
    // Stops, naming the field, unless its type is one that the readings understand.
    void requireReadable(std::size_t col) const;
    const char* currentRecord() const;
    void postPending();
    void writePosted();

    // dbf_format.cpp: the header, and values into the appended record.
    [[noreturn]] void damaged(const std::string& why) const;
    void load(std::vector<char>& head, std::size_t fileSize);
    char* editable(std::size_t col, std::string_view field);
    void store(std::size_t col, std::string_view value, std::string_view field);
    void storeRight(std::size_t col, std::string_view value, std::string_view field, const std::string& shown);
    void blank(std::size_t col, std::string_view field);
    // The settings of the public interface, on a column found already.
    void setTextAt(std::size_t col, std::string_view value, std::string_view field);
    void setIntegerAt(std::size_t col, long long value, std::string_view field);
    void setRealAt(std::size_t col, double value, std::string_view field);
    void setBooleanAt(std::size_t col, bool value, std::string_view field);
    [[noreturn]] void doesNotFit(const std::string& shown, std::string_view field) const;
    [[noreturn]] void unsupported(std::size_t col, std::string_view field) const;
    std::optional<double> binaryNumber(const char* rec, std::size_t col) const;

    // dbf_index.cpp (those marked inline are used only there)
    inline std::string searchForm(std::size_t col, std::string_view value) const;
    static inline void appendKey(std::string& key, std::string_view part);
    inline void appendSearchForm(std::string& key, std::size_t col, std::string_view value) const;
    inline void appendKeyOf(std::string& key, std::size_t rec, const std::vector<std::size_t>& cols) const;
    static inline std::uint64_t hashOf(std::string_view key);
    inline std::optional<std::size_t> find(const Index& index, const std::vector<std::size_t>& cols,
                                           std::string_view key, std::uint64_t hash) const;
    static inline void place(Index& index, std::uint64_t hash, std::size_t rec);
    void addToIndex(Index& index, const std::vector<std::size_t>& cols, std::size_t rec);
    bool locate(std::string_view fields, const std::string_view* values, std::size_t valueCount);

    // dbf.cpp: reading the current record by column; `field` names the column in messages.
    std::size_t columnOf(Field f) const;
    std::string textAt(std::size_t col) const;
    std::string_view textViewAt(std::size_t col) const;
    bool isBlankAt(std::size_t col) const;
    bool booleanAt(std::size_t col, std::string_view field) const;
    long long integerAt(std::size_t col, std::string_view field) const;
    std::optional<long long> plainWholeAt(Field f) const;
    double realAt(std::size_t col, std::string_view field) const;
};

}  // namespace qv::tables
