// The on-disk format: the header and field descriptors of dBase IV and level 7 tables, written
// and read, and the values of their columns, formatted and parsed.
#include "tables/dbf_internal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <ctime>

#include "base/platform.h"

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

// A number with `decimals` decimals, as "%.*f" writes it, into buf (room for any double).
std::string_view formatReal(double v, int decimals, char (&buf)[400]) {
    // Most values (hours, halves, quarters) are whole once scaled to their decimals: their
    // digits are those of that whole number, written without the general conversion. A scaled
    // value that rounds to a whole number below 2^50 lies within a quarter of it, so rounding the
    // exact value to `decimals` places gives that number too.
    constexpr double kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (decimals >= 0 && decimals <= 6) {
        const double scaled = v * kPowers[decimals];
        if (std::fabs(scaled) < 0x1p50 && scaled == std::trunc(scaled)) {
            auto whole = static_cast<long long>(scaled);
            const bool negative = whole < 0;
            if (negative) whole = -whole;
            char digits[24];
            const auto digitsEnd = std::to_chars(digits, digits + sizeof digits, whole).ptr;
            std::string_view d(digits, static_cast<std::size_t>(digitsEnd - digits));
            const auto places = static_cast<std::size_t>(decimals);
            char* p = buf;
            if (negative) *p++ = '-';  // never for zero: whole is then 0, not negative
            if (d.size() <= places) {
                *p++ = '0';
                if (places > 0) *p++ = '.';
                for (std::size_t i = d.size(); i < places; ++i) *p++ = '0';
                for (char c : d) *p++ = c;
            } else {
                const std::size_t intDigits = d.size() - places;
                for (std::size_t i = 0; i < intDigits; ++i) *p++ = d[i];
                if (places > 0) *p++ = '.';
                for (std::size_t i = intDigits; i < d.size(); ++i) *p++ = d[i];
            }
            return std::string_view(buf, static_cast<std::size_t>(p - buf));
        }
    }
    const auto end = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals).ptr;
    std::string_view s(buf, static_cast<std::size_t>(end - buf));
    // "-0.0000" would read back as a negative zero; store the plain zero.
    if (s.front() == '-' && s.find_first_not_of("-0.") == std::string_view::npos) s.remove_prefix(1);
    return s;
}

struct StoredField {
    std::string name;
    char type;
    int width;
    int decimals;
};

StoredField storedField(const FieldSpec& f) {
    switch (f.kind) {
    case Kind::Text: return {base::upperAscii(f.name), 'C', f.width, 0};
    case Kind::Integer: return {base::upperAscii(f.name), 'N', kIntegerWidth, 0};
    case Kind::Real: return {base::upperAscii(f.name), 'N', kRealWidth, kRealDecimals};
    case Kind::Boolean: return {base::upperAscii(f.name), 'L', 1, 0};
    }
    return {base::upperAscii(f.name), 'C', f.width, 0};
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The header

// Bytes 1 to 7 of the header: date of the last update and record count.
void putDateAndCount(unsigned char* p, std::uint32_t count) {
    const std::tm tm = base::platform().localTime(std::time(nullptr));
    p[0] = static_cast<unsigned char>(tm.tm_year);  // years since 1900
    p[1] = static_cast<unsigned char>(tm.tm_mon + 1);
    p[2] = static_cast<unsigned char>(tm.tm_mday);
    put32(p + 3, count);
}

// The whole file of an empty table of that layout: header, field descriptors and end marks.
std::vector<unsigned char> emptyTableFile(const std::string& table, const Layout& layout) {
    auto fail = [&](const std::string& why) { cannotCreate(table, why); };
    if (layout.empty()) fail("no tiene campos.");

    std::vector<StoredField> fields;
    bool level7 = false;
    std::size_t recordLength = 1;  // the deletion flag
    for (const FieldSpec& f : layout) {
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
    return bytes;
}

void Table::Impl::damaged(const std::string& why) const {
    throw Error("La tabla " + quoted(name) + " está dañada: " + why);
}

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
    while (true) {
        if (pos >= headerLength)
            damaged("a su cabecera de " + std::to_string(headerLength) + " bytes le falta la marca de fin (0x0D).");
        if (b[pos] == kHeaderEnd) break;
        if (pos + step > headerLength)
            damaged("la descripción del campo " + std::to_string(columns.size() + 1) +
                    " no cabe en su cabecera de " + std::to_string(headerLength) + " bytes.");
        const unsigned char* d = &b[pos];
        const std::size_t nameMax = level7 ? 32 : 11;
        std::size_t len = 0;
        while (len < nameMax && d[len] != 0) ++len;
        Column c;
        c.name = base::upperAscii(std::string(reinterpret_cast<const char*>(d), len));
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
        if (!byName.emplace(c.name, columns.size()).second)
            damaged("el campo " + quoted(c.name) + " aparece dos veces.");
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
    const std::string claimed = " de lo que indica su cabecera (" + std::to_string(headerCount) + " registros de " +
                                std::to_string(recordLength) + " bytes tras " + std::to_string(headerLength) +
                                " bytes de cabecera: " + std::to_string(needed) + " bytes).";
    if (needed > fileSize) damaged("el archivo es más corto (" + std::to_string(fileSize) + " bytes)" + claimed);
    // Only the end mark may follow the records: more bytes are records that the count leaves
    // out, or a header that does not describe the file.
    bool endMark = false;
    if (fileSize == needed + 1) {
        unsigned char last = 0;
        endMark = !file.readExactlyAt(&last, 1, needed) && last == kFileEnd;
    }
    if (fileSize > needed && !endMark)
        damaged("el archivo es más largo (" + std::to_string(fileSize) + " bytes)" + claimed);
    count = headerCount;
    onDisk = count;
    head.resize(headerLength);
    records = std::move(head);
    loaded = false;
}

// ---------------------------------------------------------------------------------------------
// Values

// [blanks][+|-]digits[blanks]
std::optional<long long> parseWhole(std::string_view s) {
    s = withoutPadding(s);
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
        std::string_view t = withoutPadding(s);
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
    s = withoutPadding(s);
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

std::string formatReal(double v, int decimals) {
    char buf[400];
    return std::string(formatReal(v, decimals, buf));
}

// Binary numbers of level 7 (big-endian, sign bit flipped so that bytes sort as values)
// and of FoxPro (little-endian integers).
std::optional<double> Table::Impl::binaryNumber(const char* rec, std::size_t col) const {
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

char* Table::Impl::editable(std::size_t col, std::string_view field) {
    requireOpen();
    if (!appending)
        throw Error("No se puede dar valor al campo " + quoted(field) + " de la tabla " + quoted(name) +
                    ": no hay ningún registro añadido.");
    return pending.data() + offsets[col];
}

void Table::Impl::store(std::size_t col, std::string_view value, std::string_view field) {
    putText(editable(col, field), static_cast<std::size_t>(columns[col].width), value);
}

void Table::Impl::storeRight(std::size_t col, std::string_view value, std::string_view field,
                             const std::string& shown) {
    const std::size_t width = static_cast<std::size_t>(columns[col].width);
    if (value.size() > width) doesNotFit(shown, field);
    char* p = editable(col, field);
    std::memset(p, ' ', width - value.size());
    std::memcpy(p + (width - value.size()), value.data(), value.size());
}

void Table::Impl::blank(std::size_t col, std::string_view field) { store(col, {}, field); }

// A number is never cut to its column: a cut number would be another number.
void Table::Impl::doesNotFit(const std::string& shown, std::string_view field) const {
    throw Error("El valor " + shown + " no cabe en el campo " + quoted(field) + " de la tabla " + quoted(name) +
                ".");
}

void Table::Impl::unsupported(std::size_t col, std::string_view field) const {
    throw Error("El campo " + quoted(field) + " de la tabla " + quoted(name) + " es de un tipo ('" +
                std::string(1, columns[col].type) + "') al que no se puede dar valor.");
}

// A whole number is a signed 32-bit integer: any other text, a larger number included, is not a
// whole number and gets the conversion's message, whatever room the column would have for it.
static long long wholeFromText(std::string_view value, std::string_view field) {
    const auto v = parseWhole(value);
    if (!v || *v < INT32_MIN || *v > INT32_MAX)
        throw ValueError("'" + shownValue(value) + "' no es un valor entero válido para el campo '" + u8(field) + "'");
    return *v;
}

void Table::Impl::setTextAt(std::size_t col, std::string_view value, std::string_view field) {
    const Column& c = columns[col];
    switch (c.type) {
    case 'N':
    case 'F': {
        if (value.empty()) return blank(col, field);
        if (c.decimals == 0) {
            const long long v = wholeFromText(value, field);
            return storeRight(col, formatWhole(v), field, "'" + shownValue(value) + "'");
        }
        auto v = parseNumber(value);
        if (!v) throw ValueError("'" + shownValue(value) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
        return storeRight(col, formatReal(*v, c.decimals), field, "'" + shownValue(value) + "'");
    }
    case 'L': {
        if (value.empty()) return blank(col, field);
        const std::string v = base::upperAscii(std::string(withoutPadding(value)));
        if (v == "T" || v == "Y" || v == "S" || v == "TRUE" || v == "1") return store(col, "T", field);
        if (v == "F" || v == "N" || v == "FALSE" || v == "0") return store(col, "F", field);
        throw ValueError("'" + shownValue(value) + "' no es un valor lógico válido para el campo '" + u8(field) + "'");
    }
    case 'C':
    case 'D':
        if (value.size() > static_cast<std::size_t>(c.width) && c.type == 'C' && textCut) textCut(field, value);
        return store(col, value, field);
    case 'I':
    case '+':
    case 'O': {
        if (value.empty()) {
            editable(col, field);
            std::memset(pending.data() + offsets[col], 0, static_cast<std::size_t>(c.width));
            return;
        }
        if (c.type == 'O') {
            auto v = parseNumber(value);
            if (!v)
                throw ValueError("'" + shownValue(value) + "' no es un valor numérico válido para el campo '" + u8(field) + "'");
            return setRealAt(col, *v, field);
        }
        return setIntegerAt(col, wholeFromText(value, field), field);
    }
    default:
        unsupported(col, field);
    }
}

void Table::Impl::setIntegerAt(std::size_t col, long long value, std::string_view field) {
    const Column& c = columns[col];
    const std::string shown = formatWhole(value);
    switch (c.type) {
    case 'N':
    case 'F':
        return storeRight(col, c.decimals == 0 ? shown : formatReal(static_cast<double>(value), c.decimals), field,
                            shown);
    case 'C':
        // A number cut to the column would be another number: refuse rather than cut.
        if (shown.size() > static_cast<std::size_t>(c.width))
            doesNotFit(shown, field);
        return store(col, shown, field);
    case 'L':
        return store(col, value != 0 ? "T" : "F", field);
    case 'I':
    case '+': {
        if (c.width != 4 || value < INT32_MIN || value > INT32_MAX)
            doesNotFit(shown, field);
        auto* p = reinterpret_cast<unsigned char*>(editable(col, field));
        std::uint32_t u = static_cast<std::uint32_t>(static_cast<std::int32_t>(value));
        if (level7) {
            u ^= 0x80000000u;
            for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(u >> (24 - 8 * i));
        } else {
            put32(p, u);
        }
        return;
    }
    case 'O':
        return setRealAt(col, static_cast<double>(value), field);
    default:
        unsupported(col, field);
    }
}

void Table::Impl::setRealAt(std::size_t col, double value, std::string_view field) {
    const Column& c = columns[col];
    if (!std::isfinite(value))
        doesNotFit(shownReal(value), field);
    if (c.type == 'N' || c.type == 'F') {
        char buf[400];
        const std::string_view formatted = formatReal(value, c.decimals, buf);
        if (formatted.size() > static_cast<std::size_t>(c.width)) doesNotFit(shownReal(value), field);
        return storeRight(col, formatted, field, {});
    }
    const std::string shown = shownReal(value);
    switch (c.type) {
    case 'C':
        if (shown.size() > static_cast<std::size_t>(c.width))
            doesNotFit(shown, field);
        return store(col, shown, field);
    case 'L':
        return store(col, value != 0 ? "T" : "F", field);
    case 'I':
    case '+':
        if (std::fabs(value) > 4e9)
            doesNotFit(shown, field);
        return setIntegerAt(col, std::llround(value), field);
    case 'O': {
        if (c.width != 8 || !level7) unsupported(col, field);
        auto* p = reinterpret_cast<unsigned char*>(editable(col, field));
        std::uint64_t u;
        std::memcpy(&u, &value, sizeof u);
        u = (u & 0x8000000000000000ull) ? ~u : (u ^ 0x8000000000000000ull);
        for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (56 - 8 * i));
        return;
    }
    default:
        unsupported(col, field);
    }
}

void Table::Impl::setBooleanAt(std::size_t col, bool value, std::string_view field) {
    switch (columns[col].type) {
    case 'L':
    case 'C':
        return store(col, value ? "T" : "F", field);
    case 'N':
    case 'F':
    case 'I':
    case '+':
    case 'O':
        return setIntegerAt(col, value ? 1 : 0, field);
    default:
        unsupported(col, field);
    }
}

// By name, the name as the caller wrote it in messages; by a field found once, the column's own.
void Table::setText(std::string_view field, std::string_view value) {
    impl_->requireOpen();
    impl_->setTextAt(impl_->column(field), value, field);
}
void Table::setInteger(std::string_view field, long long value) {
    impl_->requireOpen();
    impl_->setIntegerAt(impl_->column(field), value, field);
}
void Table::setReal(std::string_view field, double value) {
    impl_->requireOpen();
    impl_->setRealAt(impl_->column(field), value, field);
}
void Table::setBoolean(std::string_view field, bool value) {
    impl_->requireOpen();
    impl_->setBooleanAt(impl_->column(field), value, field);
}

void Table::setText(Field f, std::string_view value) {
    // Nearly every value an export writes is a text that fits its text column: that goes
    // straight into the appended record, everything else the long way.
    Impl& t = *impl_;
    if (t.appending && f.column < t.columns.size()) {
        const Column& c = t.columns[f.column];
        const auto width = static_cast<std::size_t>(c.width);
        if (c.type == 'C' && value.size() <= width) return putText(t.pending.data() + t.offsets[f.column], width, value);
    }
    const std::size_t col = impl_->columnOf(f);
    impl_->setTextAt(col, value, impl_->columns[col].name);
}
void Table::setInteger(Field f, long long value) {
    const std::size_t col = impl_->columnOf(f);
    impl_->setIntegerAt(col, value, impl_->columns[col].name);
}
void Table::setReal(Field f, double value) {
    const std::size_t col = impl_->columnOf(f);
    impl_->setRealAt(col, value, impl_->columns[col].name);
}
void Table::setBoolean(Field f, bool value) {
    const std::size_t col = impl_->columnOf(f);
    impl_->setBooleanAt(col, value, impl_->columns[col].name);
}

}  // namespace qv::tables
