// Saving with a streamed content must give the very bytes that the same content gives when it
// is added to the tree as nodes and the document is saved: the write-backs rely on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/error.h"
#include "support/temp_dir.h"
#include "xml/document.h"

using qv::test::readFile;
using qv::test::TempDir;
using qv::xml::Document;
using qv::xml::ElementWriter;
using qv::xml::Node;

namespace {

// An element of the content: written through ElementWriter, or made with Node's calls.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<Element> children;
};

void writeTo(ElementWriter& w, const Element& e) {
    w.start(e.name);
    for (const auto& [name, value] : e.attributes) w.attribute(name, value);
    w.text(e.text);
    for (const Element& child : e.children) writeTo(w, child);
    w.end();
}

Node makeIn(Document& doc, const Element& e) {
    Node n = doc.createElement(e.name);
    for (const auto& [name, value] : e.attributes) n.setAttribute(name, value);
    n.setText(e.text);
    for (const Element& child : e.children) n.appendChild(makeIn(doc, child));
    return n;
}

// Awkward values: markup, quotes, line ends and tabs, letters beyond ASCII and characters that
// Latin-1 lacks (the euro, the dash), a C1 code.
const std::vector<std::string> kValues = {
    "",
    "plain",
    "<&> \"quoted\" 'apos' &amp;",
    "line\nbreak\r\nand\ttab",
    "\xD1" "and\xFA \x80 \x93" "dash\x94 \xA0nbsp \xFF",
    "c1 \x81\x8D\x8F\x90\x9D end",
    " edges ",
};

std::vector<Element> sampleContent() {
    std::vector<Element> content;
    int k = 0;
    for (const std::string& v : kValues) {
        Element tramo{"tramo", {{"dia", std::to_string(k++)}, {"valor", v}, {"vacio", ""}}, "", {}};
        tramo.children.push_back({"aula", {{"id", v}}, "", {{"sesion", {}, v, {}}, {"profesor", {}, "P" + v, {}}}});
        tramo.children.push_back({"vacia", {}, "", {}});
        content.push_back(tramo);
    }
    content.push_back({"solo", {}, "", {}});
    content.push_back({"texto", {}, "\x80 y <b>", {}});
    // What only the tree can tell: an attribute set twice keeps its first place, a name that
    // createElement refuses makes nothing.
    content.push_back({"doble", {{"a", "1"}, {"b", "2"}, {"a", "3"}}, "", {}});
    content.push_back({"1malo", {{"a", "1"}}, "x", {{"hijo", {}, "y", {}}}});
    content.push_back({"bueno", {}, "", {{"2malo", {}, "", {}}, {"hijo", {}, "z", {}}}});
    return content;
}

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

struct Case {
    const char* what;
    std::string file;
    std::string container = "/r/cont";
};

std::vector<Case> cases() {
    const std::string body = "<!-- antes -->\n<r a=\"1\">\n  <x>y</x>\n  <cont b=\"2\"/>\n  <z/>\n</r>\n<?fin ok?>\n";
    const std::string withChildren = "<r>\n<cont><hijo>ya</hijo> </cont>\n</r>\n";
    // "é" in a comment, which holds no references: in UTF-8, or in the 8-bit encoding declared.
    auto deeperWith = [](const char* eAcute) {
        return "<?pi antes?><r a=\"&#xE9;&#x20AC;&lt;&amp;&quot;'&#9;&#10;\">t&#xE9;<mid><x/><cont b=\"&#xD1;&gt;\"/>"
               "<y>&#x20AC;&#xE9;</y><!--c--></mid><z/>&#x20AC;</r><!-- despu" +
               std::string(eAcute) + "s -->";
    };
    const std::string deeper = deeperWith("\xC3\xA9"), deeper8 = deeperWith("\xE9");
    return {
        {"no declaration", body},
        {"declaration without encoding", "<?xml version=\"1.0\"?>\n" + body},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body},
        {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + body},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body},
        {"UTF-8, container with children", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + withChildren},
        {"ISO-8859-1, container with children", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + withChildren},
        {"UTF-8, container in a default namespace",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r xmlns=\"urn:r\">\n<cont/>\n</r>\n"},
        {"UTF-16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n" + body)},
        {"standalone", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n" + body},
        {"the root as the container", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + body, "/r"},
        // The tags of the elements on the way to the container, and what stands beside them at
        // each depth, with values that libxml2 escapes or encodes.
        {"deeper container, no declaration", deeper, "/r/mid/cont"},
        {"deeper container, ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + deeper8,
         "/r/mid/cont"},
        {"deeper container, windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n" + deeper8,
         "/r/mid/cont"},
        {"deeper container, UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + deeper, "/r/mid/cont"},
        // Declarations written as libxml2 writes them: a namespace whose name holds ">" and one
        // that holds a quote (written between apostrophes).
        {"prefixed namespaces on the way",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<p:r xmlns:p=\"urn:a&gt;b\" xmlns:q='urn:\"q\"' "
         "q:x=\"1\"><p:mid p:y=\"&gt;\"><cont/></p:mid><q:after/></p:r>\n",
         "/p:r/p:mid/cont"},
        {"document type with an entity",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE r [\n<!ENTITY e \"ent\">\n]>\n"
         "<r>&e;<cont a=\"&e;\"/>&e;</r>\n"},
        // Under an XHTML document type libxml2 writes the whole document its own way.
        {"XHTML document type",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE r PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n<r><cont/></r>\n"},
    };
}

TEST(StreamedSave, SameBytesAsTheContentAddedAsNodes) {
    TempDir dir;
    for (const Case& c : cases()) {
        // The sample; nothing; one element that only libxml2 writes (an attribute set twice).
        const std::vector<std::vector<Element>> contents = {
            sampleContent(), {}, {{"doble", {{"a", "1"}, {"a", "2"}}, "", {}}}};
        for (std::size_t k = 0; k < contents.size(); ++k) {
            const std::vector<Element>& content = contents[k];
            SCOPED_TRACE(std::string(c.what) + ", content " + std::to_string(k));
            const std::string input = dir.write("in.xml", c.file);

            Document tree;
            ASSERT_TRUE(tree.load(input).ok);
            Node target = tree.selectSingleNode(c.container);
            ASSERT_FALSE(target.isNull());
            for (const Element& e : content) target.appendChild(makeIn(tree, e));
            ASSERT_TRUE(tree.save(dir.file("tree.xml")).ok);

            Document streamed;
            ASSERT_TRUE(streamed.load(input).ok);
            const auto saved = streamed.save(dir.file("streamed.xml"), streamed.selectSingleNode(c.container),
                                             [&](ElementWriter& w) {
                                                 for (const Element& e : content) writeTo(w, e);
                                             });
            ASSERT_TRUE(saved.ok) << saved.message;
            EXPECT_EQ(readFile(dir.file("streamed.xml")), readFile(dir.file("tree.xml")));

            // Nothing of the content stays in the tree.
            Document original;
            ASSERT_TRUE(original.load(input).ok);
            EXPECT_EQ(streamed.toString(), original.toString());
        }
    }
}

TEST(StreamedSave, AnErrorWhileWritingLeavesNoFile) {
    TempDir dir;
    const std::string input =
        dir.write("in.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><cont/></r>\n");
    const std::string earlier = dir.write("out.xml", "earlier");
    Document doc;
    ASSERT_TRUE(doc.load(input).ok);
    EXPECT_THROW(doc.save(earlier, doc.selectSingleNode("/r/cont"),
                          [](ElementWriter& w) {
                              for (int i = 0; i < 100000; ++i) {
                                  w.start("tramo");
                                  w.attribute("n", static_cast<long long>(i));
                                  w.end();
                              }
                              throw std::runtime_error("stop");
                          }),
                 std::runtime_error);
    EXPECT_EQ(readFile(earlier), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    EXPECT_EQ(doc.toString(), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r><cont/></r>\n");
}

// XML has no place for a control character, not even as a reference: a value holding one
// stops the save, whichever way it would be written, before a file that nothing loads is left.
TEST(StreamedSave, AControlCharacterStopsTheSaveAndLeavesNoFile) {
    TempDir dir;
    const std::string input = dir.write("in.xml", "<r><cont/></r>\n");
    const std::string earlier = dir.write("out.xml", "earlier");
    const std::string says =
        "El valor «GARCIA?L» lleva un carácter de control (código 11), que un archivo XML no admite.";
    const struct {
        const char* what;
        std::function<void(ElementWriter&)> write;
    } cases[] = {
        {"in a text", [](ElementWriter& w) { w.start("profesor"); w.text("GARCIA\x0BL"); w.end(); }},
        {"in an attribute", [](ElementWriter& w) { w.start("aula"); w.attribute("id", "GARCIA\x0BL"); w.end(); }},
        // An element only libxml2 writes (an attribute set twice) goes the way of the nodes.
        {"in an element made as nodes",
         [](ElementWriter& w) {
             w.start("aula");
             w.attribute("a", "1");
             w.attribute("a", "2");
             w.text("GARCIA\x0BL");
             w.end();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        ASSERT_TRUE(doc.load(input).ok);
        try {
            doc.save(earlier, doc.selectSingleNode("/r/cont"), c.write);
            ADD_FAILURE() << "saved";
        } catch (const qv::Error& e) {
            EXPECT_EQ(std::string(e.what()), says);
        }
        EXPECT_EQ(readFile(earlier), "earlier");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
    }
    // The same values as nodes.
    Document doc;
    ASSERT_TRUE(doc.load(input).ok);
    Node n = doc.createElement("x");
    EXPECT_THROW(n.setText("GARCIA\x0BL"), qv::Error);
    EXPECT_THROW(n.setAttribute("a", "GARCIA\x0BL"), qv::Error);
    EXPECT_THROW(n.setAttributeUtf8("a", "GARCIA\x0BL"), qv::Error);
    // Tab and line ends are characters XML holds.
    n.setText("a\tb\r\nc");
    n.setAttribute("a", "a\tb\nc");
    EXPECT_EQ(n.text(), "a\tb\r\nc");
}

TEST(StreamedSave, LargeContentMatchesTooAcrossBufferBoundaries) {
    TempDir dir;
    const std::string input = dir.write(
        "in.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<datosGHC>\n" + std::string(70000, ' ') +
                      "<horario/>\n" + std::string(70000, ' ') + "</datosGHC>\n");
    Document tree, streamed;
    ASSERT_TRUE(tree.load(input).ok);
    ASSERT_TRUE(streamed.load(input).ok);
    Node target = tree.selectSingleNode("/datosGHC/horario");
    for (int i = 0; i < 20000; ++i) {
        Node t = tree.createElement("tramo");
        t.setAttribute("dia", static_cast<long long>(i % 5));
        t.setText("Mart\xEDnez \x80" + std::to_string(i));
        target.appendChild(t);
    }
    ASSERT_TRUE(tree.save(dir.file("tree.xml")).ok);
    ASSERT_TRUE(streamed
                    .save(dir.file("streamed.xml"), streamed.selectSingleNode("/datosGHC/horario"),
                          [](ElementWriter& w) {
                              for (int i = 0; i < 20000; ++i) {
                                  w.start("tramo");
                                  w.attribute("dia", static_cast<long long>(i % 5));
                                  w.text("Mart\xEDnez \x80" + std::to_string(i));
                                  w.end();
                              }
                          })
                    .ok);
    EXPECT_EQ(readFile(dir.file("streamed.xml")), readFile(dir.file("tree.xml")));
}

}  // namespace
