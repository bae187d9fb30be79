// Conversion between UTF-8 (what libxml2, the terminal and the windows speak) and the
// 8-bit Windows-1252 text that the converters and the exchange tables use.
#pragma once
#include <string>
#include <string_view>

namespace qv {

// UTF-8 to Windows-1252. A character that Windows-1252 lacks becomes "?"; a malformed
// UTF-8 sequence counts as one such character per byte, so no input is ever refused.
std::string utf8ToCp1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as Windows does.
std::string cp1252ToUtf8(std::string_view cp1252);

// One character in UTF-8 (a malformed byte's unit gives the byte itself).
std::string charToUtf8(char32_t unit);
// The same, appended to `out`.
void appendCharUtf8(std::string& out, char32_t unit);

// The Unicode code point of one Windows-1252 byte (the undefined five as above).
char32_t cp1252CodePoint(unsigned char byte);

// The characters of a UTF-8 text, one unit each: the text as the input holds it, on which
// the converters decide whether two names are the same. utf8ToCp1252 gives each unit one byte,
// so positions and lengths count alike in both forms. A malformed byte is a unit of its own,
// 0xDC00 plus the byte (a value that no character has), as utf8ToCp1252 makes it one "?".
std::u32string utf8ToChars(std::string_view utf8);
// The Windows-1252 text of such units: the same as utf8ToCp1252 of the UTF-8 they came from.
std::string charsToCp1252(std::u32string_view chars);
// The Windows-1252 byte of one unit, or false when the code page lacks the character.
bool cp1252ByteOf(char32_t unit, unsigned char& byte);

// Told of each character that a conversion to Windows-1252 writes as "?" because the code page
// lacks it (a malformed byte as its unit, see utf8ToChars), so that an export can say which of
// the input's characters its tables do not hold. One per thread, none unless set; a conversion
// that loses nothing never looks for it.
class LostCharacterSink {
public:
    virtual void lost(char32_t unit) = 0;

protected:
    ~LostCharacterSink() = default;
};
// Makes `sink` (null for none) the calling thread's sink; returns the one it replaces.
LostCharacterSink* setLostCharacterSink(LostCharacterSink* sink);

// Removes the characters of code 0 to 32 from both ends of an 8-bit text.
std::string trimControls(std::string_view text);
// The same as a view into `text`, for a caller that only looks at it.
std::string_view trimControlsView(std::string_view text);

}  // namespace qv
