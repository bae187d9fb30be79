// The user's regional settings, as Maltesor needs them: the decimal separator for numbers
// read from and written to the tables, and the date and time formats of the export stamp.
//
// They come from the environment's locale (LC_ALL / LC_NUMERIC / LC_TIME / LANG), looked up
// explicitly, never through the process's global locale, which a GUI toolkit may have set.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace qv::sigad {

struct Regional {
    char decimalSeparator = '.';
    std::string dateFormat = "%d/%m/%Y";  // strftime format (nl_langinfo D_FMT)
    std::string timeFormat = "%H:%M:%S";  // strftime format (nl_langinfo T_FMT)
    // The locale whose day and month names and AM/PM marks the formats print ("C" when none).
    std::string timeLocale = "C";

    // The settings of the locale that the environment names (newlocale(LC_ALL_MASK, "", 0)).
    // Falls back to the "C" settings when the environment names no usable locale.
    static Regional fromEnvironment();
    // The settings of a named locale ("es_ES.UTF-8"); nullopt when it is not installed.
    static std::optional<Regional> fromLocale(const std::string& name);
};

// Text to number with StrToFloat's rules: blanks around the number are allowed, the decimal
// separator is the regional one (a full stop is not accepted where the separator is a comma),
// an optional sign and exponent; no thousands separators. nullopt when the text (the empty
// text included) is not a number.
std::optional<double> parseNumber(std::string_view text, const Regional& regional);

// Number to text in the general format, up to 15 significant digits, like FloatToStr:
// 2.5 gives "2,5" with a comma separator, 3 gives "3", 0.1 gives "0,1"; very large or very
// small magnitudes use an exponent ("1E20", "1E-5").
std::string formatGeneral(double value, const Regional& regional);

// The local date in the regional date format, a blank, and the local time in the regional
// time format, as Windows-1252 text.
std::string timestamp(std::time_t when, const Regional& regional);

// The message of a text that is not a number (UTF-8): "'%s' no es un valor punto flotante válido".
std::string notAFloatMessage(std::string_view cp1252Text);

}  // namespace qv::sigad
