#include "sigad/regional.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "base/cp1252.h"
#include "base/platform.h"
#include "base/text.h"

namespace qv::sigad {

namespace {

// The locale name that setlocale(category, "") would choose: LC_ALL, then the category's own
// variable, then LANG, then "C".
std::string environmentLocaleName(const char* categoryVariable) {
    for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
        if (auto value = base::platform().environment(var); value && !value->empty()) return *value;
    }
    return "C";
}

// A locale_t that frees itself.
class LocaleHandle {
public:
    LocaleHandle(int mask, const std::string& name) : loc_(newlocale(mask, name.c_str(), locale_t(0))) {}
    ~LocaleHandle() {
        if (loc_ != locale_t(0)) freelocale(loc_);
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    bool valid() const { return loc_ != locale_t(0); }
    locale_t get() const { return loc_; }

private:
    locale_t loc_;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isUtf8Codeset(const char* codeset) {
    if (!codeset) return false;
    std::string s;
    for (const char* p = codeset; *p; ++p)
        if (*p != '-' && *p != '_') s += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return s == "utf8";
}

}  // namespace

std::optional<Regional> Regional::fromLocale(const std::string& name) {
    LocaleHandle loc(LC_ALL_MASK, name);
    if (!loc.valid()) return std::nullopt;
    Regional r;
    const char* radix = nl_langinfo_l(RADIXCHAR, loc.get());
    // A multi-byte separator (none exists in practice) cannot stand in an 8-bit text.
    r.decimalSeparator = (radix && std::strlen(radix) == 1) ? radix[0] : '.';
    const char* d = nl_langinfo_l(D_FMT, loc.get());
    const char* t = nl_langinfo_l(T_FMT, loc.get());
    if (d && *d) r.dateFormat = d;
    if (t && *t) r.timeFormat = t;
    r.timeLocale = name;
    return r;
}

Regional Regional::fromEnvironment() {
    Regional r;
    // Each category is taken from the variable that governs it, as setlocale(LC_ALL, "") does.
    const std::string numericName = environmentLocaleName("LC_NUMERIC");
    const std::string timeName = environmentLocaleName("LC_TIME");
    if (auto numeric = fromLocale(numericName)) r.decimalSeparator = numeric->decimalSeparator;
    if (auto time = fromLocale(timeName)) {
        r.dateFormat = time->dateFormat;
        r.timeFormat = time->timeFormat;
        r.timeLocale = time->timeLocale;
    }
    return r;
}

std::optional<double> parseNumber(std::string_view text, const Regional& regional) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    std::size_t end = n;
    while (end > i && text[end - 1] == ' ') --end;

    // Validate and rewrite into the form from_chars reads: sign, digits, '.', digits, exponent.
    std::string plain;
    if (i < end && (text[i] == '+' || text[i] == '-')) {
        if (text[i] == '-') plain += '-';
        ++i;
    }
    bool anyDigit = false;
    while (i < end && isDigit(text[i])) plain += text[i++], anyDigit = true;
    if (i < end && text[i] == regional.decimalSeparator) {
        plain += '.';
        ++i;
        while (i < end && isDigit(text[i])) plain += text[i++], anyDigit = true;
    }
    if (!anyDigit) return std::nullopt;
    if (i < end && (text[i] == 'e' || text[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < end && (text[i] == '+' || text[i] == '-')) plain += text[i++];
        bool expDigit = false;
        while (i < end && isDigit(text[i])) plain += text[i++], expDigit = true;
        if (!expDigit) return std::nullopt;
    }
    if (i != end) return std::nullopt;

    double value = 0;
    const char* first = plain.data();
    const char* last = plain.data() + plain.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    if (ptr != last) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // from_chars does not tell overflow from underflow; strtod in the "C" locale does.
        // Underflow reads as zero, as StrToFloat does; overflow is no valid number.
        LocaleHandle c(LC_ALL_MASK, "C");
        if (!c.valid()) return std::nullopt;
        const double magnitude = std::fabs(strtod_l(plain.c_str(), nullptr, c.get()));
        if (std::isinf(magnitude) || magnitude > 1.0) return std::nullopt;
        value = 0;
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return value;
}

std::string formatGeneral(double value, const Regional& regional) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    if (value == 0) return "0";
    // A whole number of up to 15 digits is written as it is: the general form gives its
    // digits without exponent or separator. Hours and sessions nearly always are.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<long long>(value)).ptr;
        return std::string(digits, end);
    }

    // 15 significant digits, rounded: d.dddddddddddddde±x
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    std::string s(buf, res.ptr);
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const auto epos = s.find('e');
    int exponent = std::atoi(s.c_str() + epos + 1);
    std::string digits;
    for (std::size_t k = 0; k < epos; ++k)
        if (isDigit(s[k])) digits += s[k];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= 15 || exponent < -4) {
        out += digits[0];
        if (digits.size() > 1) {
            out += regional.decimalSeparator;
            out.append(digits, 1);
        }
        out += 'E';
        out += std::to_string(exponent);
        return out;
    }
    if (exponent < 0) {
        out += '0';
        out += regional.decimalSeparator;
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
        return out;
    }
    const auto intDigits = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
        out += digits;
        out.append(intDigits - digits.size(), '0');
    } else {
        out.append(digits, 0, intDigits);
        out += regional.decimalSeparator;
        out.append(digits, intDigits);
    }
    return out;
}

std::string timestamp(std::time_t when, const Regional& regional) {
    std::tm local{};
    localtime_r(&when, &local);
    LocaleHandle named(LC_ALL_MASK, regional.timeLocale);
    LocaleHandle plainC(LC_ALL_MASK, "C");
    const locale_t loc = named.valid() ? named.get() : plainC.get();

    const std::string format = regional.dateFormat + " " + regional.timeFormat;
    char buf[512];
    const std::size_t len = strftime_l(buf, sizeof buf, format.c_str(), &local, loc);
    std::string text(buf, len);
    // Names of days and months come in the locale's own encoding; the converters speak 8-bit.
    if (isUtf8Codeset(nl_langinfo_l(CODESET, loc))) text = utf8ToCp1252(text);
    return text;
}

std::string notAFloatMessage(std::string_view cp1252Text) {
    return "'" + base::shortened(cp1252ToUtf8(cp1252Text)) + "' no es un valor punto flotante válido";
}

}  // namespace qv::sigad
