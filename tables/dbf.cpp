#include "tables/dbf.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/exchange_dir.h"
#include "xml/cp1252.h"

namespace qv::tables {

namespace {

// Windows-1252 for the engine and for the timetabler, which reads the driver id (byte 29)
// and, in level 7, the driver name.
constexpr unsigned char kLanguageDriverId = 0x58;
constexpr char kLanguageDriverName[] = "DBWINWE0";

// Whole numbers: N(11,0) holds every 32-bit value with its sign.
constexpr int kIntegerWidth = 11;
// Floating-point numbers: N(20,4). 20 is the widest numeric column that dBase IV allows; four
// decimals keep hours and fractions of hours (0.25, 1/3 as 0.3333) exactly enough for the
// timetabler, which shows them with at most two.
constexpr int kRealWidth = 20;
constexpr int kRealDecimals = 4;

constexpr std::size_t kShortNameMax = 10;  // dBase IV: 11 bytes, NUL terminated
constexpr std::size_t kLongNameMax = 31;   // level 7: 32 bytes, NUL terminated
constexpr std::size_t kHeaderIV = 32, kDescriptorIV = 32;
constexpr std::size_t kHeader7 = 68, kDescriptor7 = 48;
constexpr unsigned char kHeaderEnd = 0x0D;
constexpr unsigned char kFileEnd = 0x1A;

std::string u8(std::string_view cp1252) { return qv::cp1252ToUtf8(cp1252); }
std::string quoted(std::string_view cp1252) { return "«" + u8(cp1252) + "»"; }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool isPad(char c) { return c == ' ' || c == '\0'; }

// Padding eight bytes at a time: fields are read by the hundred thousand and are mostly
// padding. Of eight bytes loaded as one little-endian word (the first byte lowest), the high
// bit of each byte that is not padding (a blank or a zero).
std::uint64_t keptBytes(const char* p) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    auto zeroBytes = [](std::uint64_t v) { return ~(((v & kLow7) + kLow7) | v | kLow7); };
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return ~(zeroBytes(word) | zeroBytes(word ^ 0x2020202020202020ull)) & kHigh;
}

std::string_view trimRight(std::string_view s) {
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

std::string_view trimBoth(std::string_view s) {
    s = trimRight(s);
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

void put16(unsigned char* p, unsigned v) {
    p[0] = static_cast<unsigned char>(v & 0xFF);
    p[1] = static_cast<unsigned char>((v >> 8) & 0xFF);
}
void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
}
unsigned get16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t get32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// [blanks][+|-]digits[blanks]
std::optional<long long> parseWhole(std::string_view s) {
    s = trimBoth(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A decimal number with a point, optionally with an exponent; not inf or nan.
std::optional<double> parseNumber(std::string_view s) {
    // Stored numbers are mostly small whole numbers, "3" or "3.0000": read at once (exactly,
    // as from_chars would) without the general conversion.
    {
        std::string_view t = trimBoth(s);
        std::size_t i = 0;
        long long whole = 0;
        while (i < t.size() && i < 15 && t[i] >= '0' && t[i] <= '9') whole = whole * 10 + (t[i++] - '0');
        if (i > 0 && i < 16) {
            std::size_t j = i;
            if (j < t.size() && t[j] == '.') {
                ++j;
                while (j < t.size() && t[j] == '0') ++j;
            }
            if (j == t.size() && (j == i || j > i + 1)) return static_cast<double>(whole);
        }
    }
    s = trimBoth(s);
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string formatWhole(long long v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// A number with `decimals` decimals, as "%.*f" writes it, into buf (room for any double).
std::string_view formatReal(double v, int decimals, char (&buf)[400]) {
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    // "-0.0000" would read back as a negative zero; store the plain zero.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
    return s;
}

std::string formatReal(double v, int decimals) {
    char buf[400];
    return std::string(formatReal(v, decimals, buf));
}

// How a value is named in a message: as "%.15g" writes it.
std::string shownReal(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

// A hash of a field name as written: callers nearly always write names as they are stored,
// in upper case; other spellings are found by comparing without letter case.
std::size_t fieldHash(std::string_view field) {
    std::size_t h = 14695981039346656037ull;
    for (char c : field) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// Whether two short texts are the same, byte for byte: inline, where a call to memcmp would
// cost more than the comparison.
bool sameBytes(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Whether `field` names the column `name` (upper case), letter case aside.
bool sameFieldName(const std::string& name, std::string_view field) {
    if (name.size() != field.size()) return false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        char c = field[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != name[i]) return false;
    }
    return true;
}

std::string systemError() { return std::strerror(errno); }

// Every entry of dir equal to name without regard to case (there may be more than one here).
std::vector<std::string> entriesNoCase(const std::string& dir, const std::string& name) {
    std::vector<std::string> out;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return out;
    while (const dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0)
            out.push_back(dir.empty() || dir.back() == '/' ? dir + e->d_name : dir + "/" + e->d_name);
    }
    ::closedir(d);
    return out;
}

// Reads exactly `size` bytes at `offset`; false on an error or a file that ends before.
bool readAt(int fd, char* data, std::size_t size, std::size_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::size_t>(n);
    }
    return true;
}

bool writeAll(int fd, const void* data, std::size_t size, off_t offset) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::pwrite(fd, p, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += n;
    }
    return true;
}

// Bytes 1 to 7 of the header: date of the last update and record count.
void putDateAndCount(unsigned char* p, std::uint32_t count) {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    ::localtime_r(&now, &tm);
    p[0] = static_cast<unsigned char>(tm.tm_year);  // years since 1900
    p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[2] = static_cast<unsigned char>(tm.tm_mday);
    put32(p + 3, count);
}

struct StoredField {
    std::string name;
    char type;
    int width;
    int decimals;
};

StoredField storedField(const Field& f) {
    switch (f.kind) {
    case Kind::Text: return {upper(f.name), 'C', f.width, 0};
    case Kind::Integer: return {upper(f.name), 'N', kIntegerWidth, 0};
    case Kind::Real: return {upper(f.name), 'N', kRealWidth, kRealDecimals};
    case Kind::Boolean: return {upper(f.name), 'L', 1, 0};
    }
    return {upper(f.name), 'C', f.width, 0};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creating

std::string findTableFile(const std::string& dir, const std::string& name) {
    std::string path = findEntryNoCase(dir, name + ".DBF");
    return fileExists(path) ? path : std::string();
}

void createTable(const std::string& dir, const std::string& name, const Layout& layout) {
    const std::string table = upper(name);
    auto fail = [&](const std::string& why) {
        throw Error("No se puede crear la tabla " + quoted(table) + ": " + why);
    };
    if (!directoryExists(dir)) throw Error(missingExchangeDirectoryMessage(dir));
    if (table.empty()) throw Error("No se puede crear una tabla sin nombre.");
    if (layout.empty()) fail("no tiene campos.");

    std::vector<StoredField> fields;
    bool level7 = false;
    std::size_t recordLength = 1;  // the deletion flag
    for (const Field& f : layout) {
        StoredField s = storedField(f);
        if (s.name.empty()) fail("un campo no tiene nombre.");
        if (s.name.size() > kLongNameMax)
            fail("el nombre del campo " + quoted(s.name) + " tiene más de 31 caracteres.");
        if (f.kind == Kind::Text && (f.width < 1 || f.width > 254))
            fail("el ancho del campo " + quoted(s.name) + " debe estar entre 1 y 254.");
        for (const StoredField& other : fields)
            if (other.name == s.name) fail("el campo " + quoted(s.name) + " está repetido.");
        if (s.name.size() > kShortNameMax) level7 = true;
        recordLength += static_cast<std::size_t>(s.width);
        fields.push_back(std::move(s));
    }
    const std::size_t headerLength =
        level7 ? kHeader7 + kDescriptor7 * fields.size() + 1 : kHeaderIV + kDescriptorIV * fields.size() + 1;
    if (headerLength > 0xFFFF || recordLength > 0xFFFF || (!level7 && fields.size() > 255))
        fail("tiene demasiados campos.");

    std::vector<unsigned char> bytes(headerLength + 1, 0);
    unsigned char* h = bytes.data();
    h[0] = level7 ? 0x04 : 0x03;
    putDateAndCount(h + 1, 0);
    put16(h + 8, static_cast<unsigned>(headerLength));
    put16(h + 10, static_cast<unsigned>(recordLength));
    h[29] = kLanguageDriverId;
    if (level7) std::memcpy(h + 32, kLanguageDriverName, sizeof kLanguageDriverName - 1);
    unsigned char* d = h + (level7 ? kHeader7 : kHeaderIV);
    for (const StoredField& f : fields) {
        std::memcpy(d, f.name.data(), f.name.size());
        if (level7) {
            d[32] = static_cast<unsigned char>(f.type);
            d[33] = static_cast<unsigned char>(f.width);
            d[34] = static_cast<unsigned char>(f.decimals);
            d += kDescriptor7;
        } else {
            d[11] = static_cast<unsigned char>(f.type);
            d[16] = static_cast<unsigned char>(f.width);
            d[17] = static_cast<unsigned char>(f.decimals);
            d += kDescriptorIV;
        }
    }
    *d++ = kHeaderEnd;
    *d = kFileEnd;

    // Replace whatever was there, whatever the case of its names; a file that cannot be
    // removed shows up as a failure to create below.
    for (const char* ext : {".DBF", ".MDX"})
        for (const std::string& path : entriesNoCase(dir, table + ext)) ::unlink(path.c_str());

    const std::string path = (dir.back() == '/' ? dir : dir + "/") + table + ".DBF";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) fail(systemError() + ".");
    bool ok = writeAll(fd, bytes.data(), bytes.size(), 0);
    std::string why = ok ? std::string() : systemError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        why = systemError();
    }
    if (!ok) fail(why + ".");
}

// ---------------------------------------------------------------------------------------------
// Table

struct Table::Impl {
    std::string name;  // as given to open
    std::string path;
    int fd = -1;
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
    // Records posted and not yet written, in order after those on disk.
    std::vector<char> posted;
    std::size_t count = 0;
    std::size_t current = 0;  // == count at the end
    bool appending = false;
    std::vector<char> pending;  // the appended record, until posted
    // Posted records reach the file in batches: records [onDisk, count) are still to be
    // written, and so is the count in the header. Close writes them.
    std::size_t onDisk = 0;
    // Column names are unique (nearly always): column() then finds a name through a small
    // hash of its own (slots hold column + 1, 0 is free), after trying the column that follows
    // the last one found, since fields are mostly set and read in their order.
    bool uniqueNames = true;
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

    [[noreturn]] void damaged(const std::string& why) const {
        throw Error("La tabla " + quoted(name) + " está dañada: " + why);
    }

    // The last names asked for, by where their text lies: callers name fields with the same
    // literals over and over. A hit is confirmed by the text itself, so a buffer reused for
    // another name is only a miss.
    struct RecentName {
        const char* text = nullptr;
        std::size_t column = 0;
    };
    mutable std::array<RecentName, 32> recentNames{};

    std::size_t column(std::string_view field) const {
        RecentName& recent = recentNames[(reinterpret_cast<std::uintptr_t>(field.data()) >> 2) & 31];
        if (recent.text == field.data() && recent.column < columns.size() &&
            sameFieldName(columns[recent.column].name, field))
            return lastColumn = recent.column;
        const std::size_t col = findColumn(field);
        recent = {field.data(), col};
        return col;
    }

    std::size_t findColumn(std::string_view field) const {
        if (!slots.empty()) {
            const std::size_t after = lastColumn + 1;
            if (after < columns.size() && sameBytes(columns[after].name, field)) return lastColumn = after;
            const std::size_t mask = slots.size() - 1;
            for (std::size_t i = fieldHash(field) & mask; slots[i] != 0; i = (i + 1) & mask) {
                const std::size_t col = slots[i] - 1u;
                if (sameBytes(columns[col].name, field)) return lastColumn = col;
            }
            for (std::size_t col = 0; col < columns.size(); ++col)
                if (sameFieldName(columns[col].name, field)) return lastColumn = col;
        } else if (auto it = byName.find(upper(std::string(field))); it != byName.end()) {
            return it->second;
        }
        throw Error("La tabla " + quoted(name) + " no tiene el campo " + quoted(field) + ".");
    }

    void buildSlots() {
        if (!uniqueNames || columns.size() >= 0x7FFF) return;
        std::size_t size = 8;
        while (size < 2 * columns.size()) size *= 2;
        slots.assign(size, 0);
        for (std::size_t col = 0; col < columns.size(); ++col) {
            std::size_t i = fieldHash(columns[col].name) & (size - 1);
            while (slots[i] != 0) i = (i + 1) & (size - 1);
            slots[i] = static_cast<std::uint16_t>(col + 1);
        }
    }

    // The stored text of a column that is not binary, trimmed as textOf trims it, in place.
    std::string_view storedText(const char* rec, std::size_t col) const {
        const std::string_view s = raw(rec, col);
        return columns[col].type == 'C' ? trimRight(s) : trimBoth(s);
    }

    void requireOpen() const {
        if (fd < 0) throw Error("La tabla " + quoted(name) + " no está abierta.");
    }

    const char* record(std::size_t i) const {
        if (i >= onDisk) return posted.data() + (i - onDisk) * recordLength;
        if (!loaded) loadRecords();
        return records.data() + headerLength + i * recordLength;
    }

    void loadRecords() const {
        const std::size_t stored = headerLength + onDisk * recordLength;
        records.resize(stored);
        if (!readAt(fd, records.data() + headerLength, stored - headerLength, headerLength))
            throw Error("No se puede leer la tabla " + quoted(name) + ": " + systemError() + ".");
        loaded = true;
    }
    bool deleted(std::size_t i) const { return record(i)[0] == '*'; }

    const char* currentRecord() const {
        requireOpen();
        if (appending) return pending.data();
        if (current >= count)
            throw Error("La tabla " + quoted(name) + " no tiene registro actual (fin de la tabla).");
        return record(current);
    }

    std::string_view raw(const char* rec, std::size_t col) const {
        return {rec + offsets[col], static_cast<std::size_t>(columns[col].width)};
    }

    char* editable(std::size_t col, std::string_view field) {
        requireOpen();
        if (!appending)
            throw Error("No se puede dar valor al campo " + quoted(field) + " de la tabla " + quoted(name) +
                        ": no hay ningún registro añadido.");
        return pending.data() + offsets[col];
    }

    void store(std::size_t col, std::string_view value, std::string_view field) {
        char* p = editable(col, field);
        const std::size_t width = static_cast<std::size_t>(columns[col].width);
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

    void storeRight(std::size_t col, std::string_view value, std::string_view field, const std::string& shown) {
        const std::size_t width = static_cast<std::size_t>(columns[col].width);
        if (value.size() > width) doesNotFit(shown, field);
        char* p = editable(col, field);
        std::memset(p, ' ', width - value.size());
        std::memcpy(p + (width - value.size()), value.data(), value.size());
    }

    void blank(std::size_t col, std::string_view field) { store(col, {}, field); }

    // A number is never cut to its column: a cut number would be another number.
    [[noreturn]] void doesNotFit(const std::string& shown, std::string_view field) const {
        throw Error("El valor " + shown + " no cabe en el campo " + quoted(field) + " de la tabla " + quoted(name) +
                    ".");
    }
    [[noreturn]] void unsupported(std::size_t col, std::string_view field) const {
        throw Error("El campo " + quoted(field) + " de la tabla " + quoted(name) + " es de un tipo ('" +
                    std::string(1, columns[col].type) + "') al que no se puede dar valor.");
    }

    // Binary numbers of level 7 (big-endian, sign bit flipped so that bytes sort as values)
    // and of FoxPro (little-endian integers).
    std::optional<double> binaryNumber(const char* rec, std::size_t col) const {
        const auto* p = reinterpret_cast<const unsigned char*>(rec + offsets[col]);
        const Column& c = columns[col];
        if (std::all_of(p, p + c.width, [](unsigned char b) { return b == 0; })) return std::nullopt;
        if ((c.type == 'I' || c.type == '+') && c.width == 4) {
            if (level7) {
                std::uint32_t u = (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
                return static_cast<double>(static_cast<std::int32_t>(u ^ 0x80000000u));
            }
            return static_cast<double>(static_cast<std::int32_t>(get32(p)));
        }
        if (c.type == 'O' && c.width == 8) {
            std::uint64_t u = 0;
            for (int i = 0; i < 8; ++i) u = (u << 8) | p[i];
            u = (u & 0x8000000000000000ull) ? (u ^ 0x8000000000000000ull) : ~u;
            double v;
            std::memcpy(&v, &u, sizeof v);
            return v;
        }
        return std::nullopt;
    }

    bool isBinary(std::size_t col) const {
        char t = columns[col].type;
        return t == 'I' || t == '+' || t == 'O';
    }

    // The value as text: character columns without their trailing padding, numbers and the
    // rest without blanks on either side.
    std::string textOf(const char* rec, std::size_t col) const {
        if (isBinary(col)) {
            auto v = binaryNumber(rec, col);
            if (!v) return {};
            if (columns[col].type == 'O') {
                char buf[64];
                std::snprintf(buf, sizeof buf, "%.15g", *v);
                return buf;
            }
            return formatWhole(static_cast<long long>(*v));
        }
        std::string_view s = raw(rec, col);
        return std::string(columns[col].type == 'C' ? trimRight(s) : trimBoth(s));
    }

    // The form under which locate compares: character columns as text without the trailing
    // blanks that the column cannot tell from padding, numeric columns by value at the
    // column's decimals (so that 4, 04 and 4.0 find the stored "4").
    std::string searchForm(std::size_t col, std::string_view value) const {
        const Column& c = columns[col];
        if (c.type == 'C') return std::string(trimRight(value));
        std::string_view trimmed = trimBoth(value);
        if (c.type == 'N' || c.type == 'F') {
            if (auto v = parseNumber(trimmed)) {
                std::string form = formatReal(*v, c.decimals);
                // A value with more decimals than the column holds is not any stored value.
                if (parseNumber(form) == v) return form;
                return "\x01" + std::string(trimmed);
            }
        }
        return std::string(trimmed);
    }

    static void appendKey(std::string& key, std::string_view part) {
        const std::uint32_t n = static_cast<std::uint32_t>(part.size());
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key += part;
    }

    // The part of a locate key for a value: searchForm, taken in place for character columns.
    void appendSearchForm(std::string& key, std::size_t col, std::string_view value) const {
        if (columns[col].type == 'C') appendKey(key, trimRight(value));
        else appendKey(key, std::string_view(searchForm(col, value)));
    }

    void appendKeyOf(std::string& key, std::size_t rec, const std::vector<std::size_t>& cols) const {
        for (std::size_t c : cols) {
            // A character column's text is its stored value without the trailing padding.
            if (columns[c].type == 'C') appendKey(key, trimRight(raw(record(rec), c)));
            else appendKey(key, std::string_view(searchForm(c, textOf(record(rec), c))));
        }
    }

    static std::uint64_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key) | 1u; }

    // The first record with the key, or none.
    std::optional<std::size_t> find(const Index& index, const std::vector<std::size_t>& cols, std::string_view key,
                                    std::uint64_t hash) const {
        if (index.slots.empty()) return std::nullopt;
        const std::size_t mask = index.slots.size() - 1;
        for (std::size_t i = hash & mask; index.slots[i].hash != 0; i = (i + 1) & mask) {
            if (index.slots[i].hash != hash) continue;
            recordKey.clear();
            appendKeyOf(recordKey, index.slots[i].record, cols);
            if (sameBytes(recordKey, key)) return index.slots[i].record;
        }
        return std::nullopt;
    }

    static void place(Index& index, std::uint64_t hash, std::size_t rec) {
        const std::size_t mask = index.slots.size() - 1;
        std::size_t i = hash & mask;
        while (index.slots[i].hash != 0) i = (i + 1) & mask;
        index.slots[i] = {hash, rec};
        ++index.used;
    }

    // Adds a record under its key unless an earlier record has the key.
    void addToIndex(Index& index, const std::vector<std::size_t>& cols, std::size_t rec) {
        if (2 * (index.used + 1) > index.slots.size()) {
            std::vector<Slot> old(std::max<std::size_t>(16, 2 * index.slots.size()));
            old.swap(index.slots);
            index.used = 0;
            for (const Slot& slot : old)
                if (slot.hash != 0) place(index, slot.hash, slot.record);
        }
        std::string key;
        appendKeyOf(key, rec, cols);
        const std::uint64_t hash = hashOf(key);
        if (!find(index, cols, key, hash)) place(index, hash, rec);
    }

    void load(std::vector<char>& head, std::size_t fileSize);
    void postPending();
    void writePosted();
    bool locate(std::string_view fields, const std::string_view* values, std::size_t valueCount);

    // Reading the current record by column; `field` names the column in messages.
    std::size_t columnOf(Field f) const;
    std::string textAt(std::size_t col) const;
    bool isBlankAt(std::size_t col) const;
    bool booleanAt(std::size_t col, std::string_view field) const;
    long long integerAt(std::size_t col, std::string_view field) const;
    double realAt(std::size_t col, std::string_view field) const;
};

void Table::Impl::load(std::vector<char>& head, std::size_t fileSize) {
    // `head` holds the file's first bytes, its whole header when the file is that long.
    const std::basic_string_view<unsigned char> b(reinterpret_cast<const unsigned char*>(head.data()), head.size());
    if (fileSize < kHeaderIV || b.size() < kHeaderIV) damaged("el archivo es más corto que una cabecera dBase.");
    level7 = (b[0] & 0x07) == 4;
    const std::uint32_t headerCount = get32(&b[4]);
    headerLength = get16(&b[8]);
    recordLength = get16(&b[10]);
    const std::size_t start = level7 ? kHeader7 : kHeaderIV;
    const std::size_t step = level7 ? kDescriptor7 : kDescriptorIV;
    if (headerLength < start + step + 1)
        damaged("la longitud de su cabecera (" + std::to_string(headerLength) + ") es imposible.");
    if (headerLength > fileSize || headerLength > b.size())
        damaged("el archivo es más corto (" + std::to_string(fileSize) + " bytes) que su cabecera (" +
                std::to_string(headerLength) + " bytes).");

    std::size_t pos = start;
    std::size_t offset = 1;
    while (pos + step <= headerLength && b[pos] != kHeaderEnd) {
        const unsigned char* d = &b[pos];
        const std::size_t nameMax = level7 ? 32 : 11;
        std::size_t len = 0;
        while (len < nameMax && d[len] != 0) ++len;
        Column c;
        c.name = upper(std::string(reinterpret_cast<const char*>(d), len));
        c.type = static_cast<char>(level7 ? d[32] : d[11]);
        c.width = level7 ? d[33] : d[16];
        c.decimals = level7 ? d[34] : d[17];
        if (!level7 && c.type == 'C') {
            // Clipper and FoxPro keep the high byte of a long character width in the decimals.
            c.width += 256 * c.decimals;
            c.decimals = 0;
        }
        if (c.name.empty()) damaged("el campo " + std::to_string(columns.size() + 1) + " no tiene nombre.");
        if (c.width == 0) damaged("el campo " + quoted(c.name) + " tiene longitud 0.");
        if (!byName.emplace(c.name, columns.size()).second) uniqueNames = false;
        offsets.push_back(offset);
        offset += static_cast<std::size_t>(c.width);
        columns.push_back(std::move(c));
        pos += step;
    }
    if (columns.empty()) damaged("no tiene campos.");
    buildSlots();
    if (offset != recordLength)
        damaged("la longitud de registro de la cabecera (" + std::to_string(recordLength) +
                ") no corresponde a la de sus campos (" + std::to_string(offset) + ").");
    const std::uint64_t needed = std::uint64_t(headerLength) + std::uint64_t(headerCount) * recordLength;
    if (needed > fileSize)
        damaged("el archivo es más corto (" + std::to_string(fileSize) + " bytes) de lo que indica su cabecera (" +
                std::to_string(headerCount) + " registros, " + std::to_string(needed) + " bytes).");
    count = headerCount;
    onDisk = count;
    head.resize(headerLength);
    records = std::move(head);
    loaded = false;
}

void Table::Impl::postPending() {
    if (!writable) throw Error("No se puede escribir en la tabla " + quoted(name) + ": es de solo lectura.");
    if (count >= 0xFFFFFFFFu) throw Error("La tabla " + quoted(name) + " no admite más registros.");
    posted.insert(posted.end(), pending.begin(), pending.end());
    current = count++;
    appending = false;
    for (auto& [cols, index] : indexes) addToIndex(index, cols, current);
    // Two writes a record (the record, then the header's count) cost more than the rest of
    // posting it: the records go out some hundreds of kilobytes at a time.
    if ((count - onDisk) * recordLength >= (std::size_t{1} << 18)) writePosted();
}

// Writes the records posted since the last time, the end-of-file mark after them and the
// header's date and count.
void Table::Impl::writePosted() {
    if (onDisk == count) return;
    const std::size_t from = headerLength + onDisk * recordLength;
    // The end mark follows the records.
    posted.push_back(static_cast<char>(kFileEnd));
    const bool ok = writeAll(fd, posted.data(), posted.size(), static_cast<off_t>(from));
    posted.pop_back();
    unsigned char head[7];
    putDateAndCount(head, static_cast<std::uint32_t>(count));
    if (!ok || !writeAll(fd, head, sizeof head, 1))
        throw Error("No se puede grabar un registro en la tabla " + quoted(name) + ": " + systemError() + ".");
    // What was read stays whole in memory; what was only written is read again if needed.
    if (loaded) records.insert(records.end(), posted.begin(), posted.end());
    posted.clear();
    onDisk = count;
}

Table::Table() : impl_(std::make_unique<Impl>()) {}

Table::~Table() {
    try {
        close();
    } catch (...) {
        // Closing only releases the file; nothing is left to report.
    }
}

void Table::open(const std::string& dir, const std::string& name, Mode mode) {
    close();
    auto fresh = std::make_unique<Impl>();
    Impl& t = *fresh;
    t.name = name;
    t.path = findTableFile(dir, name);
    if (t.path.empty()) {
        if (!directoryExists(dir)) throw Error(missingExchangeDirectoryMessage(dir));
        throw Error("No existe la tabla " + quoted(name) + " en «" + dir + "».");
    }
    t.fd = ::open(t.path.c_str(), O_RDWR | O_CLOEXEC);
    t.writable = t.fd >= 0;
    if (t.fd < 0 && (errno == EACCES || errno == EROFS)) t.fd = ::open(t.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (t.fd < 0) throw Error("No se puede abrir la tabla " + quoted(name) + ": " + systemError() + ".");

    auto failAndClose = [&](const std::string& message) {
        ::close(t.fd);
        t.fd = -1;
        throw Error(message);
    };
    const int how = mode == Mode::Exclusive ? LOCK_EX : LOCK_SH;
    while (::flock(t.fd, how | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno == EWOULDBLOCK) {
            failAndClose(mode == Mode::Exclusive
                             ? "No se puede abrir la tabla " + quoted(name) +
                                   " para uso exclusivo: otro programa la tiene abierta."
                             : "No se puede abrir la tabla " + quoted(name) +
                                   ": otro programa la tiene abierta para uso exclusivo.");
        }
        break;  // a file system without locks: go on unlocked
    }

    struct stat st {};
    if (::fstat(t.fd, &st) != 0)
        failAndClose("No se puede leer la tabla " + quoted(name) + ": " + systemError() + ".");
    // The header now (its length is in its first bytes), the records when first needed.
    const std::size_t fileSize = static_cast<std::size_t>(st.st_size);
    std::vector<char> head(std::min(fileSize, kHeaderIV));
    auto readHead = [&] {
        if (!readAt(t.fd, head.data(), head.size(), 0))
            failAndClose("No se puede leer la tabla " + quoted(name) + ": " + systemError() + ".");
    };
    readHead();
    if (head.size() >= kHeaderIV) {
        const std::size_t length = get16(reinterpret_cast<const unsigned char*>(head.data()) + 8);
        if (length > head.size() && length <= fileSize) {
            head.resize(length);
            readHead();
        }
    }
    try {
        t.load(head, fileSize);
    } catch (...) {
        ::close(t.fd);
        t.fd = -1;
        throw;
    }
    impl_ = std::move(fresh);
    // At the first record: unless it is deleted, which one byte tells, nothing more is read.
    Impl& opened = *impl_;
    char flag = ' ';
    if (opened.count == 0 || (readAt(opened.fd, &flag, 1, opened.headerLength) && flag != '*')) {
        opened.current = 0;
        return;
    }
    first();
}

void Table::close() {
    Impl& t = *impl_;
    if (t.fd < 0) return;
    // A record appended but not posted is dropped, as when a run stops half-way through
    // filling it: only posted records are written. The table is closed even when they cannot
    // be; the failure is reported after.
    std::exception_ptr failure;
    try {
        t.writePosted();
    } catch (...) {
        failure = std::current_exception();
    }
    ::close(t.fd);
    std::string name = t.name;
    impl_ = std::make_unique<Impl>();
    impl_->name = std::move(name);
    if (failure) std::rethrow_exception(failure);
}

bool Table::isOpen() const { return impl_->fd >= 0; }
const std::string& Table::name() const { return impl_->name; }
const std::vector<Column>& Table::columns() const { return impl_->columns; }
bool Table::hasField(std::string_view field) const { return impl_->byName.count(upper(std::string(field))) != 0; }
std::size_t Table::recordCount() const { return impl_->count; }

void Table::append() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    t.pending.assign(t.recordLength, ' ');
    t.appending = true;
}

void Table::setText(std::string_view field, std::string_view value) {
    Impl& t = *impl_;
    t.requireOpen();
    const std::size_t col = t.column(field);
    const Column& c = t.columns[col];
    switch (c.type) {
    case 'N':
    case 'F': {
        if (value.empty()) return t.blank(col, field);
        if (c.decimals == 0) {
            auto v = parseWhole(value);
            if (!v)
                throw Error("'" + u8(value) + "' no es un valor entero válido para el campo '" + u8(field) + "'");
            return t.storeRight(col, formatWhole(*v), field, "'" + u8(value) + "'");
        }
        auto v = parseNumber(value);
        if (!v) throw Error("'" + u8(value) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
        return t.storeRight(col, formatReal(*v, c.decimals), field, "'" + u8(value) + "'");
    }
    case 'L': {
        if (value.empty()) return t.blank(col, field);
        const std::string v = upper(std::string(trimBoth(value)));
        if (v == "T" || v == "Y" || v == "S" || v == "TRUE" || v == "1") return t.store(col, "T", field);
        if (v == "F" || v == "N" || v == "FALSE" || v == "0") return t.store(col, "F", field);
        throw Error("'" + u8(value) + "' no es un valor lógico válido para el campo '" + u8(field) + "'");
    }
    case 'C':
    case 'D':
        return t.store(col, value, field);
    case 'I':
    case '+':
    case 'O': {
        if (value.empty()) {
            t.editable(col, field);
            std::memset(t.pending.data() + t.offsets[col], 0, static_cast<std::size_t>(c.width));
            return;
        }
        if (c.type == 'O') {
            auto v = parseNumber(value);
            if (!v)
                throw Error("'" + u8(value) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
            return setReal(field, *v);
        }
        auto v = parseWhole(value);
        if (!v) throw Error("'" + u8(value) + "' no es un valor entero válido para el campo '" + u8(field) + "'");
        return setInteger(field, *v);
    }
    default:
        t.unsupported(col, field);
    }
}

void Table::setInteger(std::string_view field, long long value) {
    Impl& t = *impl_;
    t.requireOpen();
    const std::size_t col = t.column(field);
    const Column& c = t.columns[col];
    const std::string shown = formatWhole(value);
    switch (c.type) {
    case 'N':
    case 'F':
        return t.storeRight(col, c.decimals == 0 ? shown : formatReal(static_cast<double>(value), c.decimals), field,
                            shown);
    case 'C':
        // A number cut to the column would be another number: refuse rather than cut.
        if (shown.size() > static_cast<std::size_t>(c.width))
            t.doesNotFit(shown, field);
        return t.store(col, shown, field);
    case 'L':
        return t.store(col, value != 0 ? "T" : "F", field);
    case 'I':
    case '+': {
        if (c.width != 4 || value < INT32_MIN || value > INT32_MAX)
            t.doesNotFit(shown, field);
        auto* p = reinterpret_cast<unsigned char*>(t.editable(col, field));
        std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
        if (t.level7) {
            u ^= 0x80000000u;
            for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (24 - 8 * i));
        } else {
            put32(p, u);
        }
        return;
    }
    case 'O':
        return setReal(field, static_cast<double>(value));
    default:
        t.unsupported(col, field);
    }
}

void Table::setReal(std::string_view field, double value) {
    Impl& t = *impl_;
    t.requireOpen();
    const std::size_t col = t.column(field);
    const Column& c = t.columns[col];
    if (!std::isfinite(value))
        t.doesNotFit(shownReal(value), field);
    if (c.type == 'N' || c.type == 'F') {
        char buf[400];
        const std::string_view formatted = formatReal(value, c.decimals, buf);
        if (formatted.size() > static_cast<std::size_t>(c.width)) t.doesNotFit(shownReal(value), field);
        return t.storeRight(col, formatted, field, {});
    }
    const std::string shown = shownReal(value);
    switch (c.type) {
    case 'C':
        if (shown.size() > static_cast<std::size_t>(c.width))
            t.doesNotFit(shown, field);
        return t.store(col, shown, field);
    case 'L':
        return t.store(col, value != 0 ? "T" : "F", field);
    case 'I':
    case '+':
        if (std::fabs(value) > 4e9)
            t.doesNotFit(shown, field);
        return setInteger(field, std::llround(value));
    case 'O': {
        if (c.width != 8 || !t.level7) t.unsupported(col, field);
        auto* p = reinterpret_cast<unsigned char*>(t.editable(col, field));
        std::uint64_t u;
        std::memcpy(&u, &value, sizeof u);
        u = (u & 0x8000000000000000ull) ? ~u : (u ^ 0x8000000000000000ull);
        for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (56 - 8 * i));
        return;
    }
    default:
        t.unsupported(col, field);
    }
}

void Table::setBoolean(std::string_view field, bool value) {
    Impl& t = *impl_;
    t.requireOpen();
    const std::size_t col = t.column(field);
    switch (t.columns[col].type) {
    case 'L':
    case 'C':
        return t.store(col, value ? "T" : "F", field);
    case 'N':
    case 'F':
    case 'I':
    case '+':
    case 'O':
        return setInteger(field, value ? 1 : 0);
    default:
        t.unsupported(col, field);
    }
}

void Table::post() {
    Impl& t = *impl_;
    t.requireOpen();
    if (!t.appending)
        throw Error("No hay ningún registro añadido que grabar en la tabla " + quoted(t.name) + ".");
    t.postPending();
}

void Table::first() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    t.current = 0;
    while (t.current < t.count && t.deleted(t.current)) ++t.current;
}

void Table::next() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    if (t.current >= t.count) return;
    ++t.current;
    while (t.current < t.count && t.deleted(t.current)) ++t.current;
}

bool Table::eof() const {
    const Impl& t = *impl_;
    return !t.appending && t.current >= t.count;
}

std::string Table::Impl::textAt(std::size_t col) const { return textOf(currentRecord(), col); }

bool Table::Impl::isBlankAt(std::size_t col) const {
    const char* rec = currentRecord();
    if (isBinary(col)) return !binaryNumber(rec, col);
    return trimRight(raw(rec, col)).empty();
}

bool Table::Impl::booleanAt(std::size_t col, std::string_view field) const {
    const char* rec = currentRecord();
    const char type = columns[col].type;
    if (type == 'N' || type == 'F' || isBinary(col)) return realAt(col, field) != 0.0;
    std::string_view s = trimBoth(raw(rec, col));
    return !s.empty() && std::strchr("TtYy", s.front()) != nullptr;
}

long long Table::Impl::integerAt(std::size_t col, std::string_view field) const {
    const char* rec = currentRecord();
    const Column& c = columns[col];
    if (c.type == 'L') return booleanAt(col, field) ? 1 : 0;
    if (isBinary(col)) return std::llround(binaryNumber(rec, col).value_or(0.0));
    const std::string_view s = storedText(rec, col);
    if (s.empty()) return 0;
    if (auto v = parseWhole(s)) return *v;
    auto v = parseNumber(s);
    if (!v || std::fabs(*v) >= 9.2e18)
        throw Error("'" + u8(s) + "' no es un valor entero válido para el campo '" + u8(field) + "'");
    return std::llround(*v);
}

double Table::Impl::realAt(std::size_t col, std::string_view field) const {
    const char* rec = currentRecord();
    if (columns[col].type == 'L') return booleanAt(col, field) ? 1.0 : 0.0;
    if (isBinary(col)) return binaryNumber(rec, col).value_or(0.0);
    const std::string_view s = storedText(rec, col);
    if (s.empty()) return 0.0;
    auto v = parseNumber(s);
    if (!v) throw Error("'" + u8(s) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
    return *v;
}

std::size_t Table::Impl::columnOf(Field f) const {
    requireOpen();
    if (f.column >= columns.size())
        throw Error("La tabla " + quoted(name) + " no tiene el campo número " + std::to_string(f.column + 1) + ".");
    return f.column;
}

Table::Field Table::field(std::string_view name) const {
    impl_->requireOpen();
    return Field{impl_->column(name)};
}

// By name: the record is checked before the name, so that a closed table or one at its end
// says so whatever the name.
std::string Table::text(std::string_view field) const {
    impl_->currentRecord();
    return impl_->textAt(impl_->column(field));
}
bool Table::isBlank(std::string_view field) const {
    impl_->currentRecord();
    return impl_->isBlankAt(impl_->column(field));
}
long long Table::integer(std::string_view field) const {
    impl_->currentRecord();
    return impl_->integerAt(impl_->column(field), field);
}
double Table::real(std::string_view field) const {
    impl_->currentRecord();
    return impl_->realAt(impl_->column(field), field);
}
bool Table::boolean(std::string_view field) const {
    impl_->currentRecord();
    return impl_->booleanAt(impl_->column(field), field);
}

std::string Table::text(Field f) const { return impl_->textAt(impl_->columnOf(f)); }
bool Table::isBlank(Field f) const { return impl_->isBlankAt(impl_->columnOf(f)); }
long long Table::integer(Field f) const {
    const std::size_t col = impl_->columnOf(f);
    return impl_->integerAt(col, impl_->columns[col].name);
}
double Table::real(Field f) const {
    const std::size_t col = impl_->columnOf(f);
    return impl_->realAt(col, impl_->columns[col].name);
}

bool Table::locate(std::string_view fields, const std::vector<std::string>& values) {
    std::vector<std::string_view> views(values.begin(), values.end());
    return impl_->locate(fields, views.data(), views.size());
}

bool Table::locate(std::string_view fields, std::initializer_list<std::string_view> values) {
    return impl_->locate(fields, values.begin(), values.size());
}

bool Table::Impl::locate(std::string_view fields, const std::string_view* values, std::size_t valueCount) {
    Impl& t = *this;
    t.requireOpen();
    if (t.appending) t.postPending();
    // A table is searched by the same few field lists over and over: each is read once.
    Impl::LocateSpec* spec = nullptr;
    for (Impl::LocateSpec& known : t.locateSpecs)
        if (sameBytes(known.fields, fields)) spec = &known;
    if (!spec) {
        std::vector<std::size_t> cols;
        std::size_t from = 0;
        while (true) {
            const std::size_t semi = fields.find(';', from);
            std::string one(
                trimBoth(std::string_view(fields).substr(from, semi == std::string::npos ? semi : semi - from)));
            cols.push_back(t.column(one));
            if (semi == std::string::npos) break;
            from = semi + 1;
        }
        auto [it, built] = t.indexes.try_emplace(cols);
        auto& index = it->second;
        if (built) {
            std::size_t size = 16;
            while (size < 2 * t.count + 2) size *= 2;
            index.slots.resize(size);
            for (std::size_t r = 0; r < t.count; ++r)
                if (!t.deleted(r)) t.addToIndex(index, cols, r);
        }
        Impl::LocateSpec& added = t.locateSpecs.emplace_back();
        added.fields = std::string(fields);
        added.cols = std::move(cols);
        added.index = &index;
        spec = &added;
    }
    const std::vector<std::size_t>& cols = spec->cols;
    if (valueCount != cols.size())
        throw Error("Para buscar en la tabla " + quoted(t.name) + " por " + quoted(fields) + " hacen falta " +
                    std::to_string(cols.size()) + " valores y se han dado " + std::to_string(valueCount) + ".");

    std::string& key = t.searchKey;
    key.clear();
    for (std::size_t i = 0; i < cols.size(); ++i) t.appendSearchForm(key, cols[i], values[i]);
    for (int k = 0; k < 2; ++k) {
        if (spec->recentFound[k] && sameBytes(spec->recentKey[k], key)) {
            t.current = spec->recentRecord[k];
            return true;
        }
    }
    const std::optional<std::size_t> found = t.find(*spec->index, cols, key, Impl::hashOf(key));
    if (!found) return false;
    t.current = *found;
    spec->recentKey[1].swap(spec->recentKey[0]);
    spec->recentRecord[1] = spec->recentRecord[0];
    spec->recentFound[1] = spec->recentFound[0];
    spec->recentKey[0] = key;
    spec->recentRecord[0] = *found;
    spec->recentFound[0] = true;
    return true;
}

}  // namespace qv::tables
