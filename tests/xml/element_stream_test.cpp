// Reading chosen elements of a file as a stream gives what the whole tree gives at the same
// paths, in the same order; a file it cannot take so is said, never half read.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "xml/document.h"
#include "xml/element_stream.h"

using qv::test::TempDir;
using qv::xml::Node;

namespace {

// What a reader of an element can see of it: its name, attributes and whole text, and the
// names and texts of its children.
std::string dump(const Node& n) {
    std::string out = n.name() + "(";
    for (std::size_t i = 0; i < n.attributeCount(); ++i)
        out += n.attributeName(i) + "=" + n.attributeValue(i).value_or("?") + ";";
    out += ")[" + n.text() + "]{" + n.childText("a") + "|" + n.firstChild("b").attribute("c").value_or("-") + "}";
    return out;
}

const std::vector<std::string> kPaths = {"/r/l/e", "/r/m/e/a", "/r/l"};

struct Input {
    const char* what;
    std::string content;
};

const std::vector<Input> kStreamed = {
    {"plain", "<r><l><e x=\"1\"><a>uno</a></e><e><b c=\"2\"/></e></l></r>"},
    {"elements of the same name elsewhere are not taken",
     "<r><e>no</e><l><x><e>no</e></x><e>sí</e></l><m><a>no</a><e><a>sí</a><e><a>no</a></e></e></m></r>"},
    {"two parents, one empty, in document order",
     "<r><l/><m><e><a>1</a></e></m><l><e>2</e></l><m><e><a>3</a><a>4</a></e></m></r>"},
    {"comments, instructions, CDATA and references",
     "<?xml version=\"1.0\"?>\n<!-- c --><?p q?><r><l><!-- x --><e n=\"&amp;&#233;&lt;\"><a>a<![CDATA[<b>]]>&#x20AC;"
     "</a><?p?></e></l></r><!-- fin -->"},
    {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><l><e n=\"\xD1\"><a>\xE1\xE9</a></e></l></r>"},
    {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><l><e n=\"\x80\"><a>\x93x\x94</a></e></l></r>"},
    {"namespaces", "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><l><e p:n=\"1\"><a>x</a></e><p:e>no</p:e></l></r>"},
    {"a root that is not on the paths", "<otra><l><e>no</e></l></otra>"},
    // An element of attributes alone is given again in the room of the last one of its name:
    // each must still come with its own values, and one that differs in any way as it stands.
    {"elements of attributes alone, one after another",
     "<r><l><e x=\"1\" y=\"\"/><e x=\"2\" y=\"b\"/><e x=\"&amp;&#233;\" y=\"c\"/><e x=\"a\tb\" y=\"\n\"/>"
     "<e x=\"3\" y=\"d\"/><e y=\"4\" x=\"5\"/><e x=\"6\"/><e x=\"7\" y=\"8\" z=\"9\"/><e/><e x=\"10\" y=\"\xC3\xB1\"/></l></r>"},
    {"one with content after others without",
     "<r><l><e x=\"1\"/><e x=\"2\"><a>con</a></e><e x=\"3\"/><e x=\"4\">texto</e><e x=\"5\"/><e x=\"6\"><!-- c -->"
     "<b c=\"7\"/></e><e x=\"8\"/><e x=\"9\"><![CDATA[<d>]]></e><e x=\"10\"></e></l></r>"},
    {"namespaces on elements given again",
     "<r xmlns:p=\"urn:p\"><l><e p:x=\"1\"/><e p:x=\"2\"/><e x=\"3\"/><e x=\"4\" xmlns=\"urn:d\"/><e x=\"5\"/>"
     "<p:e x=\"no\"/><e x=\"6\" xmlns:q=\"urn:q\"/><e x=\"7\"/></l></r>"},
    {"an empty root", "<r/>"},
};

std::string manyElements() {
    std::string content = "<r><l>";
    for (int i = 0; i < 30000; ++i) content += "<e i=\"" + std::to_string(i) + "\"><a>texto " + std::to_string(i) + "</a></e>\n";
    return content + "</l></r>";
}

}  // namespace

TEST(ElementStream, GivesTheElementsTheTreeHoldsAtThePaths) {
    std::vector<Input> inputs = kStreamed;
    inputs.push_back({"a file the reader takes in many pieces", manyElements()});
    for (const auto& input : inputs) {
        TempDir dir;
        const std::string path = dir.write("f.xml", input.content);
        qv::xml::Document doc;
        ASSERT_TRUE(doc.load(path).ok) << input.what;
        std::vector<std::string> expected;
        // Path by path in the tree; the stream gives them as the file has them, so compare per path.
        std::vector<std::vector<std::string>> fromTree(kPaths.size()), fromStream(kPaths.size());
        for (std::size_t i = 0; i < kPaths.size(); ++i)
            for (const Node& n : doc.selectNodes(kPaths[i]))
                // "/r/l" leads on to "/r/l/e": it comes as it starts, its name and attributes only.
                fromTree[i].push_back(i == 2 ? n.name() : dump(n));
        std::string root;
        EXPECT_TRUE(qv::xml::streamElements(
            path, kPaths,
            [&](std::size_t i, const Node& n) { fromStream[i].push_back(i == 2 ? n.name() : dump(n)); }, root))
            << input.what;
        EXPECT_EQ(fromStream, fromTree) << input.what;
        EXPECT_EQ(root, doc.documentElement().name()) << input.what;
    }
}

TEST(ElementStream, ElementsComeInTheFilesOrderAcrossPaths) {
    TempDir dir;
    const std::string path = dir.write("f.xml", "<r><m><e><a>1</a></e></m><l><e>2</e></l><m><e><a>3</a></e></m></r>");
    std::vector<std::string> seen;
    std::string root;
    ASSERT_TRUE(qv::xml::streamElements(
        path, {"/r/l/e", "/r/m/e"}, [&](std::size_t i, const Node& n) { seen.push_back(std::to_string(i) + n.text()); },
        root));
    EXPECT_EQ(seen, (std::vector<std::string>{"11", "02", "13"}));
}

TEST(ElementStream, FilesItCannotTakeAreSaid) {
    const std::vector<Input> refused = {
        {"a document type", "<!DOCTYPE r [<!ENTITY x \"y\">]><r><l><e>&x;</e></l></r>"},
        {"a document type without a subset", "<!DOCTYPE r><r/>"},
        {"cut short after the elements", "<r><l><e>1</e></l>"},
        {"cut short after elements given again", "<r><l><e x=\"1\"/><e x=\"2\"/><e x=\"3\"/></l>"},
        {"a fault after elements given again", "<r><l><e x=\"1\"/><e x=\"2\"/><e x=\"&nada;\"/></l></r>"},
        {"content after the root", "<r/><s/>"},
        {"an undefined entity", "<r><l><e>&nada;</e></l></r>"},
        {"an empty file", ""},
    };
    for (const auto& input : refused) {
        TempDir dir;
        const std::string path = dir.write("f.xml", input.content);
        std::string root = "antes";
        EXPECT_FALSE(qv::xml::streamElements(path, kPaths, [](std::size_t, const Node&) {}, root)) << input.what;
    }
    TempDir dir;
    std::string root;
    EXPECT_FALSE(qv::xml::streamElements(dir.file("no-esta.xml"), kPaths, [](std::size_t, const Node&) {}, root));
    EXPECT_FALSE(qv::xml::streamElements(dir.str(), kPaths, [](std::size_t, const Node&) {}, root));
}

// A fault in the start of an element inside one given again: the parser still reports the
// blanks after it, which would take the element out of its room with nothing to hold it. The
// file is refused, every load alike, and no node is left without an owner (the sanitizer build
// checks that).
TEST(ElementStream, AFaultInsideAnElementGivenAgainIsRefused) {
    TempDir dir;
    const std::string path =
        dir.write("f.xml", "<r>\n <l>\n <e><n>A</n></e>\n <e><n<G</n></e>\n </l>\n</r>\n");
    const qv::xml::ElementVisit elements{{"/r/l/e"}, [](std::size_t, const Node&) {}};
    std::string root;
    EXPECT_FALSE(qv::xml::streamElements(path, elements.paths, elements.visit, root));
    qv::xml::Document outline, copy;
    EXPECT_FALSE(outline.loadOutline(path, &elements).ok);
    EXPECT_FALSE(copy.loadCopy(path, &elements).ok);
}

// An element given in the room of the last one of its name (with elements and text in it) is
// refilled event by event while the file matches it, and made anew from where it stops
// matching: either way it must come as the tree holds it, every node in its place, on its line.
std::string deepDump(const Node& n) {
    std::string out = n.name() + "@" + std::to_string(n.line()) + "(";
    for (std::size_t i = 0; i < n.attributeCount(); ++i)
        out += n.attributeName(i) + "=" + n.attributeValue(i).value_or("?") + ";";
    out += ")[" + n.text() + "]{";
    for (const char* name : {"a", "b", "d"})
        for (const Node& child : n.children(name)) out += deepDump(child);
    return out + "}";
}

TEST(ElementStream, ElementsGivenAgainComeAsTheTreeHoldsThem) {
    const std::string first = "<e x=\"1\">\n  <a>uno</a>\n  <b c=\"1\"><d>hondo</d></b>\n  <d/>\n</e>\n";
    const std::vector<Input> inputs = {
        {"the same nodes, other values and the same ones",
         "<e x=\"2\">\n  <a>dos</a>\n  <b c=\"1\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
        {"text in several pieces", "<e x=\"3\">\n  <a>a&amp;b&#233;<!-- c -->c</a>\n  <b c=\"&lt;\"><d>x&#10;y</d></b>\n  <d/>\n</e>\n"},
        {"one node more at the end", "<e x=\"4\">\n  <a>uno</a>\n  <b c=\"1\"><d>hondo</d></b>\n  <d/>\n<d>m\xC3\xA1s</d></e>\n"},
        {"one node less", "<e x=\"5\">\n  <a>uno</a>\n  <b c=\"1\"><d>hondo</d></b>\n</e>\n"},
        {"text where an element was", "<e x=\"6\">\n  texto\n  <b c=\"1\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
        {"an element where text was", "<e x=\"7\"><a>uno</a>\n  <b c=\"1\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
        {"deep down, an element more, and the rest after it",
         "<e x=\"8\">\n  <a>uno</a>\n  <b c=\"1\"><d>hondo</d><a>otro</a></b>\n  <d>fin</d>\n</e>\n"},
        {"deep down, text gone", "<e x=\"9\">\n  <a>uno</a>\n  <b c=\"1\"><d></d></b>\n  <d/>\n</e>\n"},
        {"deep down, other attributes", "<e x=\"10\">\n  <a>uno</a>\n  <b d=\"1\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
        {"a comment, an instruction, CDATA",
         "<e x=\"11\">\n  <a>uno<!-- c --></a>\n  <b c=\"1\"><?p q?><d><![CDATA[<h>]]></d></b>\n  <d/>\n</e>\n"},
        {"a namespace", "<e x=\"12\" xmlns:p=\"urn:p\">\n  <a>uno</a>\n  <b c=\"1\"><p:d>hondo</p:d></b>\n  <d/>\n</e>\n"},
        {"no content", "<e x=\"13\"/>\n"},
        {"text alone", "<e x=\"14\">solo</e>\n"},
        // Values the parser copies: one for SAX2 to read again (an "&" in it) and ones it need not.
        {"values beyond ASCII and normalised",
         "<e x=\"m\xC3\xA1s\">\n  <a>uno</a>\n  <b c=\"a\tb&#10;c\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
        {"values with references", "<e x=\"&#233;&lt;\">\n  <a>uno</a>\n  <b c=\"&amp;&#38;\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
        {"an empty value beyond ASCII", "<e x=\"\">\n  <a>uno</a>\n  <b c=\"\xC3\xB1\"><d>hondo</d></b>\n  <d/>\n</e>\n"},
    };
    for (const auto& input : inputs) {
        SCOPED_TRACE(input.what);
        TempDir dir;
        // The element before is each time one of the first kind, the element after one of the
        // first kind again: both the changed element and the one after it are compared.
        const std::string path = dir.write("f.xml", "<r>\n<l>\n" + first + input.content + first + first + "</l>\n</r>\n");
        qv::xml::Document doc;
        ASSERT_TRUE(doc.load(path).ok);
        std::vector<std::string> fromTree;
        for (const Node& n : doc.selectNodes("/r/l/e")) fromTree.push_back(deepDump(n));
        std::vector<std::string> fromStream;
        std::string root;
        ASSERT_TRUE(qv::xml::streamElements(
            path, {"/r/l/e"}, [&](std::size_t, const Node& n) { fromStream.push_back(deepDump(n)); }, root));
        EXPECT_EQ(fromStream, fromTree);
    }
}

// What a visit throws reaches the caller, whatever the parser held at that moment (elements
// kept to be given again among it), and the file is not taken as read.
TEST(ElementStream, WhatAVisitThrowsReachesTheCaller) {
    TempDir dir;
    const std::string path =
        dir.write("f.xml", "<r><l><e x=\"1\"/><e x=\"2\"/><e x=\"3\"><a>t</a></e><e x=\"4\"/><e x=\"5\"/></l></r>");
    for (const char* stopAt : {"2", "3", "5"}) {
        SCOPED_TRACE(stopAt);
        std::vector<std::string> seen;
        std::string root;
        EXPECT_THROW(qv::xml::streamElements(
                         path, {"/r/l/e"},
                         [&](std::size_t, const Node& n) {
                             seen.push_back(n.attribute("x").value_or("?"));
                             if (seen.back() == stopAt) throw std::runtime_error("parar");
                         },
                         root),
                     std::runtime_error);
        EXPECT_EQ(seen.back(), stopAt);
        qv::xml::Document doc;
        const qv::xml::ElementVisit visit{{"/r/l/e"}, [&](std::size_t, const Node& n) {
                                              if (n.attribute("x") == std::optional<std::string>(stopAt))
                                                  throw std::runtime_error("parar");
                                          }};
        EXPECT_THROW(doc.loadOutline(path, &visit), std::runtime_error);
    }
}
