// An XML document as one line, to compare two documents or a document with the text a test
// expects: elements with their attributes in document order (an empty element as <a/>), the
// text that is not only layout (CDATA as text), and the comments, inside the root or outside.
// Whitespace between elements does not count; order does. Values stay UTF-8.
#pragma once
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>

#include "xml/document.h"

namespace qv::test {

inline void appendCanonical(const xmlNode* n, std::string& out) {
    for (; n; n = n->next) {
        const std::string content = n->content ? reinterpret_cast<const char*>(n->content) : "";
        if (n->type == XML_COMMENT_NODE) {
            out += "<!--" + content + "-->";
        } else if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
            if (content.find_first_not_of(" \t\r\n") != std::string::npos) out += content;
        } else if (n->type == XML_ELEMENT_NODE) {
            out += "<" + std::string(reinterpret_cast<const char*>(n->name));
            for (const xmlAttr* a = n->properties; a; a = a->next) {
                xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
                out += " " + std::string(reinterpret_cast<const char*>(a->name)) + "=\"" +
                       (v ? reinterpret_cast<const char*>(v) : "") + "\"";
                xmlFree(v);
            }
            if (n->children) {
                out += ">";
                appendCanonical(n->children, out);
                out += "</" + std::string(reinterpret_cast<const char*>(n->name)) + ">";
            } else {
                out += "/>";
            }
        }
    }
}

// The parsed document's line, or "(not well-formed)".
inline std::string canonicalOf(xmlDoc* doc) {
    if (!doc) return "(not well-formed)";
    std::string out;
    appendCanonical(doc->children, out);
    xmlFreeDoc(doc);
    return out;
}

// Parsed by libxml2 itself, with the encoders the converters register (a Document registers
// them), so that a file in any encoding they write is read as they read it.
inline std::string canonicalFile(const std::filesystem::path& path) {
    const xml::Document registersEncoders;
    return canonicalOf(xmlReadFile(path.string().c_str(), nullptr, XML_PARSE_NONET));
}

inline std::string canonicalText(const std::string& xml) {
    const xml::Document registersEncoders;
    return canonicalOf(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET));
}

}  // namespace qv::test
