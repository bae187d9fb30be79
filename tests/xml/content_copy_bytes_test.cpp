// The copy of a root's content writes plain nodes as bytes of its own: they must be the very
// bytes that libxml2's xmlSaveTree writes for the same nodes in the same encoding, and every
// node it does not write so must be left to libxml2 (and be written as libxml2 writes it).
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <functional>
#include <string>
#include <vector>

#include "xml/document.h"
#include "xml/document_internal.h"

using qv::xml::detail::ContentCopy;

namespace {

int appendTo(void* context, const char* data, int size) {
    static_cast<std::string*>(context)->append(data, static_cast<std::size_t>(size));
    return size;
}

// The children of a root as a document in `encoding` holds them: parsed from UTF-8 (the text
// of the nodes is UTF-8 whatever the file was), then declared in `encoding`, as a file in that
// encoding would have left the document.
xmlDocPtr parsed(const std::string& body, const char* encoding) {
    qv::xml::detail::silenceLibxml();
    const std::string text = "<r>" + body + "</r>";
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, "UTF-8",
                                  XML_PARSE_NONET | XML_PARSE_COMPACT);
    if (!doc) return nullptr;
    xmlFree(const_cast<xmlChar*>(doc->encoding));
    doc->encoding = encoding ? xmlStrdup(BAD_CAST encoding) : nullptr;
    return doc;
}

std::string bySaveTree(xmlNodePtr root, const char* encoding) {
    std::string out;
    xmlSaveCtxtPtr save = xmlSaveToIO(appendTo, nullptr, &out, encoding, XML_SAVE_AS_XML);
    for (xmlNodePtr n = root->children; n; n = n->next) xmlSaveTree(save, n);
    // Text that the encoder cannot read fails the save, as it fails the copy.
    if (xmlSaveClose(save) < 0) return "no terminado";
    return out;
}

// What the copy wrote, and how many nodes it left to libxml2.
std::pair<std::string, std::size_t> byCopy(xmlNodePtr root, const char* encoding) {
    std::string out;
    ContentCopy copy(encoding, appendTo, &out);
    for (xmlNodePtr n = root->children; n; n = n->next) copy.writeNode(n);
    const std::size_t left = copy.leftToLibxml();
    if (!copy.finish()) return {"no terminado", left};
    return {out, left};
}

const char* const kEncodings[] = {"ISO-8859-1", "windows-1252", "UTF-8", nullptr};

std::string deep(int levels) {
    std::string open;
    std::string close;
    for (int i = 0; i < levels; ++i) {
        open += "<n" + std::to_string(i % 7) + " d=\"" + std::to_string(i) + "\">&#xE9;" + std::to_string(i);
        close = "</n" + std::to_string(i % 7) + ">" + close;
    }
    return open + "<hoja/>" + close;
}

struct Row {
    const char* what;
    std::string body;
};

// Nodes that the copy writes itself, in every one of the encodings above.
const std::vector<Row> kPlain = {
    {"markup", "<a b=\"&lt;&amp;&gt;&quot;'\">&lt;&amp;&gt;\"' ]]&gt;</a>"},
    {"line ends and tabs",
     "<a b=\"x&#10;y&#13;z&#9;w  v\" c=\"&#13;&#10;\">l1\nl2&#13;&#10;t\tt&#13;</a>"},
    {"Latin-1 letters", "<a b=\"\xC3\xA9\xC3\x91\xC2\xA0\xC3\xBF\">\xC3\xA1\xC3\xBF\xC2\xA0\xC2\xBF</a>"},
    {"what Windows-1252 has beyond Latin-1",
     "<a b=\"\xE2\x82\xAC\xE2\x80\x94\xC5\x93\">\xE2\x82\xAC\xE2\x80\x9C\xC5\xB8\xE2\x84\xA2</a>"},
    {"C1 codes, the five Windows-1252 leaves undefined among them",
     "<a b=\"&#x80;&#x81;&#x8D;&#x9F;\">&#x80;&#x81;&#x8F;&#x90;&#x9D;&#x9F;</a>"},
    {"beyond Windows-1252 and beyond the BMP",
     "<a b=\"\xCE\xB1&#x7FF;&#x800;\xF0\x9F\x98\x80\">\xE4\xB8\xAD&#xFFFD;\xF0\x90\x8D\x88&#x10FFFF;</a>"},
    {"empty elements and values", "<a/><b></b><c d=\"\" e=\"1\"/><f> </f><g><h/></g>"},
    {"text and comments beside elements",
     "texto <!-- c & < \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 --><a>1</a><!----> fin"},
    {"names", "<_a-b.c9 x_y-z.1=\"1\" A=\"2\"><Z_/></_a-b.c9>"},
    {"deep nesting", deep(200)},
};

TEST(ContentCopyBytes, PlainNodesAreWrittenHereAsLibxml2WritesThem) {
    for (const char* encoding : kEncodings) {
        for (const Row& row : kPlain) {
            SCOPED_TRACE(std::string(encoding ? encoding : "sin codificación") + ": " + row.what);
            xmlDocPtr doc = parsed(row.body, encoding);
            ASSERT_NE(doc, nullptr);
            xmlNodePtr root = xmlDocGetRootElement(doc);
            const auto [ours, left] = byCopy(root, encoding);
            EXPECT_EQ(ours, bySaveTree(root, encoding));
            EXPECT_EQ(left, 0U);
            xmlFreeDoc(doc);
        }
    }
}

// Nodes that only libxml2 writes, each inside plain ones: `left` of them are left to it, and
// all is written as libxml2 writes it.
struct Fallback {
    const char* what;
    std::string body;
    std::size_t left;
    std::function<void(xmlNodePtr root)> change = nullptr;  // nodes the parser cannot make
    // Where UTF-8 is written, libxml2 copies the bytes of text unread, and so does the copy.
    bool plainInUtf8 = false;
};

// The first text inside the first child of the root.
xmlNodePtr firstText(xmlNodePtr root) { return root->children->children; }

const std::vector<Fallback>& fallbacks() {
    static const std::vector<Fallback> rows = {
        {"CDATA", "<a>x<![CDATA[<y>&]]>z</a>", 1},
        {"processing instruction", "<a>x<?p q?><b/></a>", 1},
        {"element in a namespace", "<a><p:b xmlns:p=\"urn:p\"><c/></p:b><d/></a>", 1},
        {"default namespace declared", "<a><b xmlns=\"urn:d\"><c/></b></a>", 1},
        {"attribute in a namespace", "<a><b xml:lang=\"es\"/><c/></a>", 1},
        {"unusual element name", "<a><a\xC3\xB1o/><b:c/><d/></a>", 2},
        {"unusual attribute name", "<a><b \xC3\xB1=\"1\"/><c/></a>", 1},
        {"control character in text", "<a>x</a>", 1,
         [](xmlNodePtr root) { xmlNodeSetContent(firstText(root), BAD_CAST "a\x01z"); }},
        {"control character in an attribute", "<a b=\"1\"><c/></a>", 1,
         [](xmlNodePtr root) { xmlSetProp(root->children, BAD_CAST "b", BAD_CAST "\x1F"); }},
        {"malformed UTF-8", "<a>x</a>", 1,
         [](xmlNodePtr root) { xmlNodeSetContent(firstText(root), BAD_CAST "a\xC3 b\xA9"); }, true},
        {"text not to be escaped", "<a>x</a>", 1,
         [](xmlNodePtr root) {
             xmlNodeSetContent(firstText(root), BAD_CAST "<&>");
             firstText(root)->name = xmlStringTextNoenc;
         }},
        {"entity reference in an attribute", "<a><b c=\"1\"/></a>", 1,
         [](xmlNodePtr root) {
             xmlAttrPtr c = root->children->children->properties;
             xmlAddChild(reinterpret_cast<xmlNodePtr>(c), xmlNewReference(root->doc, BAD_CAST "&amp;"));
         }},
        {"entity reference in text", "<a>x</a>", 1,
         [](xmlNodePtr root) { xmlAddChild(root->children, xmlNewReference(root->doc, BAD_CAST "&lt;")); }},
    };
    return rows;
}

TEST(ContentCopyBytes, WhatItDoesNotWriteIsLeftToLibxml2) {
    for (const char* encoding : kEncodings) {
        for (const Fallback& row : fallbacks()) {
            SCOPED_TRACE(std::string(encoding ? encoding : "sin codificación") + ": " + row.what);
            xmlDocPtr doc = parsed(row.body, encoding);
            ASSERT_NE(doc, nullptr);
            xmlNodePtr root = xmlDocGetRootElement(doc);
            if (row.change) row.change(root);
            const auto [ours, left] = byCopy(root, encoding);
            EXPECT_EQ(ours, bySaveTree(root, encoding));
            const bool utf8 = encoding && std::string(encoding) == "UTF-8";
            EXPECT_EQ(left, row.plainInUtf8 && utf8 ? 0 : row.left);
            xmlFreeDoc(doc);
        }
    }
}

// An encoding that the copy does not write like (libxml2's encoder, through iconv) leaves every
// node to libxml2; so does an attribute whose document names no encoding where the copy has one.
TEST(ContentCopyBytes, OtherEncodingsAreLeftToLibxml2) {
    for (const char* encoding : {"ISO-8859-15", "latin1", "US-ASCII"}) {
        SCOPED_TRACE(encoding);
        xmlDocPtr doc = parsed("<a b=\"\xE2\x82\xAC\">\xC3\xA9\xE2\x82\xAC</a><c/>t", encoding);
        ASSERT_NE(doc, nullptr);
        xmlNodePtr root = xmlDocGetRootElement(doc);
        const auto [ours, left] = byCopy(root, encoding);
        EXPECT_EQ(ours, bySaveTree(root, encoding));
        EXPECT_EQ(left, 3U);
        xmlFreeDoc(doc);
    }
    xmlDocPtr doc = parsed("<a b=\"\xC3\xA9\">x</a>", nullptr);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    const auto [ours, left] = byCopy(root, "ISO-8859-1");
    EXPECT_EQ(ours, bySaveTree(root, "ISO-8859-1"));
    EXPECT_EQ(left, 1U);
    xmlFreeDoc(doc);
}

}  // namespace
