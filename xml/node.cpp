#include "xml/document.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>

#include "base/cp1252.h"
#include "base/text.h"
#include "base/error.h"
#include "xml/document_internal.h"

namespace qv::xml {

using namespace detail;

namespace {

// Takes ownership of a string that libxml2 allocated and hands it back as Windows-1252.
std::string takeXmlString(xmlChar* s) {
    if (!s) return {};
    std::string out = utf8ToCp1252(asChars(s));
    xmlFree(s);
    return out;
}

// Takes ownership of a string that libxml2 allocated and hands it back as it is, UTF-8.
std::string takeXmlStringUtf8(xmlChar* s) {
    if (!s) return {};
    std::string out = asChars(s);
    xmlFree(s);
    return out;
}

// The text of a node and its descendants, as xmlNodeGetContent gives it, Windows-1252 or
// UTF-8. Most elements and attributes hold one text node or none: their text is read in
// place, without the copy that xmlNodeGetContent makes.
std::optional<std::string_view> contentInPlace(const xmlNode* n) {
    noteRead(n);
    if (n->type == XML_ELEMENT_NODE || n->type == XML_ATTRIBUTE_NODE) {
        const xmlNode* c = n->children;
        if (!c) return std::string_view();
        if (!c->next && (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
            return std::string_view(asChars(c->content));
    }
    return std::nullopt;
}

std::string contentOf(const xmlNode* n, bool utf8 = false) {
    if (const std::optional<std::string_view> inPlace = contentInPlace(n))
        return utf8 ? std::string(*inPlace) : utf8ToCp1252(*inPlace);
    xmlChar* content = xmlNodeGetContent(const_cast<xmlNode*>(n));
    return utf8 ? takeXmlStringUtf8(content) : takeXmlString(content);
}

// The qualified name (prefix:local) as it stands in the start tag.
std::string qualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string out;
    if (ns && ns->prefix) {
        out = asChars(ns->prefix);
        out.push_back(':');
    }
    if (name) out += asChars(name);
    return out;
}

// A Windows-1252 name in UTF-8. Names are nearly always ASCII, which is the same in both.
class Utf8Name {
public:
    explicit Utf8Name(std::string_view cp1252) {
        for (char c : cp1252) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                converted_ = cp1252ToUtf8(cp1252);
                view_ = converted_;
                return;
            }
        }
        view_ = cp1252;
    }
    ~Utf8Name() = default;
    // The view may point into the name's own string, which a copy or a move would leave behind.
    Utf8Name(const Utf8Name&) = delete;
    Utf8Name& operator=(const Utf8Name&) = delete;
    Utf8Name(Utf8Name&&) = delete;
    Utf8Name& operator=(Utf8Name&&) = delete;
    std::string_view view() const { return view_; }

private:
    std::string converted_;
    std::string_view view_;
};

xmlAttrPtr attributeAt(const xmlNode* n, std::size_t index) {
    if (!isElement(n)) return nullptr;
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (index-- == 0) return a;
    }
    return nullptr;
}

xmlAttrPtr attributeNamed(const xmlNode* n, std::string_view cp1252Name) {
    if (!isElement(n)) return nullptr;
    const Utf8Name wanted(cp1252Name);
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (hasQualifiedName(a->name, a->ns, wanted.view())) return a;
    }
    return nullptr;
}

std::string attributeText(xmlAttrPtr a) {
    // Entity references inside the value are expanded, as a DOM reader would.
    return contentOf(reinterpret_cast<const xmlNode*>(a));
}

}  // namespace

namespace detail {

bool validName(const std::string& utf8Name) {
    return !utf8Name.empty() && xmlValidateName(asXml(utf8Name), 0) == 0;
}

bool underDefaultNamespace(const xmlNode* parent) {
    if (!isElement(parent)) return false;
    const xmlNs* inScope = xmlSearchNs(parent->doc, const_cast<xmlNode*>(parent), nullptr);
    return inScope && inScope->href && inScope->href[0] != 0;
}

void keepOutOfDefaultNamespace(xmlNodePtr parent, xmlNodePtr child) {
    if (!isElement(child) || child->ns || !underDefaultNamespace(parent)) return;
    for (const xmlNs* d = child->nsDef; d; d = d->next)
        if (!d->prefix) return;  // it declares its own default already
    xmlNewNs(child, reinterpret_cast<const xmlChar*>(""), nullptr);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Node

std::string Node::name() const {
    if (!node_ || !node_->name) return {};
    return utf8ToCp1252(qualifiedName(node_->name, isElement(node_) ? node_->ns : nullptr));
}

long Node::line() const {
    if (!node_) return 0;
    const long line = xmlGetLineNo(node_);
    return line > 0 ? line : 0;
}

std::string Node::text() const {
    if (!node_) return {};
    return contentOf(node_);
}

std::string Node::textUtf8() const {
    if (!node_) return {};
    return contentOf(node_, true);
}

std::optional<std::string_view> Node::textUtf8InPlace() const {
    if (!node_) return std::string_view();
    return contentInPlace(node_);
}

std::optional<std::string> Node::attribute(std::string_view name) const {
    if (xmlAttrPtr a = attributeNamed(node_, name)) return attributeText(a);
    return std::nullopt;
}

std::optional<std::string> Node::attributeUtf8(std::string_view name) const {
    xmlAttrPtr a = attributeNamed(node_, name);
    if (!a) return std::nullopt;
    return contentOf(reinterpret_cast<const xmlNode*>(a), true);
}

void Node::attributesUtf8(const std::string_view* names, std::optional<std::string>* values,
                          std::size_t count) const {
    std::vector<std::optional<std::string_view>> inPlace(count);
    std::vector<std::string> spill(count);
    attributesUtf8InPlace(names, inPlace.data(), spill.data(), count);
    for (std::size_t i = 0; i < count; ++i) {
        if (inPlace[i]) values[i] = std::string(*inPlace[i]);
        else values[i].reset();
    }
}

void Node::attributesUtf8InPlace(const std::string_view* names, std::optional<std::string_view>* values,
                                 std::string* spill, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) values[i].reset();
    if (!isElement(node_)) return;
    std::size_t missing = count;
    const auto take = [&](xmlAttrPtr a, std::size_t i) {
        const auto* n = reinterpret_cast<const xmlNode*>(a);
        if (const std::optional<std::string_view> inPlace = contentInPlace(n)) {
            values[i] = *inPlace;
        } else {
            spill[i] = contentOf(n, true);
            values[i] = spill[i];
        }
        --missing;
    };
    for (xmlAttrPtr a = node_->properties; a && missing > 0; a = a->next) {
        for (std::size_t i = 0; i < count; ++i) {
            // The first attribute of a name is its value, as attributeUtf8 finds it.
            if (values[i] || !hasQualifiedName(a->name, a->ns, names[i])) continue;
            take(a, i);
            // An attribute has one name: of the names after this one, only the same name asked
            // again can be it.
            for (std::size_t j = i + 1; j < count; ++j)
                if (!values[j] && names[j] == names[i]) take(a, j);
            break;
        }
    }
}

bool Node::hasAttribute(std::string_view name) const {
    return attributeNamed(node_, name) != nullptr;
}

std::size_t Node::attributeCount() const {
    std::size_t count = 0;
    if (isElement(node_)) {
        for (xmlAttrPtr a = node_->properties; a; a = a->next) ++count;
    }
    return count;
}

std::string Node::attributeName(std::size_t index) const {
    if (xmlAttrPtr a = attributeAt(node_, index)) return utf8ToCp1252(qualifiedName(a->name, a->ns));
    return {};
}

std::optional<std::string> Node::attributeValue(std::size_t index) const {
    if (xmlAttrPtr a = attributeAt(node_, index)) return attributeText(a);
    return std::nullopt;
}

std::vector<Node> Node::children(std::string_view name) const {
    std::vector<Node> out;
    if (!node_) return out;
    const Utf8Name wanted(name);
    for (xmlNodePtr c = node_->children; c; c = c->next) {
        if (elementNamed(c, wanted.view())) out.emplace_back(c);
    }
    return out;
}

Node Node::firstChild(std::string_view name) const {
    if (!node_) return Node();
    const Utf8Name wanted(name);
    for (xmlNodePtr c = node_->children; c; c = c->next) {
        if (elementNamed(c, wanted.view())) return Node(c);
    }
    return Node();
}

std::string Node::childText(std::string_view name) const {
    return firstChild(name).text();
}

void Node::firstChildren(const std::string_view* names, Node* found, std::size_t count) const {
    for (std::size_t i = 0; i < count; ++i) found[i] = Node();
    if (!node_) return;
    std::size_t missing = count;
    for (xmlNodePtr c = node_->children; c && missing > 0; c = c->next) {
        if (!isElement(c)) continue;
        for (std::size_t i = 0; i < count; ++i) {
            if (found[i] || !hasQualifiedName(c->name, c->ns, names[i])) continue;
            found[i] = Node(c);
            --missing;
            // A child has one name: of the names after this one, only the same name asked
            // again can be it.
            for (std::size_t j = i + 1; j < count; ++j)
                if (!found[j] && names[j] == names[i]) {
                    found[j] = Node(c);
                    --missing;
                }
            break;
        }
    }
}

namespace detail {

void requireXmlCharacters(std::string_view value, bool utf8) {
    const auto control = std::find_if(value.begin(), value.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
    if (control == value.end()) return;
    std::string shown(value);
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    throw Error("El valor " + base::quoted(base::shortened(utf8 ? shown : cp1252ToUtf8(shown))) +
                " lleva un carácter de control (código " + std::to_string(static_cast<unsigned char>(*control)) +
                "), que un archivo XML no admite.");
}

}  // namespace detail

void Node::setAttribute(const std::string& name, const std::string& value) {
    if (!isElement(node_)) return;
    detail::requireXmlCharacters(value);
    const std::string utf8Name = cp1252ToUtf8(name);
    if (!validName(utf8Name)) return;
    // xmlSetProp stores the value as plain text: '&' and '<' are escaped on output, never
    // read as markup.
    xmlSetProp(node_, asXml(utf8Name), asXml(cp1252ToUtf8(value)));
}

void Node::setAttributeUtf8(const std::string& name, const std::string& utf8Value) {
    if (!isElement(node_)) return;
    const std::string utf8Name = cp1252ToUtf8(name);
    if (!validName(utf8Name) || xmlCheckUTF8(asXml(utf8Value)) == 0) return;
    detail::requireXmlCharacters(utf8Value, true);
    xmlSetProp(node_, asXml(utf8Name), asXml(utf8Value));
}

void Node::setAttribute(const std::string& name, long long value) {
    setAttribute(name, std::to_string(value));
}

void Node::setText(const std::string& value) {
    if (!isElement(node_)) return;
    detail::requireXmlCharacters(value);
    // Dropping the children first and adding one text node keeps the value literal;
    // xmlNodeSetContent would parse "&...;" in it as entity references.
    xmlNodeSetContent(node_, nullptr);
    if (value.empty()) return;
    xmlNodePtr textNode = xmlNewDocText(node_->doc, asXml(cp1252ToUtf8(value)));
    if (textNode && !xmlAddChild(node_, textNode)) xmlFreeNode(textNode);
}

void Node::appendChild(Node child) {
    xmlNodePtr c = child.node_;
    if (!isElement(node_) || !isElement(c) || c->doc != node_->doc) return;
    // A node cannot become its own descendant.
    for (xmlNodePtr p = node_; p; p = p->parent) {
        if (p == c) return;
    }
    if (c->parent) xmlUnlinkNode(c);
    forgetOrphan(c);
    xmlAddChild(node_, c);
    // Elements are made without a namespace, and keep none under a root in a default one.
    keepOutOfDefaultNamespace(node_, c);
}

}  // namespace qv::xml
