/*
 * Checks the text helpers with tables of inputs and expected results: trimming, cutting from
 * either end, and picking the character after each blank. They work on single bytes and treat only
 * code 32 as a blank, which matters for Windows-1252 text. Each loop names its input on failure,
 * so a broken row can be found.
 */
#include "sigad/clipper.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::sigad {
namespace {

using namespace Clipper;

struct TrimCase {
    std::string in, rtrim, ltrim, alltrim;
};

TEST(ClipperTrim, RemovesOnlyCode32Blanks) {
    const TrimCase cases[] = {
        {"", "", "", ""},
        {"   ", "", "", ""},
        {"abc", "abc", "abc", "abc"},
        {"  a b  ", "  a b", "a b  ", "a b"},
        {" Aula  de  Musica ", " Aula  de  Musica", "Aula  de  Musica ", "Aula  de  Musica"},
        // Tabs, line breaks and non-breaking spaces (0xA0) are not blanks.
        {"\tabc\t", "\tabc\t", "\tabc\t", "\tabc\t"},
        {" \nabc\r ", " \nabc\r", "\nabc\r ", "\nabc\r"},
        {"\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0", "\xA0x\xA0"},
        {" \xC1lvarez ", " \xC1lvarez", "\xC1lvarez ", "\xC1lvarez"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("input '" + c.in + "'");
        EXPECT_EQ(RTrim(c.in), c.rtrim);
        EXPECT_EQ(LTrim(c.in), c.ltrim);
        EXPECT_EQ(AllTrim(c.in), c.alltrim);
    }
}

struct CutCase {
    std::string in;
    long long n;
    std::string left, right;
};

// A count beyond the length gives the whole text, and zero or a negative count gives an empty one,
// so callers need not check the length first.
TEST(ClipperCut, NeverPadsNorReturnsMoreThanTheText) {
    const CutCase cases[] = {
        {"abc", 0, "", ""},   {"abc", 1, "a", "c"},     {"abc", 2, "ab", "bc"},
        {"abc", 3, "abc", "abc"}, {"abc", 5, "abc", "abc"}, {"", 0, "", ""},
        {"", 1, "", ""},      {"1 ESO A", 1, "1", "A"}, {"abc", -1, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("'" + c.in + "', " + std::to_string(c.n));
        EXPECT_EQ(Left(c.in, c.n), c.left);
        EXPECT_EQ(Right(c.in, c.n), c.right);
    }
}

// The first character of the text is not included unless a blank comes before it: "Aula de Musica"
// gives dM, without the A. In "a  b" the first blank yields the second blank and that one yields
// b.
TEST(ClipperAfterBlanks, TakesTheCharacterAfterEachBlank) {
    const std::pair<std::string, std::string> cases[] = {
        {"ab cd ef", "ce"},
        {"Aula de Musica", "dM"},
        {"a  b", " b"},   // the character after a blank may itself be a blank
        {"ab ", ""},      // a blank at the end contributes nothing
        {" ab", "a"},
        {"Biblioteca", ""},
        {"", ""},
        {"a\tb c", "c"},  // a tab is not a blank
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(AfterBlanks(in), out) << "input '" << in << "'";
}

}  // namespace
}  // namespace qv::sigad
