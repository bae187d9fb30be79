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

// The 8-bit encoding (ISO-8859-1, windows-1252 and their kin) that a file without a byte order
// mark declares at its start `head`, or nothing. An editor that saves such a file in UTF-8
// without a mark, leaving the declaration as it was, makes it read with every accented letter
// as two others, without a word; Utf8Watch tells such a file.
std::optional<std::string> eightBitDeclared(std::string_view head);

// Watches the bytes of a file that declares an 8-bit encoding for the sign that it is written
// in UTF-8 after all: bytes beyond ASCII that all make whole UTF-8 sequences. In a Spanish text
// in ISO-8859-1 or windows-1252 an accented letter is a byte that what follows never completes
// as UTF-8 ("ó" then "n"), so for such a file the watch ends at its first accented letter.
class Utf8Watch {
public:
    void start() { state_ = State::Watching; }
    bool watching() const { return state_ == State::Watching; }
    // The file's next bytes, in order.
    void feed(const char* data, std::size_t size);
    // Once the whole file is fed: whether it reads as UTF-8, with at least one letter or sign
    // that a Spanish text holds: an 8-bit text makes whole sequences only by chance, of an
    // upper-case accented letter before a sign ("Ó»"), which are Cyrillic or the like as UTF-8.
    bool looksUtf8() const { return state_ == State::Watching && likely_ > 0 && pending_ == 0; }

private:
    enum class State { Off, Watching, NotUtf8 };
    State state_ = State::Off;
    unsigned pending_ = 0;      // continuation bytes still owed by the last lead byte
    std::size_t likely_ = 0;    // sequences begun of Latin-1's letters and signs (U+0080..U+00FF)
                                // or of punctuation and currency (U+2000..U+2FFF)
};

// The phrase for a file that declares the 8-bit encoding `declared` and is written in UTF-8, to
// follow "no es válido: ".
std::string utf8UnderEightBit(const std::string& declared);

// The same for a file held whole in `content`, whose start is `head`: the phrase, or nothing.
std::optional<std::string> utf8UnderEightBitIn(std::string_view content, std::string_view head);

}  // namespace qv::xml::detail
