// A root's content that a load copies as it reads the file is the content as the file held it
// when loaded, written as the whole tree writes it: whatever becomes of the file afterwards,
// wherever the temporary copy cannot be made, and with the elements a caller asked for given
// from the same reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/platform.h"
#include "support/fault_platform.h"
#include "support/temp_dir.h"
#include "xml/document.h"
#include "xml/element_stream.h"

using qv::test::FaultPlatform;
using qv::test::readFile;
using qv::test::TempDir;
using qv::xml::Document;
using qv::xml::Node;

namespace {

// Content at every depth, large enough that the reader and the copy take it in many pieces. A
// plain school holds nothing that the copy from the parser's events leaves to libxml2's
// serialiser; the other begins with such nodes (CDATA, a processing instruction).
std::string school(bool plain = false) {
    std::string content = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- antes -->\n<datosGHC a=\"1\">\n"
                          "  <materias>texto \xE1 &amp; <!-- c -->&#13;\n";
    if (!plain) content += "<![CDATA[<x>]]><?pi y?>\n";
    for (int i = 0; i < 5000; ++i)
        content += "    <materia id=\"" + std::to_string(i) + "\"><nombre>Mar\xED" "a &lt;" + std::to_string(i) +
                   "&gt;</nombre><vacia></vacia><m><n o=\"&#8364;\">hondo</n></m></materia>\n";
    return content + "  </materias>\n  <sueltas/>\n  <vacias></vacias>\n</datosGHC>\n<?despues?>\n";
}

// The document as the whole tree saves it, with a timetable added as the import adds it.
std::string savedWithContent(Document& doc, const std::string& path) {
    const Node added = doc.createElement("horario");
    doc.documentElement().appendChild(added);
    const auto saved = doc.save(path, added, [](qv::xml::ElementWriter& w) {
        w.start("tramo");
        w.attribute("dia", "1");
        w.text("\xE9 <&>");
        w.end();
    });
    return saved.ok ? readFile(path) : "no guardado: " + saved.message;
}

std::string expectedFrom(const std::string& content, const TempDir& dir) {
    const std::string path = dir.write("referencia.xml", content);
    Document tree;
    if (!tree.load(path).ok) return "no se lee";
    return savedWithContent(tree, dir.file("arbol.xml"));
}

TEST(CopiedContent, TheInputMayChangeOrGoOnceLoaded) {
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> afterLoad = {
        {"rewritten", [](const std::string& path) { qv::test::writeFile(path, "<otro><cosa/></otro>"); }},
        {"cut short", [](const std::string& path) { qv::test::writeFile(path, school().substr(0, 5000)); }},
        {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
    };
    for (const bool plain : {true, false}) {
        for (const auto& [what, change] : afterLoad) {
            SCOPED_TRACE(std::string(what) + (plain ? ", plain" : ""));
            TempDir dir;
            const std::string path = dir.write("centro.xml", school(plain));
            Document copy;
            ASSERT_TRUE(copy.loadCopy(path).ok);
            change(path);
            EXPECT_EQ(savedWithContent(copy, dir.file("copia.xml")), expectedFrom(school(plain), dir));
        }
    }
}

// Without a temporary copy (none can be made, or the disk fills while it is written) the
// content is read again from the file as it is saved: the same bytes still.
TEST(CopiedContent, WithoutATemporaryCopyTheFileIsReadAgainAtSave) {
    const std::vector<std::pair<const char*, int>> faults = {{"openTemporary", 1}, {"write", 1}, {"write", 4}};
    for (const bool plain : {true, false})
    for (const auto& [operation, occurrence] : faults) {
        SCOPED_TRACE(std::string(operation) + " " + std::to_string(occurrence) + (plain ? ", plain" : ""));
        TempDir dir;
        const std::string path = dir.write("centro.xml", school(plain));
        Document copy;
        {
            FaultPlatform failing;
            failing.failOn(operation, occurrence);
            const qv::base::ScopedPlatform scoped(failing);
            ASSERT_TRUE(copy.loadCopy(path).ok);
            EXPECT_TRUE(failing.failed());
        }
        EXPECT_TRUE(copy.documentElement().children("materias").empty());
        EXPECT_EQ(savedWithContent(copy, dir.file("copia.xml")), expectedFrom(school(plain), dir));
    }
}

TEST(CopiedContent, ACopyThatCannotBeReadBackLeavesTheEarlierOutput) {
    TempDir dir;
    const std::string path = dir.write("centro.xml", school());
    const std::string output = dir.write("salida.xml", "anterior");
    for (int occurrence : {1, 3}) {
        SCOPED_TRACE(occurrence);
        Document copy;
        ASSERT_TRUE(copy.loadCopy(path).ok);
        FaultPlatform failing;
        failing.failOn("readAt", occurrence);
        const qv::base::ScopedPlatform scoped(failing);
        EXPECT_EQ(savedWithContent(copy, output),
                  "no guardado: No se puede convertir el documento XML a texto para guardarlo en «" + output + "»");
        EXPECT_TRUE(failing.failed());
        EXPECT_EQ(readFile(output), "anterior");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

// The reading that copies what the parser's events do not (CDATA among it) gets a CDATA section
// as the file has it, line ends of two characters included, where the whole read makes each a
// single line feed: such a file is read whole, and written as the tree writes it.
TEST(CopiedContent, ACdataSectionWithLineEndsOfTwoCharactersIsWrittenAsTheTreeHasIt) {
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"under the root", "<r>\r\n<![CDATA[a\r\nb]]>\r\n<h>x</h></r>"},
        {"deep down", "<r>\r\n<h><m><![CDATA[a\r\nb\rc]]></m></h>\r\n</r>"},
        {"after content the events copy",
         school(true).insert(school(true).rfind("</datosGHC>"), "<h><![CDATA[\r\n]]></h>")},
    };
    for (const bool spool : {true, false}) {
        for (const auto& [what, content] : inputs) {
            SCOPED_TRACE(std::string(what) + (spool ? "" : ", without a temporary copy"));
            TempDir dir;
            const std::string path = dir.write("f.xml", content);
            Document copy;
            {
                FaultPlatform failing;
                if (!spool) failing.failOn("openTemporary", 1);
                const qv::base::ScopedPlatform scoped(failing);
                ASSERT_TRUE(copy.loadCopy(path).ok);
            }
            EXPECT_EQ(savedWithContent(copy, dir.file("copia.xml")), expectedFrom(content, dir));
        }
    }
}

// Paths that meet the copy at each of its ways: a child of the root gone into ("/r/l", which
// leads on) or held whole ("/r/h"), an element the copy writes whole ("/r/l/e") and elements
// inside one ("/r/m/e" leads on to "/r/m/e/a").
const std::vector<std::string> kPaths = {"/r/l", "/r/l/e", "/r/h", "/r/m/e", "/r/m/e/a"};
bool leadsOn(std::size_t path) { return path == 0 || path == 3; }

// What a reader of an element can see of it; of one given as it starts, its name and attributes.
std::string dump(std::size_t path, const Node& n) {
    std::string out = std::to_string(path) + ":" + n.name() + "(";
    for (std::size_t i = 0; i < n.attributeCount(); ++i)
        out += n.attributeName(i) + "=" + n.attributeValue(i).value_or("?") + ";";
    if (leadsOn(path)) return out + ")";
    return out + ")[" + n.text() + "]{" + n.childText("a") + "|" + n.firstChild("b").attribute("c").value_or("-") + "}";
}

TEST(CopiedContent, GivesTheElementsAsTheStreamDoesAndWritesAsTheTreeDoes) {
    std::string many = "<r><h n=\"0\"><x/></h>";
    for (int i = 0; i < 3000; ++i)
        many += "<l><e i=\"" + std::to_string(i) + "\"><a>" + std::to_string(i) + "</a></e></l><m><e><a>" +
                std::to_string(i) + "</a><b c=\"d\"/></e></m>\n";
    many += "</r>";
    // The copy from the parser's events stops late, after most elements were given; the reading
    // that copies the file instead must not give those again.
    auto stoppingLate = [&many](const std::string& node) {
        return std::string(many).insert(many.size() - 4, "<h>" + node + "</h>");
    };
    const std::vector<std::pair<const char*, std::string>> inputs = {
        {"each way once",
         "<r><l n=\"1\"><e x=\"1\"><a>uno</a></e>texto<e><b c=\"2\"/></e></l><m><e><a>a1</a><a>a2</a><z><a>no</a></z>"
         "</e><e/></m><h n=\"2\">t<!-- c --><?p q?><![CDATA[<x>]]><t d=\"1\"><u/></t></h></r>"},
        {"held whole and empty, in either form", "<r><h/><h></h><h>\n</h><l></l><l/><m></m></r>"},
        {"elements of the same names elsewhere",
         "<r><e>no</e><x><l><e>no</e></l></x><l><x><e>no</e></x><e>s\xC3\xAD</e></l><m><a>no</a><e><x><a>no</a></x></e></m></r>"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r><h c=\"\xD1\">\xE1<t>&#8364;</t></h>"
                       "<m><e><a>\xE9</a></e></m></r>"},
        {"namespaces", "<r xmlns=\"urn:d\" xmlns:p=\"urn:p\"><h p:n=\"1\"><p:x/></h><l><e><a>x</a></e><p:e>no</p:e></l></r>"},
        {"a root that is not on the paths", "<otra><l><e>no</e></l><h>no</h></otra>"},
        {"many, across the reader's pieces", many},
        {"many, then CDATA", stoppingLate("<![CDATA[<x>]]>")},
        {"CDATA with line ends of two characters", stoppingLate("<![CDATA[x\r\ny\rz]]><t><![CDATA[\r\n]]></t>")},
        {"many, then an instruction", stoppingLate("<?p q?>")},
        {"many, then a reference in an attribute", stoppingLate("<t v=\"a &amp; b\"/>")},
        {"many, then a namespace", stoppingLate("<p:t xmlns:p=\"urn:p\"/>")},
        {"many, then a name beyond ASCII", stoppingLate("<a\xC3\xB1o/>")},
        {"an encoding whose bytes libxml2 makes",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><r><l><e><a>\xA4</a></e></l><h c=\"\xE1\"/></r>"},
        {"no encoding named, characters beyond ASCII",
         "<r><l><e x=\"\xC3\xA9\"><a>\xE2\x82\xAC &#13;\t</a></e></l><h><!-- \xC3\xB1 --></h><h></h></r>"},
    };
    for (const auto& [what, content] : inputs) {
        SCOPED_TRACE(what);
        TempDir dir;
        const std::string path = dir.write("f.xml", content);
        std::vector<std::string> fromStream;
        std::vector<std::string> fromCopy;
        std::string root;
        ASSERT_TRUE(qv::xml::streamElements(
            path, kPaths, [&](std::size_t i, const Node& n) { fromStream.push_back(dump(i, n)); }, root));
        const qv::xml::ElementVisit visit{kPaths, [&](std::size_t i, const Node& n) { fromCopy.push_back(dump(i, n)); }};
        Document copy;
        const qv::xml::LoadResult loaded = copy.loadCopy(path, &visit);
        ASSERT_TRUE(loaded.ok);
        EXPECT_TRUE(loaded.elementsGiven);
        EXPECT_EQ(fromCopy, fromStream);
        EXPECT_EQ(savedWithContent(copy, dir.file("copia.xml")), expectedFrom(content, dir));
    }
}

}  // namespace
