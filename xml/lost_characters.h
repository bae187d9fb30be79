// Which characters of the input an export writes as "?" because Windows-1252 lacks them, and
// where each stands in the input.
#pragma once
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/cp1252.h"
#include "xml/document.h"

namespace qv::xml {

struct LostCharacter {
    char32_t unit;          // the character, or a malformed byte's unit (see utf8ToChars)
    Node element;           // the element whose text or attribute holds it
    std::string attribute;  // the attribute (UTF-8), empty for the element's own text
};

// While it lives, every conversion to Windows-1252 on this thread that loses a character is put
// down to the text last read through a Node: the conversions of an export follow the read of
// the value they convert. When that text does not hold the character (a builder read two
// attributes, then converted both), the element's other attributes and its text are searched.
// Each character is named once for each element and attribute. Not to be nested.
class LostCharacterWatch final : public LostCharacterSink {
public:
    LostCharacterWatch();
    ~LostCharacterWatch();
    LostCharacterWatch(const LostCharacterWatch&) = delete;
    LostCharacterWatch& operator=(const LostCharacterWatch&) = delete;

    void lost(char32_t unit) override;
    // Drops what was found in the element and inside it: an element passed over writes none
    // of its texts.
    void forget(const Node& element);
    // In the order first found.
    const std::vector<LostCharacter>& found() const { return found_; }

private:
    LostCharacterSink* previous_;
    std::vector<LostCharacter> found_;
    std::set<std::tuple<const void*, std::string, char32_t>> seen_;
};

}  // namespace qv::xml
