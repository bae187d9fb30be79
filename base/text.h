// Text helpers every layer needs once.
#pragma once
#include <string>
#include <string_view>

namespace qv::base {

// ASCII letters to upper case; other bytes (Windows-1252 accented letters included) stay: the
// names compared this way (tables, fields, files, INI sections) are ASCII.
std::string upperAscii(std::string text);
// Whether two texts are equal when ASCII letters are compared without regard to case.
bool equalNoCase(std::string_view a, std::string_view b);

// A name or a path inside a message: «name». UTF-8 in and out.
std::string quoted(std::string_view utf8);

}  // namespace qv::base
