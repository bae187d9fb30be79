#include "base/cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The 27 characters that Windows-1252 places in 0x80..0x9F, as the code page defines them.
struct HighByte {
    unsigned char byte;
    const char* utf8;
};
constexpr HighByte kHighBytes[] = {
    {0x80, "\xE2\x82\xAC"},  // €
    {0x82, "\xE2\x80\x9A"},  // ‚
    {0x83, "\xC6\x92"},      // ƒ
    {0x84, "\xE2\x80\x9E"},  // „
    {0x85, "\xE2\x80\xA6"},  // …
    {0x86, "\xE2\x80\xA0"},  // †
    {0x87, "\xE2\x80\xA1"},  // ‡
    {0x88, "\xCB\x86"},      // ˆ
    {0x89, "\xE2\x80\xB0"},  // ‰
    {0x8A, "\xC5\xA0"},      // Š
    {0x8B, "\xE2\x80\xB9"},  // ‹
    {0x8C, "\xC5\x92"},      // Œ
    {0x8E, "\xC5\xBD"},      // Ž
    {0x91, "\xE2\x80\x98"},  // ‘
    {0x92, "\xE2\x80\x99"},  // ’
    {0x93, "\xE2\x80\x9C"},  // “
    {0x94, "\xE2\x80\x9D"},  // ”
    {0x95, "\xE2\x80\xA2"},  // •
    {0x96, "\xE2\x80\x93"},  // –
    {0x97, "\xE2\x80\x94"},  // —
    {0x98, "\xCB\x9C"},      // ˜
    {0x99, "\xE2\x84\xA2"},  // ™
    {0x9A, "\xC5\xA1"},      // š
    {0x9B, "\xE2\x80\xBA"},  // ›
    {0x9C, "\xC5\x93"},      // œ
    {0x9E, "\xC5\xBE"},      // ž
    {0x9F, "\xC5\xB8"},      // Ÿ
    // Undefined in the code page: the C1 control of the same value, as Windows maps them.
    {0x81, "\xC2\x81"},
    {0x8D, "\xC2\x8D"},
    {0x8F, "\xC2\x8F"},
    {0x90, "\xC2\x90"},
    {0x9D, "\xC2\x9D"},
};

TEST(Cp1252, HighBytesMapBothWays) {
    for (const auto& c : kHighBytes) {
        const std::string byte(1, static_cast<char>(c.byte));
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << int(c.byte));
        EXPECT_EQ(qv::cp1252ToUtf8(byte), c.utf8);
        EXPECT_EQ(qv::utf8ToCp1252(c.utf8), byte);
    }
}

TEST(Cp1252, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    const std::string utf8 = qv::cp1252ToUtf8(all);
    EXPECT_EQ(qv::utf8ToCp1252(utf8), all);
    // Latin-1 half: two-byte UTF-8 of the same code point.
    EXPECT_EQ(qv::cp1252ToUtf8("Espa\xF1" "a \xC1\xFF"), "Espa\xC3\xB1" "a \xC3\x81\xC3\xBF");
}

struct Utf8Case {
    const char* what;
    std::string utf8;
    std::string cp1252;
};

TEST(Cp1252, Utf8ToCp1252ReplacesWhatItCannotHold) {
    const Utf8Case cases[] = {
        {"plain ASCII", "Aula 3", "Aula 3"},
        {"Latin-1 letters", "\xC3\xB1\xC3\xA1\xC3\x9C", "\xF1\xE1\xDC"},
        {"CJK character", "a\xE4\xB8\xAD" "b", "a?b"},
        {"character outside the basic plane", "x\xF0\x9D\x84\x9Ey", "x?y"},
        {"C1 control U+0080 that the code page lacks", "\xC2\x80", "?"},
        {"lone continuation byte", "a\x80" "b", "a?b"},
        {"truncated three-byte sequence", "\xE2\x82" "A", "??A"},
        {"sequence cut by the end", "ab\xE2\x82", "ab??"},
        {"overlong form of '/'", "\xC0\xAF", "??"},
        {"UTF-16 surrogate", "\xED\xA0\x80", "???"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "????"},
        {"invalid lead byte", "\xFF" "z", "?z"},
        {"embedded NUL kept", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::utf8ToCp1252(c.utf8), c.cp1252) << c.what;
        // The characters, one unit each, give the same bytes: a position or a length counts
        // alike in the text the tables receive and in the input's own.
        const std::u32string chars = qv::utf8ToChars(c.utf8);
        EXPECT_EQ(chars.size(), c.cp1252.size()) << c.what;
        EXPECT_EQ(qv::charsToCp1252(chars), c.cp1252) << c.what;
    }
}

// Names that Windows-1252 writes alike stay apart in their own characters.
TEST(Cp1252, CharactersKeepApartWhatTheCodePageMerges) {
    const struct {
        std::string a, b;
    } cases[] = {
        {"\xE7\x8E\x8B", "\xE6\x9D\x8E"},                    // 王 / 李
        {"\xC5\x81ucja", "\xC5\x9Aucja"},                    // Łucja / Śucja
        {"Ana\xF0\x9F\x98\x80", "Ana\xF0\x9F\x98\x8E"},      // Ana😀 / Ana😎
        {"?", "\xE7\x8E\x8B"},                               // a question mark / 王
        {"a\x80" "b", "a\x81" "b"},                          // two malformed bytes
        {"a\x80" "b", "a?b"},                                // a malformed byte / a question mark
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::utf8ToCp1252(c.a), qv::utf8ToCp1252(c.b)) << c.a << " / " << c.b;
        EXPECT_NE(qv::utf8ToChars(c.a), qv::utf8ToChars(c.b)) << c.a << " / " << c.b;
    }
    EXPECT_EQ(qv::utf8ToChars("\xC3\xB1" "a\xE7\x8E\x8B"), (std::u32string{U'\u00F1', U'a', U'\u738B'}));
}

TEST(Cp1252, ByteOfACharacter) {
    unsigned char byte = 0;
    EXPECT_TRUE(qv::cp1252ByteOf(U'\u20AC', byte));  // €
    EXPECT_EQ(byte, 0x80);
    EXPECT_TRUE(qv::cp1252ByteOf(U'\u00C1', byte));  // Á
    EXPECT_EQ(byte, 0xC1);
    EXPECT_TRUE(qv::cp1252ByteOf(U'\u008D', byte));  // undefined in the code page: its C1 control
    EXPECT_EQ(byte, 0x8D);
    for (char32_t lacking : {U'\u0141', U'\u738B', U'\U0001F600', U'\u0080', qv::utf8ToChars("\x80")[0]})
        EXPECT_FALSE(qv::cp1252ByteOf(lacking, byte)) << static_cast<unsigned long>(lacking);
}

TEST(Cp1252, TrimControlsRemovesCodesUpTo32AtBothEnds) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"  Lengua  ", "Lengua"},
        {"\t\r\nMatem\xE1ticas\x01\x1F ", "Matem\xE1ticas"},
        {std::string("\0\0x y\0", 6), "x y"},
        {"a \t b", "a \t b"},              // inside stays
        {"\xA0" "x\xA0", "\xA0" "x\xA0"},  // a high byte is not a control
        {"\x7F" "x", "\x7F" "x"},
        {" \t\r\n ", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::trimControls(c.in), c.out);
    }
}

}  // namespace
