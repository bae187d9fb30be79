// A byte order mark that the encoding declaration contradicts.
//
// An editor that saves a file in UTF-8 or UTF-16 with a mark at its start leaves the
// declaration as it found it: a Gestión Aula file saved as "UTF-8" in Notepad still says
// encoding="ISO-8859-1". libxml2 switches to the declared encoding after the mark, and so
// reads every accented letter of such a file as two wrong ones without a word (UTF-8), or
// stops at a character it cannot place (UTF-16). Which of the two the file's author meant
// cannot be known from the file: it is refused, saying what to change.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv::xml::detail {

// Enough of a file's start to hold its mark and its whole declaration in UTF-16.
constexpr std::size_t kMarkedHeadSize = 512;

// For the first bytes of a file (up to kMarkedHeadSize, fewer for a shorter file): when it
// begins with a byte order mark and declares an encoding the mark rules out, the Spanish phrase
// that says so, to follow "no es válido: " (UTF-8, no final full stop). A declaration that
// names the mark's own form, or UTF-8 after a UTF-16 mark (which libxml2 reads by the mark), is
// no contradiction; neither is a file without a mark or without a declared encoding.
std::optional<std::string> markContradiction(std::string_view head);

}  // namespace qv::xml::detail
