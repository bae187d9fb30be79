#include "tables/dbf.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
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

std::string_view trimRight(std::string_view s) {
    while (!s.empty() && isPad(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view trimBoth(std::string_view s) {
    s = trimRight(s);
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
    std::snprintf(buf, sizeof buf, "%lld", v);
    return buf;
}

std::string formatReal(double v, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // "-0.0000" would read back as a negative zero; store the plain zero.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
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
    std::vector<char> records;                            // every record on disk, in order
    std::size_t count = 0;
    std::size_t current = 0;  // == count at the end
    bool appending = false;
    std::vector<char> pending;  // the appended record, until posted
    // Locate's indexes: for a combination of columns, the key of each record to the first
    // record (in stored order) that has it. Kept up to date by post.
    std::map<std::vector<std::size_t>, std::unordered_map<std::string, std::size_t>> indexes;

    [[noreturn]] void damaged(const std::string& why) const {
        throw Error("La tabla " + quoted(name) + " está dañada: " + why);
    }

    std::size_t column(const std::string& field) const {
        auto it = byName.find(upper(field));
        if (it == byName.end())
            throw Error("La tabla " + quoted(name) + " no tiene el campo " + quoted(field) + ".");
        return it->second;
    }

    void requireOpen() const {
        if (fd < 0) throw Error("La tabla " + quoted(name) + " no está abierta.");
    }

    const char* record(std::size_t i) const { return records.data() + i * recordLength; }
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

    char* editable(std::size_t col, const std::string& field) {
        requireOpen();
        if (!appending)
            throw Error("No se puede dar valor al campo " + quoted(field) + " de la tabla " + quoted(name) +
                        ": no hay ningún registro añadido.");
        return pending.data() + offsets[col];
    }

    void store(std::size_t col, std::string_view value, const std::string& field) {
        char* p = editable(col, field);
        const std::size_t width = static_cast<std::size_t>(columns[col].width);
        const std::size_t n = std::min(width, value.size());
        if (n > 0) std::memcpy(p, value.data(), n);
        std::memset(p + n, ' ', width - n);
    }

    void storeRight(std::size_t col, const std::string& value, const std::string& field, const std::string& shown) {
        const std::size_t width = static_cast<std::size_t>(columns[col].width);
        if (value.size() > width) doesNotFit(shown, field);
        store(col, std::string(width - value.size(), ' ') + value, field);
    }

    void blank(std::size_t col, const std::string& field) { store(col, {}, field); }

    // A number is never cut to its column: a cut number would be another number.
    [[noreturn]] void doesNotFit(const std::string& shown, const std::string& field) const {
        throw Error("El valor " + shown + " no cabe en el campo " + quoted(field) + " de la tabla " + quoted(name) +
                    ".");
    }
    [[noreturn]] void unsupported(std::size_t col, const std::string& field) const {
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

    static void appendKey(std::string& key, const std::string& part) {
        const std::uint32_t n = static_cast<std::uint32_t>(part.size());
        key.append(reinterpret_cast<const char*>(&n), sizeof n);
        key += part;
    }

    std::string keyOf(std::size_t rec, const std::vector<std::size_t>& cols) const {
        std::string key;
        for (std::size_t c : cols) appendKey(key, searchForm(c, textOf(record(rec), c)));
        return key;
    }

    void load(const std::vector<unsigned char>& b);
    void postPending();
};

void Table::Impl::load(const std::vector<unsigned char>& b) {
    if (b.size() < kHeaderIV) damaged("el archivo es más corto que una cabecera dBase.");
    level7 = (b[0] & 0x07) == 4;
    const std::uint32_t headerCount = get32(&b[4]);
    headerLength = get16(&b[8]);
    recordLength = get16(&b[10]);
    const std::size_t start = level7 ? kHeader7 : kHeaderIV;
    const std::size_t step = level7 ? kDescriptor7 : kDescriptorIV;
    if (headerLength < start + step + 1)
        damaged("la longitud de su cabecera (" + std::to_string(headerLength) + ") es imposible.");
    if (headerLength > b.size())
        damaged("el archivo es más corto (" + std::to_string(b.size()) + " bytes) que su cabecera (" +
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
        byName.emplace(c.name, columns.size());
        offsets.push_back(offset);
        offset += static_cast<std::size_t>(c.width);
        columns.push_back(std::move(c));
        pos += step;
    }
    if (columns.empty()) damaged("no tiene campos.");
    if (offset != recordLength)
        damaged("la longitud de registro de la cabecera (" + std::to_string(recordLength) +
                ") no corresponde a la de sus campos (" + std::to_string(offset) + ").");
    const std::uint64_t needed = std::uint64_t(headerLength) + std::uint64_t(headerCount) * recordLength;
    if (needed > b.size())
        damaged("el archivo es más corto (" + std::to_string(b.size()) + " bytes) de lo que indica su cabecera (" +
                std::to_string(headerCount) + " registros, " + std::to_string(needed) + " bytes).");
    count = headerCount;
    records.assign(b.begin() + static_cast<std::ptrdiff_t>(headerLength),
                   b.begin() + static_cast<std::ptrdiff_t>(needed));
}

void Table::Impl::postPending() {
    if (!writable) throw Error("No se puede escribir en la tabla " + quoted(name) + ": es de solo lectura.");
    if (count >= 0xFFFFFFFFu) throw Error("La tabla " + quoted(name) + " no admite más registros.");
    const off_t at = static_cast<off_t>(headerLength + count * recordLength);
    std::vector<char> out(pending);
    out.push_back(static_cast<char>(kFileEnd));
    unsigned char head[7];
    putDateAndCount(head, static_cast<std::uint32_t>(count + 1));
    if (!writeAll(fd, out.data(), out.size(), at) || !writeAll(fd, head, sizeof head, 1))
        throw Error("No se puede grabar un registro en la tabla " + quoted(name) + ": " + systemError() + ".");
    records.insert(records.end(), pending.begin(), pending.end());
    current = count++;
    appending = false;
    for (auto& [cols, index] : indexes) index.emplace(keyOf(current, cols), current);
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
    std::vector<unsigned char> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        ssize_t n = ::pread(t.fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failAndClose("No se puede leer la tabla " + quoted(name) + ": " + systemError() + ".");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    try {
        t.load(bytes);
    } catch (...) {
        ::close(t.fd);
        t.fd = -1;
        throw;
    }
    impl_ = std::move(fresh);
    first();
}

void Table::close() {
    Impl& t = *impl_;
    if (t.fd < 0) return;
    // A record appended but not posted is dropped, as when a run stops half-way through
    // filling it: only posted records are written.
    ::close(t.fd);
    std::string name = t.name;
    impl_ = std::make_unique<Impl>();
    impl_->name = std::move(name);
}

bool Table::isOpen() const { return impl_->fd >= 0; }
const std::string& Table::name() const { return impl_->name; }
const std::vector<Column>& Table::columns() const { return impl_->columns; }
bool Table::hasField(const std::string& field) const { return impl_->byName.count(upper(field)) != 0; }
std::size_t Table::recordCount() const { return impl_->count; }

void Table::append() {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    t.pending.assign(t.recordLength, ' ');
    t.appending = true;
}

void Table::setText(const std::string& field, const std::string& value) {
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

void Table::setInteger(const std::string& field, long long value) {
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

void Table::setReal(const std::string& field, double value) {
    Impl& t = *impl_;
    t.requireOpen();
    const std::size_t col = t.column(field);
    const Column& c = t.columns[col];
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    const std::string shown = buf;
    if (!std::isfinite(value))
        t.doesNotFit(shown, field);
    switch (c.type) {
    case 'N':
    case 'F':
        return t.storeRight(col, formatReal(value, c.decimals), field, shown);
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

void Table::setBoolean(const std::string& field, bool value) {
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

std::string Table::text(const std::string& field) const {
    const Impl& t = *impl_;
    const char* rec = t.currentRecord();
    return t.textOf(rec, t.column(field));
}

bool Table::isBlank(const std::string& field) const {
    const Impl& t = *impl_;
    const char* rec = t.currentRecord();
    const std::size_t col = t.column(field);
    if (t.isBinary(col)) return !t.binaryNumber(rec, col);
    return trimRight(t.raw(rec, col)).empty();
}

long long Table::integer(const std::string& field) const {
    const Impl& t = *impl_;
    const char* rec = t.currentRecord();
    const std::size_t col = t.column(field);
    const Column& c = t.columns[col];
    if (c.type == 'L') return boolean(field) ? 1 : 0;
    if (t.isBinary(col)) return std::llround(t.binaryNumber(rec, col).value_or(0.0));
    const std::string s = t.textOf(rec, col);
    if (s.empty()) return 0;
    if (auto v = parseWhole(s)) return *v;
    auto v = parseNumber(s);
    if (!v || std::fabs(*v) >= 9.2e18)
        throw Error("'" + u8(s) + "' no es un valor entero válido para el campo '" + u8(field) + "'");
    return std::llround(*v);
}

double Table::real(const std::string& field) const {
    const Impl& t = *impl_;
    const char* rec = t.currentRecord();
    const std::size_t col = t.column(field);
    if (t.columns[col].type == 'L') return boolean(field) ? 1.0 : 0.0;
    if (t.isBinary(col)) return t.binaryNumber(rec, col).value_or(0.0);
    const std::string s = t.textOf(rec, col);
    if (s.empty()) return 0.0;
    auto v = parseNumber(s);
    if (!v) throw Error("'" + u8(s) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
    return *v;
}

bool Table::boolean(const std::string& field) const {
    const Impl& t = *impl_;
    const char* rec = t.currentRecord();
    const std::size_t col = t.column(field);
    const char type = t.columns[col].type;
    if (type == 'N' || type == 'F' || t.isBinary(col)) return real(field) != 0.0;
    std::string_view s = trimBoth(t.raw(rec, col));
    return !s.empty() && std::strchr("TtYy", s.front()) != nullptr;
}

bool Table::locate(const std::string& fields, const std::vector<std::string>& values) {
    Impl& t = *impl_;
    t.requireOpen();
    if (t.appending) t.postPending();
    std::vector<std::size_t> cols;
    std::size_t from = 0;
    while (true) {
        const std::size_t semi = fields.find(';', from);
        std::string one(trimBoth(std::string_view(fields).substr(from, semi == std::string::npos ? semi : semi - from)));
        cols.push_back(t.column(one));
        if (semi == std::string::npos) break;
        from = semi + 1;
    }
    if (values.size() != cols.size())
        throw Error("Para buscar en la tabla " + quoted(t.name) + " por " + quoted(fields) + " hacen falta " +
                    std::to_string(cols.size()) + " valores y se han dado " + std::to_string(values.size()) + ".");

    auto [it, built] = t.indexes.try_emplace(cols);
    auto& index = it->second;
    if (built) {
        index.reserve(t.count);
        for (std::size_t r = 0; r < t.count; ++r)
            if (!t.deleted(r)) index.emplace(t.keyOf(r, cols), r);
    }
    std::string key;
    for (std::size_t i = 0; i < cols.size(); ++i) Impl::appendKey(key, t.searchForm(cols[i], values[i]));
    auto found = index.find(key);
    if (found == index.end()) return false;
    t.current = found->second;
    return true;
}

}  // namespace qv::tables
