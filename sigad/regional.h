// The user's regional settings, as Maltesor needs them: the decimal separator for numbers
// read from and written to the tables, and the date and time formats of the export stamp.
//
// They come from the system (base::Platform::regionalSettings): on Windows the user's regional
// settings, elsewhere the locale that the environment names.
#pragma once
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "base/platform.h"

namespace qv::sigad {

struct Regional : base::RegionalSettings {
    // The user's settings; the neutral ones (full stop, day/month/year) when the system gives none.
    static Regional fromEnvironment();
    // The settings of a named locale ("es_ES.UTF-8" on POSIX, "es-ES" on Windows); nullopt when
    // the system does not know it.
    static std::optional<Regional> fromLocale(const std::string& name);
};

// Text to number as the platform's regional conversion reads it: blanks around the number are allowed, the decimal
// separator is the regional one (a full stop is not accepted where the separator is a comma),
// an optional sign and exponent; no thousands separators. nullopt when the text (the empty
// text included) is not a number.
std::optional<double> parseNumber(std::string_view text, const Regional& regional);

// Number to text in the general format, up to 15 significant digits, as the platform writes it:
// 2.5 gives "2,5" with a comma separator, 3 gives "3", 0.1 gives "0,1"; very large or very
// small magnitudes use an exponent ("1E20", "1E-5").
std::string formatGeneral(double value, const Regional& regional);

// The local date in the regional date format, a blank, and the local time in the regional
// time format, as Windows-1252 text.
std::string timestamp(std::time_t when, const Regional& regional);

// The message of a text that is not a number (UTF-8): "'%s' no es un valor punto flotante válido".
std::string notAFloatMessage(std::string_view cp1252Text);

}  // namespace qv::sigad
