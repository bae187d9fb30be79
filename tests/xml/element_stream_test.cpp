// Reading chosen elements of a file as a stream gives what the whole tree gives at the same
// paths, in the same order; a file it cannot take so is said, never half read.
#include <gtest/gtest.h>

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
