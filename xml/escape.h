// Markup written as bytes of our own where libxml2's serialiser would be a plain function of
// the text: the same escaping, character references and encoding, byte for byte. Shared by the
// streamed content of a save (Windows-1252 text from the converters) and the copy of a root's
// content (UTF-8 text from libxml2's nodes); for use inside xml/ only.
//
// The bytes written so, and why they are libxml2's:
//  1. Attribute values as xmlAttrSerializeTxtContent writes them: line ends, tabs, quotes and
//     markup escaped ("&#10;", "&#13;", "&#9;", "&quot;", "&lt;", "&gt;", "&amp;").
//  2. Text as xmlEscapeContent writes it where an encoding is named (markup and "&#13;"), and
//     as xmlEscapeEntities writes it where none is ("&#xD;", everything beyond ASCII as a
//     reference). Comments are not escaped at all.
//  3. A character beyond ASCII: without a named encoding, "&#xHEX;" in text and attributes
//     (libxml2 writes UTF-8 then, and takes nothing beyond ASCII for granted), but as it is in a
//     comment; in UTF-8 as it is; in ISO-8859-1 and Windows-1252 its byte where the code page
//     has one, else "&#DECIMAL;", which is what libxml2 writes for a character its encoder
//     refuses. Our own Windows-1252 encoder (cp1252_encoding.cpp) decides which it has, through
//     the same tables as cp1252ByteOf.
//  4. Any other encoding (`Output::Encoder`) is not written here: the caller either passes its
//     UTF-8 through libxml2's encoder or leaves the node to libxml2.
//  5. A control character other than tab and line ends, and a character that has to be
//     decoded but is not well-formed UTF-8 or no XML character (U+FFFE, U+FFFF), are refused
//     (the functions return null): libxml2 reports or drops those its own way, so the node is
//     left to it. Where UTF-8 is written as it is, libxml2 copies it unread, and so do we.
#pragma once
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "base/cp1252.h"

namespace qv::xml::detail {

// What a byte asks of the writer.
enum : unsigned char {
    kEscapedInAttribute = 1,  // \n \r \t " < > &
    kEscapedInText = 2,       // < > & \r
    kBeyondAscii = 4,
    kControl = 8,             // below 0x20 but tab and line ends: libxml2 treats them its own way
    kNameStart = 16,          // A-Z a-z _
    kNameChar = 32,           // and 0-9 - .
};

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = kControl;
    t['\t'] = kEscapedInAttribute;
    t['\n'] = kEscapedInAttribute;
    t['\r'] = kEscapedInAttribute | kEscapedInText;
    t['"'] = kEscapedInAttribute;
    for (unsigned char c : {'<', '>', '&'}) t[c] = kEscapedInAttribute | kEscapedInText;
    for (int c = 0x80; c < 0x100; ++c) t[c] = kBeyondAscii;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kNameStart | kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kNameStart | kNameChar;
    t['_'] = kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) t[c] = kNameChar;
    t['-'] = kNameChar;
    t['.'] = kNameChar;
    return t;
}

inline constexpr std::array<unsigned char, 256> kByteClass = makeByteClasses();

inline unsigned char classesOf(std::string_view s) {
    unsigned char any = 0;
    for (char c : s) any |= kByteClass[static_cast<unsigned char>(c)];
    return any;
}

// A name that needs no checking by libxml2: a letter or "_", then letters, digits, "_-.".
inline bool simpleName(std::string_view name) {
    if (name.empty() || !(kByteClass[static_cast<unsigned char>(name[0])] & kNameStart)) return false;
    for (char c : name)
        if (!(kByteClass[static_cast<unsigned char>(c)] & kNameChar)) return false;
    return true;
}

// How bytes are made for the encoding a document is saved in.
enum class Output {
    CharRefs,  // no encoding named: UTF-8 with everything beyond ASCII as "&#xHEX;"
    Utf8,      // UTF-8 as it is
    Latin1,    // ISO-8859-1: what it lacks as "&#DECIMAL;", as libxml2's encoder writes it
    Cp1252,    // Windows-1252 through our own encoder: the same, with its own bytes
    Encoder,   // anything else: UTF-8 for libxml2's encoder
};

// Null for no encoding named. A name is taken only where libxml2 is known to find the encoder
// this file writes like (the names our Windows-1252 encoder registers, libxml2's own
// ISO-8859-1); any other spelling is left to libxml2. Our encoder is in place wherever a
// Document was made (registerEncodings).
inline Output outputFor(const char* encoding) {
    if (!encoding) return Output::CharRefs;
    std::string e;
    for (const char* c = encoding; *c; ++c) e.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
    if (e == "UTF-8" || e == "UTF8") return Output::Utf8;
    if (e == "ISO-8859-1") return Output::Latin1;
    if (e == "WINDOWS-1252" || e == "CP1252" || e == "WINDOWS1252" || e == "MS-ANSI") return Output::Cp1252;
    return Output::Encoder;
}

inline char* putNumber(char* p, char32_t cp, unsigned base) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[cp % base];
        cp /= base;
    } while (cp != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

inline char* put(char* p, std::string_view s) {
    // Names and values are short: copies of a fixed size, which compile to plain moves,
    // rather than a call to memcpy for a few bytes.
    const std::size_t n = s.size();
    if (n >= 8 && n <= 16) {
        std::memcpy(p, s.data(), 8);
        std::memcpy(p + n - 8, s.data() + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(p, s.data(), 4);
        std::memcpy(p + n - 4, s.data() + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) p[i] = s[i];
    } else {
        std::memcpy(p, s.data(), n);
    }
    return p + n;
}

inline char* putUtf8Of(char* p, char32_t cp) {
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

// A character beyond ASCII, escaped or not (at most 10 bytes). For Output::Encoder, UTF-8.
inline char* putCharacter(char* p, char32_t cp, Output output, bool escaped) {
    if (output == Output::CharRefs && escaped) {
        p = put(p, "&#x");
        p = putNumber(p, cp, 16);
        *p++ = ';';
        return p;
    }
    unsigned char byte = 0;
    if ((output == Output::Latin1 && cp < 0x100) || (output == Output::Cp1252 && cp1252ByteOf(cp, byte))) {
        *p++ = static_cast<char>(output == Output::Latin1 ? cp : byte);
        return p;
    }
    if (output == Output::Latin1 || output == Output::Cp1252) {
        p = put(p, "&#");
        p = putNumber(p, cp, 10);
        *p++ = ';';
        return p;
    }
    return putUtf8Of(p, cp);
}

// A byte beyond ASCII of a Windows-1252 text (at most 8 bytes).
inline char* putHigh(char* p, unsigned char byte, Output output) {
    // Every byte of the code page, the five it leaves undefined too, comes back from our
    // encoder as itself.
    if (output == Output::Cp1252) {
        *p++ = static_cast<char>(byte);
        return p;
    }
    return putCharacter(p, cp1252CodePoint(byte), output, true);
}

// The most bytes that one byte of a value can become ("&quot;"; a character of two to four
// bytes becomes at most ten).
constexpr std::size_t kMostPerByte = 8;

// The escape of an ASCII byte that asks for one, in an attribute or in text; null where it
// needs none.
inline const char* asciiEscape(char c, bool attribute, Output output) {
    switch (c) {
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '&': return "&amp;";
        case '\r': return attribute || output != Output::CharRefs ? "&#13;" : "&#xD;";
        case '\n': return attribute ? "&#10;" : nullptr;
        case '\t': return attribute ? "&#9;" : nullptr;
        case '"': return attribute ? "&quot;" : nullptr;
        default: return nullptr;
    }
}

// An escape is a few bytes: copied one by one.
inline char* putEscape(char* p, const char* escape) {
    while (*escape) *p++ = *escape++;
    return p;
}

// A Windows-1252 value as libxml2 writes it in an attribute (xmlAttrSerializeTxtContent) or in
// text: with an encoding, text escapes only markup and carriage returns (xmlEscapeContent);
// without one, carriage returns and everything beyond ASCII become character references
// (xmlEscapeEntities).
inline char* putEscaped(char* p, std::string_view cp1252, unsigned char classes, bool attribute, Output output) {
    const unsigned char escaped = attribute ? kEscapedInAttribute : kEscapedInText;
    if (!(classes & (escaped | kBeyondAscii))) return put(p, cp1252);
    for (char c : cp1252) {
        if (static_cast<unsigned char>(c) >= 0x80) p = putHigh(p, static_cast<unsigned char>(c), output);
        else if (const char* escape = asciiEscape(c, attribute, output)) p = putEscape(p, escape);
        else *p++ = c;
    }
    return p;
}

inline char* putAttributeValue(char* p, std::string_view cp1252, unsigned char classes, Output output) {
    return putEscaped(p, cp1252, classes, true, output);
}

inline char* putText(char* p, std::string_view cp1252, unsigned char classes, Output output) {
    return putEscaped(p, cp1252, classes, false, output);
}

// Where UTF-8 from libxml2's nodes is written.
enum class Place { Text, Attribute, Comment };

// Decodes the sequence of two to four bytes at `s` (before `end`) into `cp`; its length, or 0
// where it is not well formed or no XML character (libxml2's own text never is such; anything
// else is left to it).
inline std::size_t decodeSequence(const unsigned char* s, const unsigned char* end, char32_t& cp) {
    const unsigned char lead = *s;
    std::size_t len;
    char32_t least;
    if (lead >= 0xC2 && lead < 0xE0) {
        len = 2;
        cp = lead & 0x1F;
        least = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        len = 3;
        cp = lead & 0x0F;
        least = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        len = 4;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - s) < len) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000) || cp == 0xFFFE || cp == 0xFFFF) return 0;
    return len;
}

// UTF-8 text of libxml2's (`n` bytes) written as libxml2 writes it in `place`; at most
// kMostPerByte bytes for each. Null where something in it is refused (see above).
inline char* putUtf8(char* p, const unsigned char* s, std::size_t n, Place place, Output output) {
    const unsigned char* const end = s + n;
    const unsigned char escaped = place == Place::Attribute ? kEscapedInAttribute
                                  : place == Place::Text    ? kEscapedInText
                                                            : 0;
    // Bytes beyond ASCII go as they are where the output is UTF-8 with nothing to escape.
    const bool utf8AsItIs = output == Output::Utf8 || (output == Output::CharRefs && place == Place::Comment);
    const unsigned char special = escaped | kControl | (utf8AsItIs ? 0 : kBeyondAscii);
    while (s < end) {
        const unsigned char c = *s;
        const unsigned char k = kByteClass[c];
        if (!(k & special)) {
            *p++ = static_cast<char>(c);
            ++s;
        } else if (k & kControl) {
            return nullptr;
        } else if (k & kBeyondAscii) {
            char32_t cp = 0;
            const std::size_t len = decodeSequence(s, end, cp);
            if (len == 0) return nullptr;
            p = putCharacter(p, cp, output, place != Place::Comment);
            s += len;
        } else {
            p = putEscape(p, asciiEscape(static_cast<char>(c), place == Place::Attribute, output));
            ++s;
        }
    }
    return p;
}

}  // namespace qv::xml::detail
