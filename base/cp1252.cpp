#include "base/cp1252.h"

#include <cstdint>

namespace qv {

namespace {

// Code points of the bytes 0x80..0x9F. The five bytes that Windows-1252 leaves undefined
// carry the C1 control of the same value, which is what Windows itself does and what keeps
// every byte round-trippable.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98..9F
};

// Writes the UTF-8 bytes of one code point at `p` (four at most) and returns past them.
char* putUtf8(char* p, char32_t cp) {
    if (cp < 0x80) {
        *p++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xF0 | (cp >> 18));
        *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

void appendUtf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, static_cast<std::size_t>(putUtf8(bytes, cp) - bytes));
}

// The Windows-1252 byte of a code point, or false when the code page lacks it.
bool byteOf(char32_t cp, unsigned char& byte) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        byte = static_cast<unsigned char>(cp);
        return true;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == cp) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

thread_local LostCharacterSink* tLostCharacters = nullptr;

// A "?" written in place of a unit the code page lacks.
char lostUnit(char32_t unit) {
    if (tLostCharacters) tLostCharacters->lost(unit);
    return '?';
}

// The Windows-1252 byte of a code point, or '?' when the code page lacks it.
char toCp1252(char32_t cp) {
    unsigned char byte = 0;
    return byteOf(cp, byte) ? static_cast<char>(byte) : lostUnit(cp);
}

// The unit of a byte that is no part of a well-formed sequence.
constexpr char32_t kMalformedByte = 0xDC00;

// Decodes one well-formed UTF-8 sequence at the start of `s`. Returns its length, or 0 when
// the bytes there do not form one (bad lead byte, missing or bad continuation, overlong form,
// surrogate, or beyond U+10FFFF).
std::size_t decodeUtf8(std::string_view s, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    std::size_t len;
    char32_t min;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2; min = 0x80; cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3; min = 0x800; cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4; min = 0x10000; cp = b0 & 0x07;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Whether every byte is ASCII, the same text in both encodings.
bool allAscii(std::string_view s) {
    unsigned char any = 0;
    for (char c : s) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

}  // namespace

std::string charToUtf8(char32_t unit) {
    std::string out;
    appendCharUtf8(out, unit);
    return out;
}

void appendCharUtf8(std::string& out, char32_t unit) {
    if (unit >= kMalformedByte + 0x80 && unit <= kMalformedByte + 0xFF) out.push_back(static_cast<char>(unit - kMalformedByte));
    else appendUtf8(out, unit);
}

LostCharacterSink* setLostCharacterSink(LostCharacterSink* sink) {
    LostCharacterSink* previous = tLostCharacters;
    tLostCharacters = sink;
    return previous;
}

char32_t cp1252CodePoint(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

std::string utf8ToCp1252(std::string_view utf8) {
    if (allAscii(utf8)) return std::string(utf8);
    // Every unit gives one byte from one or more: the text never grows. Written in place, not
    // appended byte by byte, since the input's names are converted by the thousand.
    std::string out(utf8.size(), '\0');
    char* p = out.data();
    while (!utf8.empty()) {
        const auto b = static_cast<unsigned char>(utf8.front());
        if (b < 0x80) {
            *p++ = static_cast<char>(b);
            utf8.remove_prefix(1);
            continue;
        }
        char32_t cp = 0;
        const std::size_t len = decodeUtf8(utf8, cp);
        if (len == 0) {
            *p++ = lostUnit(kMalformedByte + b);
            utf8.remove_prefix(1);
        } else {
            *p++ = toCp1252(cp);
            utf8.remove_prefix(len);
        }
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::u32string utf8ToChars(std::string_view utf8) {
    std::u32string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const auto b = static_cast<unsigned char>(utf8.front());
        char32_t cp = b;
        std::size_t len = b < 0x80 ? 1 : decodeUtf8(utf8, cp);
        if (len == 0) {
            cp = kMalformedByte + b;
            len = 1;
        }
        out.push_back(cp);
        utf8.remove_prefix(len);
    }
    return out;
}

// A malformed byte's unit is no character of the table, so it has no byte either.
bool cp1252ByteOf(char32_t unit, unsigned char& byte) { return byteOf(unit, byte); }

std::string charsToCp1252(std::u32string_view chars) {
    std::string out;
    out.reserve(chars.size());
    for (char32_t c : chars) {
        unsigned char byte = 0;
        out.push_back(cp1252ByteOf(c, byte) ? static_cast<char>(byte) : lostUnit(c));
    }
    return out;
}

std::string cp1252ToUtf8(std::string_view cp1252) {
    if (allAscii(cp1252)) return std::string(cp1252);
    // At most three bytes a character (the euro sign and its neighbours in 0x80..0x9F), written
    // in place into a text of that size and cut to what was written: the report converts its
    // names by the thousand.
    std::string out(3 * cp1252.size(), '\0');
    char* p = out.data();
    for (char c : cp1252) {
        const auto b = static_cast<unsigned char>(c);
        p = putUtf8(p, b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : b);
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
    return out;
}

std::string_view trimControlsView(std::string_view text) {
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isControl(text.back())) text.remove_suffix(1);
    return text;
}

std::string trimControls(std::string_view text) { return std::string(trimControlsView(text)); }

}  // namespace qv
