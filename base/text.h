// Text helpers every layer needs once.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::base {

// ASCII letters to upper case; other bytes (Windows-1252 accented letters included) stay: the
// names compared this way (tables, fields, files, INI sections) are ASCII.
std::string upperAscii(std::string text);
// Whether two texts are equal when ASCII letters are compared without regard to case.
bool equalNoCase(std::string_view a, std::string_view b);

// A name or a path inside a message: «name». UTF-8 in and out.
std::string quoted(std::string_view utf8);

// A value from the input as a message shows it: its first `maxChars` characters and "…" when
// it is longer, so that a value of megabytes does not make a message of megabytes. UTF-8.
inline constexpr std::size_t kShownChars = 80;
std::string shortened(std::string_view utf8, std::size_t maxChars = kShownChars);

// Parts of a message one after the other as Spanish lists them: "a, b y c".
std::string listed(const std::vector<std::string>& parts);

}  // namespace qv::base
