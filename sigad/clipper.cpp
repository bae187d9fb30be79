/*
 * Trims, cuts and filters 8-bit text, comparing with a single blank character; the routines narrow
 * their own view and copy only what they return, so the caller's text is never touched.
 */
#include "sigad/clipper.h"

namespace qv::sigad::Clipper {

namespace {
constexpr char kBlank = ' ';
}

std::string RTrim(std::string_view text) {
    while (!text.empty() && text.back() == kBlank) text.remove_suffix(1);
    return std::string(text);
}

std::string LTrim(std::string_view text) {
    while (!text.empty() && text.front() == kBlank) text.remove_prefix(1);
    return std::string(text);
}

std::string AllTrim(std::string_view text) {
    while (!text.empty() && text.back() == kBlank) text.remove_suffix(1);
    while (!text.empty() && text.front() == kBlank) text.remove_prefix(1);
    return std::string(text);
}

std::string Left(std::string_view text, long long n) {
    if (n < 0) return {};
    if (static_cast<unsigned long long>(n) < text.size()) return std::string(text.substr(0, n));
    return std::string(text);
}

std::string Right(std::string_view text, long long n) {
    if (n < 0) return {};
    // A negative n has already left, so the cast is exact, and comparing before subtracting keeps
    // size() - n from wrapping when n exceeds the length.
    if (static_cast<unsigned long long>(n) < text.size())
        return std::string(text.substr(text.size() - n));
    return std::string(text);
}

std::string AfterBlanks(std::string_view text) {
    std::string result;
    // Written as i + 1 < size() because size() - 1 would wrap on an empty text. Two blanks in a
    // row yield a blank: "a  b" gives " b".
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == kBlank) result += text[i + 1];
    return result;
}

}  // namespace qv::sigad::Clipper
