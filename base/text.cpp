/*
 * Builds the texts that messages show and compares names, working byte by byte. Case changes touch
 * only ASCII letters, so multibyte characters pass through unchanged.
 */
#include "base/text.h"

namespace qv::base {

namespace {

char upperOf(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::string upperAscii(std::string text) {
    for (char& c : text) c = upperOf(c);
    return text;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (upperOf(a[i]) != upperOf(b[i])) return false;
    return true;
}

// Cuts only at the start of a character, so no UTF-8 sequence is split: "piñas" with maxChars 3
// gives "piñ…", and "piñ" comes back whole.
std::string shortened(std::string_view utf8, std::size_t maxChars) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // A character starts at every byte that does not continue one.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && chars++ == maxChars)
            return std::string(utf8.substr(0, i)) + "…";
    }
    return std::string(utf8);
}

std::string listed(const std::vector<std::string>& parts) {
    std::string text;
    // The first part takes no separator even when it is also the last.
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " y " : ", ") + parts[i];
    return text;
}

std::string quoted(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() + 4);
    out += "«";
    out += utf8;
    out += "»";
    return out;
}

}  // namespace qv::base
