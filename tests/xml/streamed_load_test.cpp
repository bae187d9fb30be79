// Reading only the outline of a file (the root and what lies outside it) as a stream must give
// what the whole tree gives to a caller that looks no deeper: the same root and attributes, the
// same output once the root is replaced, and for a file that cannot be read the same message.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "xml/document.h"

using qv::test::readFile;
using qv::test::TempDir;
using qv::xml::Document;
using qv::xml::LoadResult;
using qv::xml::Node;

namespace {

// Each entry is a case label and the exact bytes of a file. No expected result is stored: the
// whole-tree load of the same bytes supplies it, so a new entry is just another input.
struct Input {
    const char* what;
    // A std::string and not a C string, because the UTF-16 inputs hold zero bytes, which would end
    // a C string at its first character.
    std::string content;
};

// Widens each byte to two by adding a zero high byte, so "<r>" becomes FF FE 3C 00 72 00 3E 00.
// Pass it ASCII: a UTF-8 sequence would come out as several separate characters.
std::string utf16le(const std::string& ascii) {
    // The mark of order says that the low byte comes first. The input with no declaration has
    // nothing else in it that names its encoding.
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out.push_back(c);
        out.push_back('\0');
    }
    return out;
}

// A root holding enough content that the reader takes it in many pieces.
std::string manyChildren() {
    // The comment before the root and the instruction after it lie outside the root, so an outline
    // has to keep them while dropping everything between.
    std::string content = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!-- antes -->\n"
                          "<centro codigo_interno=\"50001\" nombre=\"I.E.S. \xC1vila\" curso=\"2024\" version=\"2\">";
    // Each child takes 73 to 77 bytes, so the file passes 1.5 million. The literal is split after
    // \xED because the "a" that follows is a hexadecimal digit and would be read as part of the
    // escape.
    for (int i = 0; i < 20000; ++i)
        content += "<profesor id=\"" + std::to_string(i) + "\"><nombre>Mar\xED" "a &amp; <![CDATA[<x>]]></nombre></profesor>\n";
    // One case appends a second root to this result, which puts its fault after all of the content
    // and tests the line and column there.
    return content + "</centro>\n<?despues fin?>\n";
}

// Must stay above kInputs, which reads it during its own initialisation: objects in one source
// file are initialised in the order they are written.
const std::string kHeader = "codigo_interno=\"1\" nombre=\"Centro\" curso=\"2024\" version=\"1\"";

// Shared by the outline test and the copy test. Entries that fail to load belong here too: for
// those the tests compare the load results and go on to the next.
const std::vector<Input> kInputs = {
    {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<centro nombre=\"Peñas \xD1 \xE9\" a=\"1\"><x>\xE1</x></centro>"},
    {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><centro nombre=\"\x80 \x93g\x94 \x8A\">\x80</centro>"},
    {"UTF-8 beyond Windows-1252",
     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<centro nombre=\"\xCE\xA9 \xE2\x82\xAC \xC3\xB1\">\xCE\xA9</centro>\n"},
    {"no declaration", "<centro " + kHeader + "><a/></centro>"},
    {"UTF-16", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><centro nombre=\"x\"><a>b</a></centro>")},
    {"standalone and version 1.1",
     "<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?><centro " + kHeader + "/>"},
    {"comments and processing instructions outside the root",
     "<?xml version=\"1.0\"?>\n<!-- uno -->\n<?pi datos?>\n<centro " + kHeader +
         "><!-- dentro --><?pi dentro?></centro>\n<!-- dos -->\n<?fin?>\n"},
    {"CDATA and entities", "<centro nombre=\"a &amp; b &#233; &#x20AC; &lt;&gt; &quot;\" tab=\"a&#9;b&#10;c\">"
                           "<![CDATA[ <no> & ]]>&amp;&#233;</centro>"},
    {"line ends and tabs in attributes", "<centro nombre=\"a\r\nb\tc\n d\"/>"},
    {"default namespace", "<centro xmlns=\"urn:sigad\" " + kHeader + "><hijo/></centro>"},
    {"prefixed root and attributes",
     "<s:centro xmlns:s=\"urn:sigad\" xmlns:o=\"urn:otro\" s:nombre=\"n\" o:curso=\"c\" nombre=\"m\"/>"},
    {"namespace used only below the root", "<centro " + kHeader + "><p:x xmlns:p=\"urn:p\"/></centro>"},
    {"xml:lang", "<centro xml:lang=\"es\" nombre=\"n\"/>"},
    {"empty root", "<centro/>"},
    {"empty root with an end tag", "<centro></centro>"},
    {"a school's worth of content", manyChildren()},
    {"document type with an entity",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE centro [<!ENTITY n \"Nombre\"><!ATTLIST centro curso CDATA \"2023\">]>\n"
     "<centro nombre=\"&n; largo\">&n;</centro>"},
    {"document type without a subset", "<!DOCTYPE centro><centro nombre=\"n\"/>"},
    // Faults: the same message, line and column as the whole read.
    {"empty file", ""},
    {"no root", "<?xml version=\"1.0\"?>\n<!-- nada -->\n"},
    {"mismatched tag deep inside", "<centro " + kHeader + ">\n<a>\n<b></a>\n</b></centro>"},
    {"content after the root", "<centro/>\n<otro/>"},
    {"cut short", "<centro nombre=\"n\"><a>"},
    {"undefined entity below the root", "<centro><a>&nada;</a></centro>"},
    {"undefined entity in the root's attribute", "<centro nombre=\"&nada;\"/>"},
    {"unknown encoding", "<?xml version=\"1.0\" encoding=\"no-existe\"?><centro/>"},
    {"bytes that are not UTF-8", "<centro nombre=\"\xE9\xFF\"/>"},
    {"undeclared prefix", "<centro " + kHeader + "><p:a/></centro>"},
    {"a fault after a long content", manyChildren() + "<otro/>"},
    // What a copy of the root's content meets.
    {"content at every depth",
     "<datosGHC a=\"1\">\n  <materias>\n    <materia id=\"1\"><nombre>Lengua &amp; Literatura</nombre><vacio/>"
     "<vacio2></vacio2><m><n><o p=\"q\">hondo</o></n></m></materia>\n  </materias>\n  <sueltas/>\n  <vacias></vacias>\n"
     "  texto suelto &lt; &gt; \"comillas\" 'apostrofes'\n  <!-- c --><?pi x?><![CDATA[ a<b ]]>\n"
     "  <horario><tramo dia=\"0\"><aula id=\"A\"/></tramo></horario>\n</datosGHC>\n"},
    {"only text in the root", "<datosGHC>solo texto &amp; nada m\xC3\xA1s</datosGHC>"},
    {"only an empty child", "<datosGHC><a/></datosGHC>"},
    {"namespaces below the root",
     "<g:datosGHC xmlns:g=\"urn:g\" xmlns=\"urn:d\"><g:materias><materia xmlns:h=\"urn:h\" h:x=\"1\"><h:n>x</h:n>"
     "</materia></g:materias><otro xmlns=\"\"><g:b/></otro></g:datosGHC>"},
    {"character references beyond ISO-8859-1",
     "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"&#8364;&#x3A9;\"><b c=\"&#8364; \xE9\">&#8364; &#x3A9; \xE9</b>"
     "<c>&#8364;</c></r>"},
    {"character references beyond Windows-1252",
     "<?xml version=\"1.0\" encoding=\"windows-1252\"?><r><b c=\"&#x3A9; \x80\">&#x3A9; \x80 \x81</b><c>&#x3A9;</c></r>"},
    {"beyond ASCII without a declaration",
     "<r a=\"\xC3\xA9\"><b c=\"\xC3\xA9 &#8364;\">\xC3\xA9 \xE2\x82\xAC</b><c>\xE2\x82\xAC</c></r>"},
    {"declared UTF-8", "<?xml version=\"1.0\" encoding=\"utf-8\"?><r><b c=\"\xC3\xA9\">\xCE\xA9</b><c>x</c></r>"},
    {"line ends", "<r a=\"x&#13;y&#10;z\">\r\n<b c=\"&#13;\">a\r\nb&#13;c</b>\r\n<c>&#13;</c></r>"},
    {"a long text", "<r><b>" + std::string(100000, 'x') + "</b>" + std::string(70000, 'y') + "<c/></r>"},
    {"ISO-8859-15", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><r><b>\xA4 \xE9</b></r>"},
    {"UTF-16 without a declaration", utf16le("<r><b c=\"d\">e</b><f/></r>")},
    {"UTF-16 content", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><b c=\"d\">e</b><f/></r>")},
};

// What a caller that replaces the root makes of the document: the root's name and attributes
// carried into a new root, written out.
std::string withRootReplaced(Document& doc) {
    const Node root = doc.documentElement();
    // The name and attributes are copied into strings first, because removeRoot below takes the
    // root they come from out of the document.
    const std::string name = root.name();
    std::vector<std::pair<std::string, std::string>> attributes;
    for (std::size_t i = 0; i < root.attributeCount(); ++i) {
        const std::string attribute = root.attributeName(i);
        // Read as UTF-8 because attribute() gives "?" for a character that Windows-1252 lacks,
        // such as the omega in some inputs, and a difference there would be hidden. The fallback
        // text tells an attribute not found by its name from an empty one.
        attributes.emplace_back(attribute, root.attributeUtf8(attribute).value_or("(ninguno)"));
    }
    doc.removeRoot();
    Node copy = doc.createElement(name.empty() ? "raiz" : name);
    for (const auto& [attribute, value] : attributes) copy.setAttributeUtf8(attribute, value);
    // The new root gets this one fixed child and none of the old content, which an outline lacks
    // and a whole tree has. What can still differ is the root's attributes and what surrounds the
    // root.
    copy.appendChild(doc.createElement("solucion_horario"));
    doc.appendRoot(copy);
    return doc.toString();
}

// Gives "centro: nombre=n" for <centro nombre="n"/> and "centro:" for <centro/>. Attributes are
// listed in index order, so a change of order also shows as a difference.
std::string rootSummary(const Node& root) {
    std::string out = root.name() + ":";
    for (std::size_t i = 0; i < root.attributeCount(); ++i)
        out += " " + root.attributeName(i) + "=" + root.attributeUtf8(root.attributeName(i)).value_or("?");
    return out;
}

TEST(StreamedLoad, GivesWhatTheWholeTreeGivesAboveTheRootsContent) {
    TempDir dir;
    for (const Input& input : kInputs) {
        SCOPED_TRACE(input.what);
        const std::string path = dir.write("entrada.xml", input.content);
        Document tree;
        Document outline;
        // Both loads take the same path, since the results compared below include it.
        const LoadResult whole = tree.load(path);
        const LoadResult streamed = outline.loadOutline(path);
        // An ASSERT, since the document comparisons below need both loads to have ended alike. It
        // ends the test, so later inputs are not tried.
        ASSERT_EQ(streamed.ok, whole.ok);
        EXPECT_EQ(streamed.unreadable, whole.unreadable);
        EXPECT_EQ(streamed.message, whole.message);
        EXPECT_EQ(streamed.line, whole.line);
        EXPECT_EQ(streamed.column, whole.column);
        EXPECT_EQ(streamed.path, whole.path);
        if (!whole.ok) continue;
        EXPECT_EQ(rootSummary(outline.documentElement()), rootSummary(tree.documentElement()));
        // Comes after the summaries because it removes the root of both documents.
        EXPECT_EQ(withRootReplaced(outline), withRootReplaced(tree));
    }
}

// What a write-back makes of a document: a new element at the end of the root, its content
// written as the file is saved.
std::string withContentAdded(Document& doc, const std::string& path) {
    Node added = doc.createElement("horario");
    // The element has to be in the tree before the save, which takes it as the place where the
    // streamed content goes.
    doc.documentElement().appendChild(added);
    const auto saved = doc.save(path, added, [](qv::xml::ElementWriter& w) {
        // Values are in Windows-1252. The second mixes an accented letter, markup, the euro, which
        // ISO-8859-1 lacks, and a quote; the third tries an empty attribute and an empty text.
        for (const char* value : {"1", "\xE9 <&> \x80 \"", ""}) {
            w.start("tramo");
            // The attribute goes in before "aula" starts, while "tramo" is still the open element.
            // The first end() closes "aula" and the second "tramo", so "1" gives <tramo
            // dia="1"><aula>1</aula></tramo>.
            w.attribute("dia", value);
            w.start("aula");
            w.text(value);
            w.end();
            w.end();
        }
    });
    // A refused save comes back as its message, so if just one of the two documents is refused,
    // the failed comparison says why.
    return saved.ok ? readFile(path) : "no guardado: " + saved.message;
}

TEST(StreamedLoad, ACopiedContentIsWrittenAsTheWholeTreeWritesIt) {
    TempDir dir;
    for (const Input& input : kInputs) {
        SCOPED_TRACE(input.what);
        const std::string path = dir.write("entrada.xml", input.content);
        Document tree;
        Document copy;
        const LoadResult whole = tree.load(path);
        const LoadResult streamed = copy.loadCopy(path);
        ASSERT_EQ(streamed.ok, whole.ok);
        EXPECT_EQ(streamed.message, whole.message);
        EXPECT_EQ(streamed.line, whole.line);
        EXPECT_EQ(streamed.column, whole.column);
        if (!whole.ok) continue;
        EXPECT_EQ(rootSummary(copy.documentElement()), rootSummary(tree.documentElement()));
        // For most inputs that load, the copy's tree lacks the root's content, yet its output must
        // show it in full, as the whole tree's does.
        EXPECT_EQ(copy.toString(), tree.toString());
        ASSERT_TRUE(copy.save(dir.file("copia.xml")).ok);
        ASSERT_TRUE(tree.save(dir.file("arbol.xml")).ok);
        EXPECT_EQ(readFile(dir.file("copia.xml")), readFile(dir.file("arbol.xml")));
        // Kept last because it adds an element to both documents. It also writes over the two
        // files saved above, whose bytes have been compared by then.
        EXPECT_EQ(withContentAdded(copy, dir.file("copia.xml")), withContentAdded(tree, dir.file("arbol.xml")));
    }
}

TEST(StreamedLoad, ACopyHoldsNoneOfTheContentUnlessTheFileNeedsTheWholeRead) {
    TempDir dir;
    const std::string path = dir.write("entrada.xml", manyChildren());
    Document doc;
    ASSERT_TRUE(doc.loadCopy(path).ok);
    // The file holds 20000 of these elements, so an empty list shows that the content did not
    // become nodes.
    EXPECT_TRUE(doc.documentElement().children("profesor").empty());
    const std::string utf16 = dir.write("utf16.xml", utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><r><a>b</a></r>"));
    // The same Document is loaded again, and the lookup below must find the second file's content.
    // UTF-16 is a case that is read whole, so here the child is in the tree.
    ASSERT_TRUE(doc.loadCopy(utf16).ok);
    EXPECT_EQ(doc.documentElement().childText("a"), "b");
}

TEST(StreamedLoad, KeepsNothingOfTheRootsContent) {
    TempDir dir;
    const std::string path = dir.write("entrada.xml", manyChildren());
    Document doc;
    ASSERT_TRUE(doc.loadOutline(path).ok);
    EXPECT_TRUE(doc.documentElement().children("profesor").empty());
    // The line ends between the children are text of the root too, so an empty string shows that
    // even those were dropped.
    EXPECT_EQ(doc.documentElement().text(), "");
    // The root's own attributes survive. \xC1 is the same letter in the file's ISO-8859-1 and in
    // the Windows-1252 that attribute() returns.
    EXPECT_EQ(doc.documentElement().attribute("nombre"), "I.E.S. \xC1vila");
    // The content that a document type declaration could change is read whole.
    const std::string typed = dir.write("tipo.xml", "<!DOCTYPE centro><centro><a>b</a></centro>");
    ASSERT_TRUE(doc.loadOutline(typed).ok);
    EXPECT_EQ(doc.documentElement().childText("a"), "b");
}

TEST(StreamedLoad, AFileThatCannotBeReadIsSaidAsByTheWholeRead) {
    TempDir dir;
    // Two ways to be unreadable: a name that does not exist, and the directory itself, which
    // exists but cannot be read as a file.
    for (const std::string& path : {dir.file("no-existe.xml"), dir.str()}) {
        SCOPED_TRACE(path);
        Document tree;
        Document outline;
        const LoadResult whole = tree.load(path);
        const LoadResult streamed = outline.loadOutline(path);
        // Checked outright and not just against the whole load, since two loads that both wrongly
        // succeeded would agree with each other.
        EXPECT_FALSE(streamed.ok);
        EXPECT_TRUE(streamed.unreadable);
        EXPECT_EQ(streamed.message, whole.message);
    }
}

}  // namespace
