#include "xml/lost_characters.h"

#include <libxml/tree.h>

#include "xml/document_internal.h"

namespace qv::xml {

using namespace detail;

namespace detail {
thread_local bool tWatchingReads = false;
thread_local const xmlNode* tLastRead = nullptr;
}  // namespace detail

namespace {

// Whether the text of an element or attribute holds the (UTF-8) character.
bool holds(const xmlNode* n, const std::string& character) {
    xmlChar* content = xmlNodeGetContent(const_cast<xmlNode*>(n));
    const bool found = content && std::string_view(asChars(content)).find(character) != std::string_view::npos;
    xmlFree(content);
    return found;
}

}  // namespace

LostCharacterWatch::LostCharacterWatch() : previous_(setLostCharacterSink(this)) {
    tWatchingReads = true;
    tLastRead = nullptr;
}

LostCharacterWatch::~LostCharacterWatch() {
    setLostCharacterSink(previous_);
    tWatchingReads = false;
    tLastRead = nullptr;
}

void LostCharacterWatch::lost(char32_t unit) {
    const xmlNode* read = tLastRead;
    if (!read) {
        // Not from the input's text: nothing to name in it.
        return;
    }
    const xmlNode* element = read->type == XML_ATTRIBUTE_NODE ? read->parent : read;
    const xmlNode* holder = read;
    // A malformed byte's unit cannot be searched for; libxml2's tree holds none.
    if (unit < 0xDC00 || unit > 0xDCFF) {
        const std::string character = charToUtf8(unit);
        if (!holds(read, character) && isElement(element)) {
            holder = element;
            for (xmlAttrPtr a = element->properties; a; a = a->next) {
                if (holds(reinterpret_cast<const xmlNode*>(a), character)) {
                    holder = reinterpret_cast<const xmlNode*>(a);
                    break;
                }
            }
        }
    }
    std::string attribute;
    if (holder->type == XML_ATTRIBUTE_NODE && holder->name) attribute = asChars(holder->name);
    if (!seen_.emplace(element, attribute, unit).second) return;
    found_.push_back({unit, Node(const_cast<xmlNode*>(element)), std::move(attribute)});
}

void LostCharacterWatch::forget(const Node& element) {
    const xmlNode* gone = element.node_;
    if (!gone) return;
    auto within = [gone](const xmlNode* n) {
        for (; n; n = n->parent)
            if (n == gone) return true;
        return false;
    };
    std::erase_if(found_, [&](const LostCharacter& l) { return within(l.element.node_); });
    // What is seen stays seen: the element is not read again.
}

}  // namespace qv::xml
