#include "sigad/regional.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "base/cp1252.h"
#include "base/platform.h"
#include "base/text.h"

namespace qv::sigad {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

Regional from(const base::RegionalSettings& settings) {
    Regional r;
    static_cast<base::RegionalSettings&>(r) = settings;
    return r;
}

// Whether a number in the plain form (sign, digits, '.', digits, exponent) that from_chars
// found out of range is too large rather than too small: its first significant digit stands
// at or above the units.
bool tooLarge(const std::string& plain) {
    const std::size_t e = plain.find('e');
    const std::string mantissa = plain.substr(0, e);
    long long exponent = 0;
    if (e != std::string::npos) {
        // Exponents with more digits than fit are capped: only the sign matters then.
        const char* first = plain.c_str() + e + 1;
        if (*first == '+') ++first;
        const auto [ptr, ec] = std::from_chars(first, plain.c_str() + plain.size(), exponent);
        if (ec == std::errc::result_out_of_range) exponent = (*first == '-') ? -1000000 : 1000000;
    }
    const std::size_t point = mantissa.find('.');
    const std::size_t intEnd = point == std::string::npos ? mantissa.size() : point;
    long long position = 0;  // the power of ten of the first significant digit
    bool found = false;
    for (std::size_t k = 0; k < mantissa.size() && !found; ++k) {
        if (!isDigit(mantissa[k])) continue;
        if (mantissa[k] != '0') {
            position = k < intEnd ? static_cast<long long>(intEnd - k) - 1 : -static_cast<long long>(k - intEnd);
            found = true;
        }
    }
    return found && position + exponent >= 0;
}

}  // namespace

std::optional<Regional> Regional::fromLocale(const std::string& name) {
    auto settings = base::platform().regionalSettings(name);
    if (!settings) return std::nullopt;
    return from(*settings);
}

Regional Regional::fromEnvironment() {
    auto settings = base::platform().regionalSettings({});
    return settings ? from(*settings) : Regional{};
}

std::optional<double> parseNumber(std::string_view text, const Regional& regional) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ') ++i;
    std::size_t end = n;
    while (end > i && text[end - 1] == ' ') --end;

    // A whole number of up to 15 digits, as nearly every hour count is, is exact in a double:
    // its value is its digits', read without rewriting it for the general conversion.
    if (end > i && end - i <= 15) {
        double whole = 0;
        std::size_t k = i;
        for (; k < end && isDigit(text[k]); ++k) whole = whole * 10 + (text[k] - '0');
        if (k == end) return whole;
    }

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
        // Underflow reads as zero, as the host platform's conversion reads it; overflow is no valid
        // number.
        if (tooLarge(plain)) return std::nullopt;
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
    return base::platform().formatTimestamp(when, regional);
}

std::string notAFloatMessage(std::string_view cp1252Text) {
    return "'" + base::shortened(cp1252ToUtf8(cp1252Text)) + "' no es un valor punto flotante válido";
}

}  // namespace qv::sigad
