/*
 * Drives `Document` and `Node` from the outside: documents are written to a temporary folder or
 * given as bytes, loaded, queried, edited and saved, and what comes back is compared byte for
 * byte. Two encodings run through all of it: the plain calls such as `text()` and `attribute()`
 * speak Windows-1252, with "?" for a character it lacks, while the calls with Utf8 in their name
 * keep every character. Most tests are tables of cases walked by one loop, with `SCOPED_TRACE`
 * naming the row that failed. Failed loads are checked as closely as good ones: line, column,
 * exact Spanish message, and a document left without a root. The fixture `XmlFiles` gives its
 * tests a folder of their own, and `XmlQueries` a small document loaded afresh for each test.
 */
#include "xml/document.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "xml/element_stream.h"

namespace fs = std::filesystem;
using qv::xml::Document;
using qv::xml::Node;

namespace {

// Fixture for the tests that need real files. Google Test builds a new one for each test, so a
// name like "in.xml" can be reused without meeting a file of another test; within a test, a loop
// that writes the same name again works on the later contents.
class XmlFiles : public testing::Test {
protected:
    // Only joins the name to the folder and creates nothing, so it also serves for files that must
    // not exist and for output still to be saved.
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Returns the full path of what it wrote, so that the call can stand directly as the argument
    // of a load.
    std::string write(const std::string& name, const std::string& bytes) const {
        qv::test::writeFile(path(name), bytes);
        return path(name);
    }

    // The names in the folder, so a test can see that no temporary file was left behind.
    std::vector<std::string> entries() const {
        // Sorted because a directory iterator gives its entries in no fixed order. It doesn't go
        // into subfolders: a folder counts as one name.
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before `dir_`: members are initialised in order of declaration, and
    // `dir_` is a reference taken from this object.
    qv::test::TempDir tmp_;
    const fs::path& dir_ = tmp_.path();
};

// ---------------------------------------------------------------------------------------
// Reading text in the document's encoding

struct EncodingCase {
    // One input file and what must be read from it. `file` holds raw bytes in the encoding the row
    // is about, while the two expected values are in the one encoding that `text()` and
    // `attribute()` answer in.
    const char* what;
    std::string file;
    std::string text;       // Windows-1252
    std::string attribute;  // Windows-1252
};

TEST_F(XmlFiles, TextAndAttributesArriveAsWindows1252) {
    // The literals are cut after escapes like "\xF1" because a hex escape takes every hex digit
    // that follows: "\xF1a" would be read as one number. The expected values show the conversion:
    // the euro sign is E2 82 AC in UTF-8 and arrives as the single byte 80, and a character with
    // no byte in Windows-1252 arrives as one "?", however many bytes it took.
    const EncodingCase cases[] = {
        {"ISO-8859-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
         "<r v=\"Espa\xF1" "a \xC1\xE9\">Espa\xF1" "a \xC1\xE9</r>",
         "Espa\xF1" "a \xC1\xE9", "Espa\xF1" "a \xC1\xE9"},
        {"Windows-1252 with its own 0x80..0x9F characters",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n"
         "<r v=\"\x80 \x93x\x94 \x9C\x8A\">\x80 \x93x\x94 \x9C\x8A</r>",
         "\x80 \x93x\x94 \x9C\x8A", "\x80 \x93x\x94 \x9C\x8A"},
        {"UTF-8 declared",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<r v=\"Espa\xC3\xB1" "a \xE2\x82\xAC\">Espa\xC3\xB1" "a \xE2\x82\xAC</r>",
         "Espa\xF1" "a \x80", "Espa\xF1" "a \x80"},
        {"UTF-8 without declaration", "<r v=\"\xC3\x91u\">\xC3\x91u</r>", "\xD1u", "\xD1u"},
        {"character outside Windows-1252",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r v=\"a\xE4\xB8\xAD" "b\">a\xE4\xB8\xAD" "b</r>",
         "a?b", "a?b"},
        {"character reference outside Windows-1252", "<r v=\"&#x4E2D;&#xE1;\">&#x3A9;&#233;</r>", "?\xE9", "?\xE1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        const auto loaded = doc.load(write("in.xml", c.file));
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_EQ(doc.documentElement().text(), c.text);
        // `attribute` gives an optional, so an attribute that is missing fails this comparison
        // even if the expected value were empty.
        EXPECT_EQ(doc.documentElement().attribute("v"), c.attribute);
    }
}

// Reads `content`, written to `file`, in every way the converters read a file: each load must
// refuse a file whose declaration says another encoding than the one it is written in (with
// `refusal`, on line 1), or read "Ramón" from the attribute v of its root.
void expectReadEveryWay(const std::string& file, const std::string& content, const std::string* refusal) {
    // Each way of loading has a document of its own, declared outside the table because the rows
    // hold references to them. All four loads run while the table is being built, in the order
    // written; the loop below only looks at the results.
    Document load, outline, copy, memory;
    const struct {
        const char* how;
        Document& doc;
        qv::xml::LoadResult loaded;
    } reads[] = {
        {"load", load, load.load(file)},
        {"loadOutline", outline, outline.loadOutline(file)},
        {"loadCopy", copy, copy.loadCopy(file)},
        {"loadFromMemory", memory, memory.loadFromMemory(content)},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(r.how);
        if (!refusal) {
            // A failed `ASSERT` leaves only this helper, not the test that called it: the
            // remaining readers of this file are skipped, and the calling loop goes on with its
            // next case.
            ASSERT_TRUE(r.loaded.ok) << r.loaded.message;
            EXPECT_EQ(r.doc.documentElement().attribute("v"), "Ram\xF3n");
            continue;
        }
        EXPECT_FALSE(r.loaded.ok);
        EXPECT_EQ(r.loaded.line, 1);
        EXPECT_EQ(r.loaded.message, *refusal);
        // A refusal must also leave no root behind, so that a caller who ignores the result can't
        // work on half a document.
        EXPECT_TRUE(r.doc.documentElement().isNull());
    }
    // The stream a page is made from, which falls back to the whole load where it cannot go on.
    std::string root;
    // Only the returned value matters here, so the callback does nothing and `root` isn't looked
    // at: streaming must succeed for just those files that the four loads accept.
    EXPECT_EQ(qv::xml::streamElements(file, {}, [](std::size_t, const Node&) {}, root), refusal == nullptr);
}

// A file saved with a byte order mark by an editor that left the declaration as it was: where
// the declaration names another encoding, libxml2 would read it by the declaration, and every
// accented letter of a file saved as UTF-8 would come out as two others without a word. Such a
// file is refused in every way a file is read; a declaration that agrees with the mark, or none,
// reads as the mark says.
TEST_F(XmlFiles, AByteOrderMarkTheDeclarationContradictsIsRefused) {
    const std::string utf8 = "\xEF\xBB\xBF", le = "\xFF\xFE", be = "\xFE\xFF";
    // The UTF-16 forms of an ASCII declaration and of the body, whose text is "Ramón".
    auto utf16 = [](const std::string& text, bool little) {
        // Turns the UTF-8 text into UTF-16 without a mark, one unit of two bytes per character. It
        // knows ASCII and the one letter these bodies use, which is enough here; any other
        // accented letter would come out as two wrong units.
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            unsigned unit = static_cast<unsigned char>(text[i]);
            // The letter takes two bytes in UTF-8, so the extra `++i` steps over the second.
            // Without it B3 would be written as a character of its own.
            if (text.compare(i, 2, "\xC3\xB3") == 0) unit = 0xF3, ++i;  // the one letter beyond ASCII
            const char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
            // With braces the string is made of the two characters themselves, a zero byte
            // included; with parentheses the first would be taken as a repeat count. "R" (0x52)
            // becomes 52 00 in little-endian order and 00 52 in big-endian.
            out += little ? std::string{lo, hi} : std::string{hi, lo};
        }
        return out;
    };
    auto declared = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
    };
    const std::string body = "<r v=\"Ram\xC3\xB3n\">Ram\xC3\xB3n</r>";
    // The rows come in two groups: first marks that the declaration contradicts, then pairs that
    // must load. Agreement isn't plain equality of names: "utf-8" in lower case agrees with its
    // mark, and a UTF-16LE mark agrees with both UTF-16 and UTF-16LE, but not with UTF-16BE.
    const struct {
        const char* what;
        std::string file;
        const char* refusal;  // the encoding quoted in the message, null when it reads "Ramón"
        const char* mark;
        // The default lets the rows leave this field out; only those whose declared encoding gets
        // the Notepad hint set it.
        bool ansi = false;  // the declared encoding is Notepad's ANSI
    } cases[] = {
        {"UTF-8 mark, ISO-8859-1 declared", utf8 + declared("ISO-8859-1") + body, "ISO-8859-1", "UTF-8", true},
        {"UTF-8 mark, windows-1252 declared, single quotes",
         utf8 + "<?xml version='1.0'  encoding = 'windows-1252'?>" + body, "windows-1252", "UTF-8", true},
        {"UTF-8 mark, UTF-16 declared", utf8 + declared("UTF-16") + body, "UTF-16", "UTF-8"},
        {"UTF-16LE mark, ISO-8859-1 declared", le + utf16(declared("ISO-8859-1") + body, true), "ISO-8859-1",
         "UTF-16", true},
        {"UTF-16BE mark, ISO-8859-1 declared", be + utf16(declared("ISO-8859-1") + body, false), "ISO-8859-1",
         "UTF-16", true},
        {"UTF-16LE mark, UTF-16BE declared", le + utf16(declared("UTF-16BE") + body, true), "UTF-16BE", "UTF-16"},
        {"UTF-8 mark, UTF-8 declared", utf8 + declared("utf-8") + body, nullptr, nullptr},
        {"UTF-8 mark, no declaration", utf8 + body, nullptr, nullptr},
        {"UTF-8 mark, declaration without encoding", utf8 + "<?xml version=\"1.0\"?>" + body, nullptr, nullptr},
        {"UTF-16LE mark, UTF-16 declared", le + utf16(declared("UTF-16") + body, true), nullptr, nullptr},
        {"UTF-16LE mark, UTF-16LE declared", le + utf16(declared("UTF-16LE") + body, true), nullptr, nullptr},
        {"UTF-16BE mark, UTF-16BE declared", be + utf16(declared("UTF-16BE") + body, false), nullptr, nullptr},
        {"UTF-16LE mark, UTF-8 declared, as libxml2 reads it", le + utf16(declared("UTF-8") + body, true), nullptr,
         nullptr},
        {"no mark, ISO-8859-1 declared", declared("ISO-8859-1") + "<r v=\"Ram\xF3n\">Ram\xF3n</r>", nullptr,
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the `if` because its address is handed to the helper below. It holds
        // the whole message, in which the declared encoding is quoted twice and the mark's
        // encoding both as the finding and as the suggested new declaration.
        std::string refusal;
        if (c.refusal)
            refusal = std::string("empieza con la marca de ") + c.mark + ", pero su declaración dice que está en «" +
                      c.refusal +
                      "»: no se puede saber cuál de las dos vale, y leído con la que no es cambiarían sus letras "
                      "acentuadas. Guárdelo de nuevo en «" +
                      c.refusal + "»" + (c.ansi ? " (ANSI en el Bloc de notas)" : "") +
                      " sin marca, o cambie la declaración a encoding=\"" + c.mark + "\"";
        // The same bytes go to the disk and to the in-memory reader. A null pointer instead of a
        // message tells the helper that the file must load.
        expectReadEveryWay(write("marca.xml", c.file), c.file, c.refusal ? &refusal : nullptr);
    }
}

// The same editor without a mark: a file that declares an 8-bit encoding and whose letters
// beyond ASCII all make whole UTF-8 sequences is UTF-8, which read as it declares would turn
// "Ramón" into "RamÃ³n". A Spanish text really in ISO-8859-1 or windows-1252 never reads so.
TEST_F(XmlFiles, UTF8UnderAnEightBitDeclarationIsRefused) {
    auto declared = [](const char* encoding) {
        return std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>\n";
    };
    // The same element in two encodings: the accented letter is C3 B3 here and the single byte F3
    // in the next one. F3 followed by "n" is no UTF-8 sequence, which is what tells the two apart.
    const std::string utf8Body = "<r v=\"Ram\xC3\xB3n\">Ram\xC3\xB3n</r>";
    const std::string latin1Body = "<r v=\"Ram\xF3n\">Ram\xF3n</r>";
    // A letter split between the bytes read ahead of the parser and the first piece it reads.
    std::string split = declared("ISO-8859-1") + "<r v=\"Ram\xC3\xB3n\"><!--";
    // The padding brings the text to 511 bytes, so that C3 is the last of the first 512 bytes and
    // B3 the first after them. What precedes is 62 bytes long, so 449 spaces are added. It must
    // stay under 512, or the subtraction would wrap round to a huge unsigned count.
    split += std::string(511 - split.size(), ' ') + "\xC3\xB3 -->Ram\xC3\xB3n</r>";
    // Making whole UTF-8 sequences isn't enough to be refused. In the row with "CANCI\xD3\xBB" the
    // two bytes form a valid sequence, U+04FB, a Cyrillic letter, yet read as Windows-1252 they
    // are "Ó»", which is plausible Spanish, and the file must load. Every accepted row keeps
    // "Ramón" in the attribute `v`, as the helper requires; the row that is pure ASCII writes it
    // as `&#243;`, which is 0xF3.
    const struct {
        const char* what;
        std::string file;
        const char* refusal;  // the encoding quoted in the message, null when it reads "Ramón"
        bool ansi;
    } cases[] = {
        {"ISO-8859-1 declared", declared("ISO-8859-1") + utf8Body, "ISO-8859-1", true},
        {"windows-1252 declared, a euro sign", declared("windows-1252") + "<r v=\"Ram\xC3\xB3n\">\xE2\x82\xAC</r>",
         "windows-1252", true},
        {"ISO-8859-15 declared", declared("iso-8859-15") + utf8Body, "iso-8859-15", false},
        {"a letter across the first read", split, "ISO-8859-1", true},
        {"ISO-8859-1 in ISO-8859-1", declared("ISO-8859-1") + latin1Body, nullptr, false},
        {"windows-1252 with its quotes", declared("windows-1252") + "<r v=\"Ram\xF3n\">\x93x\x94</r>", nullptr, false},
        {"ASCII only", declared("ISO-8859-1") + "<r v=\"Ram&#243;n\"/>", nullptr, false},
        {"windows-1252 whose only letter beyond ASCII makes a sequence, not one of a Spanish text",
         declared("windows-1252") + "<r v=\"Ram&#243;n\">CANCI\xD3\xBB</r>", nullptr, false},
        {"UTF-8 first, one ISO-8859-1 letter at the end",
         declared("ISO-8859-1") + "<r v=\"Ram\xF3n\">\xC3\xB3</r><!-- \xF1o -->", nullptr, false},
        {"UTF-8 declared", declared("UTF-8") + utf8Body, nullptr, false},
        {"no declaration", utf8Body, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string refusal;
        // The declared name is quoted as the file spells it, so "iso-8859-15" stays in lower case.
        // The suggested new declaration is UTF-8 in every refused row, since that is what the
        // bytes turned out to be.
        if (c.refusal)
            refusal = std::string("su declaración dice que está en «") + c.refusal +
                      "», pero sus letras acentuadas están escritas en UTF-8, como las guarda un editor que no "
                      "cambia la declaración: leída cada una como dice el archivo, cambiaría por dos. Guárdelo de "
                      "nuevo en «" +
                      c.refusal + "»" + (c.ansi ? " (ANSI en el Bloc de notas)" : "") +
                      ", o cambie la declaración a encoding=\"UTF-8\"";
        expectReadEveryWay(write("declarado.xml", c.file), c.file, c.refusal ? &refusal : nullptr);
    }
}

TEST(XmlText, TextGathersAllDescendantsAndExpandsInternalEntities) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<!DOCTYPE r [<!ENTITY n \"\xC3\xB1\">]>\n"
                                   "<r> a<b>b<c>c</c></b><![CDATA[<d>]]>&amp;&n;<!-- no --><?pi x?></r>")
                    .ok);
    // The leading space is kept, the CDATA section and both entities come as plain characters, and
    // neither the comment nor the processing instruction leaves anything.
    EXPECT_EQ(doc.documentElement().text(), " abc<d>&\xF1");
    EXPECT_EQ(doc.documentElement().firstChild("b").text(), "bc");
    EXPECT_EQ(doc.documentElement().childText("b"), "bc");
    // A child that isn't there reads as empty text, so `childText` alone can't tell a missing
    // element from an empty one.
    EXPECT_EQ(doc.documentElement().childText("zz"), "");
    // The same text as the document holds it, and a character Windows-1252 lacks, which
    // text() can only give as "?".
    EXPECT_EQ(doc.documentElement().textUtf8(), " abc<d>&\xC3\xB1");
    // Loads over the earlier content of the same document. The three characters take 3, 3 and 4
    // bytes in UTF-8, and each becomes exactly one "?" in `text()`, the emoji beyond U+FFFF
    // included.
    ASSERT_TRUE(doc.loadFromMemory("<r>\xE7\x8E\x8B<b>\xE6\x9D\x8E</b>&#x1F600;</r>").ok);
    EXPECT_EQ(doc.documentElement().text(), "???");
    EXPECT_EQ(doc.documentElement().textUtf8(), "\xE7\x8E\x8B\xE6\x9D\x8E\xF0\x9F\x98\x80");
    EXPECT_EQ(doc.documentElement().firstChild("b").textUtf8(), "\xE6\x9D\x8E");
    EXPECT_EQ(Node().textUtf8(), "");
}

// The text of a node read where it lies is textUtf8's, and where it lies in several pieces
// the caller is told to put it together.
TEST(XmlText, TextInPlaceIsTheWholeTextOrNothing) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<r><uno> a\xC3\xB1 </uno><cdata><![CDATA[<x>]]></cdata><vacio/>"
                                   "<partes>a<b>b</b></partes><entidad>a&amp;b</entidad><comentario>a<!-- c --></comentario>"
                                   "</r>")
                    .ok);
    const Node r = doc.documentElement();
    for (const char* whole : {"uno", "cdata", "vacio"}) {
        SCOPED_TRACE(whole);
        const auto inPlace = r.firstChild(whole).textUtf8InPlace();
        // "vacio" has no text at all and still must give a value, the empty one. No value means
        // that the text lies in pieces, not that there is none.
        ASSERT_TRUE(inPlace.has_value());
        EXPECT_EQ(*inPlace, r.firstChild(whole).textUtf8());
    }
    EXPECT_EQ(r.firstChild("uno").textUtf8InPlace(), " a\xC3\xB1 ");
    // In "comentario" the whole text is just "a", in one place, but the comment beside it is
    // enough for the answer to be no. A caller must then fall back on `textUtf8()`, which gives
    // the text in both cases.
    for (const char* pieces : {"partes", "comentario"})
        EXPECT_FALSE(r.firstChild(pieces).textUtf8InPlace().has_value()) << pieces;
    // libxml2 joins "a&amp;b" into one text node: either answer must be the whole text.
    const Node entidad = r.firstChild("entidad");
    EXPECT_EQ(entidad.textUtf8InPlace().value_or(entidad.textUtf8()), "a&b");
    // The null node gives an empty value rather than none, so a caller needs no fallback for it.
    EXPECT_EQ(Node().textUtf8InPlace(), "");
}

// ---------------------------------------------------------------------------------------
// Load failures

TEST_F(XmlFiles, MalformedDocumentsFailWithLineAndMessage) {
    const struct {
        const char* what;
        std::string file;
        int line;
    } cases[] = {
        {"mismatched end tag", "<?xml version=\"1.0\"?>\n<r>\n<a></b>\n</r>\n", 3},
        {"unclosed root", "<r>\n<a/>\n", 3},
        {"undefined entity", "<r>\n&nada;</r>", 2},
        {"bytes that are not UTF-8", "<r>\nEspa\xF1" "a</r>", 2},
        {"empty file", "", 1},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><r/>", 1},
        {"markup broken inside an entity", "<!DOCTYPE r [<!ENTITY e \"<a>\">]>\n<r>\n&e;</r>", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        // Gives the document some content first, so that the checks at the end can tell a document
        // that was cleared from one that never held anything.
        ASSERT_TRUE(doc.loadFromMemory("<previous><x/></previous>").ok);
        const auto loaded = doc.load(write("bad.xml", c.file));
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.line, c.line);
        EXPECT_FALSE(loaded.message.empty());
        // The earlier content is gone: nothing of it is found after a failed load.
        EXPECT_TRUE(doc.documentElement().isNull());
        EXPECT_TRUE(doc.selectNodes("/previous/x").empty());
    }
}

// The common faults of a hand-edited or cut file are told in Spanish, where they are; any
// other keeps the parser's own text after a Spanish lead.
TEST_F(XmlFiles, ParserErrorsAreToldInSpanish) {
    // Columns count from 1 and point to where the parser stopped. That can be the offending byte
    // itself, as with the control character, the fifth of its line, or just past the construct, as
    // with the mismatched tag, where `<a>uno</b>` takes ten columns and the error is at 11. The
    // messages are compared whole, so any change of wording must be made here too.
    const struct {
        const char* what;
        std::string file;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"empty file", "", 1, 1, "el archivo está vacío"},
        {"no element at all", "hola\n", 1, 1,
         "no empieza por un elemento XML (no se encuentra el signo «<» de su primera etiqueta)"},
        {"cut short", "<r>\n<a>uno</a>\n", 3, 1,
         "el archivo termina antes de que se cierre el elemento «r» de la línea 1; puede que el archivo esté "
         "incompleto"},
        {"mismatched tag", "<r>\n<a>uno</b>\n</r>", 2, 11,
         "la etiqueta de cierre «</b>» no corresponde a la etiqueta de apertura «<a>» de la línea 2"},
        {"control character", "<r>a\x01</r>", 1, 5, "hay un carácter que no se permite en un archivo XML (código 1)"},
        {"not UTF-8", "<r>\nEspa\xF1" "a</r>", 2, 5,
         "el texto no está escrito en UTF-8, la codificación que declara el archivo o que se supone cuando no "
         "declara ninguna (Bytes: 0xF1 0x61 0x3C 0x2F). Si lo guardó en ANSI, guárdelo de nuevo en UTF-8, o "
         "cambie la declaración a encoding=\"windows-1252\""},
        {"unknown encoding", "<?xml version=\"1.0\" encoding=\"x-no-such\"?><r/>", 1, 41,
         "la codificación «x-no-such» que declara el archivo no se conoce"},
        {"unquoted value", "<r n=1/>", 1, 6, "el valor de un atributo debe ir entre comillas (\" o ')"},
        {"attribute without value", "<r n></r>", 1, 5, "el atributo «n» no tiene valor"},
        {"attribute twice", "<r n='1' n='2'/>", 1, 15, "el atributo «n» aparece dos veces en el mismo elemento"},
        {"less-than in a value", "<r n='a<b'/>", 1, 8,
         "el valor de un atributo contiene el signo «<» (que debe escribirse «&lt;») o le falta la comilla de "
         "cierre"},
        {"attributes run together", "<r n='1'm='2'/>", 1, 9,
         "un atributo está mal escrito: falta el signo «=», las comillas de su valor o el espacio que lo separa "
         "del siguiente"},
        {"undefined entity", "<r>\n&nada;</r>", 2, 7, "la entidad «&nada;» no está definida (el signo «&» se escribe «&amp;»)"},
        {"bare ampersand", "<r>Lengua & Literatura</r>", 1, 12,
         "hay un signo «&» suelto (en un archivo XML se escribe «&amp;»)"},
        {"bare less-than", "<r>\n1 < 2</r>", 2, 4,
         "un signo «<» no va seguido del nombre de un elemento (en un texto, el signo «<» se escribe «&lt;»)"},
        {"two roots", "<r/>\n<s/>", 2, 1,
         "hay algo más tras el cierre del elemento raíz (un archivo XML tiene un único elemento raíz, que lo "
         "contiene todo)"},
        {"end tag not closed", "<r>a</r\n", 2, 1, "falta el signo «>» que cierra una etiqueta"},
        {"comment not closed", "<r/>\n<!-- nota", 2, 10, "un comentario «<!--» no se cierra con «-->»"},
        {"double hyphen in a comment", "<r><!-- a -- b --></r>", 1, 11,
         "un comentario contiene «--», que no se permite dentro de él"},
        {"CDATA not closed", "<r><![CDATA[x</r>", 1, 18, "una sección «<![CDATA[» no se cierra con «]]>»"},
        {"CDATA end in text", "<r>a]]>b</r>", 1, 5,
         "el texto contiene «]]>», que en un archivo XML se escribe «]]&gt;»"},
        {"malformed character reference", "<r>&#xZZ;</r>", 1, 7,
         "una referencia a un carácter («&#…;») está mal escrita"},
        {"declaration not first", "<?xml version=\"1.0\"?>\n<?xml version=\"1.0\"?><r/>", 2, 6,
         "la declaración «<?xml …?>» solo puede ir al principio del archivo"},
        {"version other than 1.0", "<?xml version=\"2.0\"?><r/>", 1, 20,
         "la versión de XML «2.0» que declara el archivo no se admite: debe ser «1.0»"},
        {"elements too deep", [] {
             // 300 open tags and no closing one, so the depth must be noticed before the end of
             // the file is. Each tag takes 3 columns: the 257th, the first beyond the limit of
             // 256, ends at column 771, and the error is reported at 772.
             std::string deep;
             for (int i = 0; i < 300; ++i) deep += "<a>";
             return deep;
         }(),
         1, 772, "hay elementos metidos unos dentro de otros a más niveles de los que se admiten (256)"},
        {"external entity in an attribute", "<!DOCTYPE r [<!ENTITY e SYSTEM \"e.txt\">]>\n<r a=\"&e;\"/>", 2, 10,
         "la entidad «&e;» es externa: su texto está en otro archivo, que no se lee; escriba el texto en lugar de "
         "la referencia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        const std::string file = write("roto.xml", c.file);
        const auto loaded = doc.load(file);
        EXPECT_FALSE(loaded.ok);
        // `unreadable` sets apart a file that couldn't be read at all from one that was read and
        // found wrong. Here it must be false even for the empty file, and the result must name the
        // path just as it was given.
        EXPECT_FALSE(loaded.unreadable);
        EXPECT_EQ(loaded.path, file);
        EXPECT_EQ(loaded.line, c.line);
        EXPECT_EQ(loaded.column, c.column);
        EXPECT_EQ(loaded.message, c.message);
    }
}

TEST_F(XmlFiles, MissingOrUnreadableFileFails) {
    for (const std::string& file : {path("no-such.xml"), dir_.string()}) {
        SCOPED_TRACE(file);
        Document doc;
        const auto loaded = doc.load(file);
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.line, 0);
        EXPECT_TRUE(loaded.unreadable);
        EXPECT_NE(loaded.message.find(file), std::string::npos) << loaded.message;
        EXPECT_TRUE(doc.documentElement().isNull());
    }
}

// ---------------------------------------------------------------------------------------
// Safe parsing: a document must never pull in a local file

TEST_F(XmlFiles, ExternalEntitiesAreNotLoaded) {
    // The files to be pulled in really exist and hold a word that can be searched for, so its
    // absence from the result means it wasn't read, not that there was nothing to read.
    const std::string secret = write("secret.txt", "TOPSECRET");
    write("secret.dtd", "<!ENTITY e \"TOPSECRET\">");
    const std::string secretDtd = path("secret.dtd");
    const struct {
        const char* what;
        std::string file;
    } cases[] = {
        {"general entity by path",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + secret + "\">]>\n<r a=\"1\">x&e;y</r>"},
        {"general entity by file URL",
         "<!DOCTYPE r [<!ENTITY e SYSTEM \"file://" + secret + "\">]>\n<r a=\"1\"><m>&e;</m></r>"},
        {"parameter entity bringing a declaration",
         "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + secretDtd + "\"> %p;]>\n<r a=\"1\">&e;</r>"},
        {"external subset declaring the entity",
         "<!DOCTYPE r SYSTEM \"" + secretDtd + "\">\n<r a=\"1\">&e;</r>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        const auto loaded = doc.load(write("in.xml", c.file));
        if (!loaded.ok) continue;  // refusing the document is as safe as ignoring the entity
        EXPECT_EQ(doc.documentElement().text().find("TOPSECRET"), std::string::npos);
        // Only one case has an element `m`. In the others the node is null and its text empty, so
        // this check passes without saying anything about them.
        EXPECT_EQ(doc.selectSingleNode("/r/m").text().find("TOPSECRET"), std::string::npos);
        // The saved form may still name the external file in its document type. That does no harm
        // to the search: the file names have "secret" in lower case, and `find` tells upper case
        // from lower.
        EXPECT_EQ(doc.toString().find("TOPSECRET"), std::string::npos);
        // Shows that a load reported as good really kept the rest of the document, since the
        // searches above would also pass on an empty one.
        EXPECT_EQ(doc.documentElement().attribute("a"), "1");
    }
}

// An entity whose text is not read, external or declared in a document type of its own that is
// not read either, would read as no text: a file that uses one is refused with the entity's
// name, rather than loaded with a name or a code quietly empty or cut where it stood.
TEST_F(XmlFiles, AFileUsingAnEntityThatIsNotReadIsRefused) {
    // The file exists and could be read, so the refusals below come from its not being read by
    // design and not from a missing file.
    const std::string secret = write("nombre.txt", "Filosof\xC3\xAD" "a");
    const std::string dtd = "<!DOCTYPE r [<!ENTITY e SYSTEM \"" + secret + "\"><!ENTITY i \"Lat\xC3\xADn &e;\">"
                            "<!ENTITY j \"&i;\"><!ENTITY n \"II\">]>\n";
    const std::string apart = "<!DOCTYPE r SYSTEM \"centro.dtd\">\n";
    // Names `e` even where the text says `&i;` or `&j;`: the entity to report is the one at the
    // end of the chain, whose text is missing, while the line is that of the reference in the
    // document.
    const std::string external = "la entidad «&e;» es externa: su texto está en otro archivo, que no se lee; "
                                 "escriba el texto en lugar de la referencia";
    const std::string undeclared = "la entidad «&u;» no está definida en el archivo: la definición del tipo de "
                                   "documento que está en «centro.dtd» no se lee; escriba el texto en lugar de la "
                                   "referencia";
    const struct {
        const char* what;
        std::string file;
        int line;  // of the reference (the document type is line 1); 0: loaded
        const std::string* message;
    } cases[] = {
        {"in an element's text", dtd + "<r>\n<m>&e;</m></r>", 3, &external},
        {"through an internal entity", dtd + "<r>\n<a/>\n<m>x&i;</m></r>", 4, &external},
        {"through two internal entities", dtd + "<r><m>&n;</m>\n<m>&j;</m></r>", 3, &external},
        {"in an attribute", dtd + "<r>\n<m v=\"&e;\"/></r>", 3, &external},
        {"through an internal entity in an attribute", dtd + "<r>\n<m v=\"&i;\"/></r>", 3, &external},
        {"declared in a file apart, in a text", apart + "<r>\n<m>a&u;b</m></r>", 3, &undeclared},
        {"declared in a file apart, in an attribute", apart + "<r>\n<m v=\"a&u;b\"/></r>", 3, &undeclared},
        {"declared in a file apart, through an internal entity in an attribute",
         "<!DOCTYPE r SYSTEM \"centro.dtd\" [<!ENTITY i \"Lat&u;n\">]>\n<r>\n<m v=\"&i;\"/></r>", 3, &undeclared},
        {"declared and not used", dtd + "<r><m>&n;</m><m v=\"&n;&amp;\"/></r>", 0, nullptr},
        {"a document type apart, no entity", apart + "<r><m>II</m><m v=\"&#73;&amp;\"/></r>", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Document doc;
        const auto loaded = doc.load(write("entidad.xml", c.file));
        // Having such entities declared, or a document type kept in another file, isn't a reason
        // to refuse: only using them is. Both accepted rows have the text "II", one through the
        // internal entity `n` and the other written out.
        if (c.line == 0) {
            ASSERT_TRUE(loaded.ok) << loaded.message;
            EXPECT_EQ(doc.documentElement().text(), "II");
            continue;
        }
        EXPECT_FALSE(loaded.ok);
        EXPECT_EQ(loaded.message, *c.message);
        EXPECT_EQ(loaded.line, c.line);
        EXPECT_TRUE(doc.documentElement().isNull());
    }
}

TEST(XmlSafety, EntityExpansionBombIsRefused) {
    std::string dtd = "<!DOCTYPE r [<!ENTITY a0 \"xxxxxxxxxx\">";
    // Each level is ten references to the one before it: `a0` is 10 characters, `a1` 100, and `a9`
    // would be 10,000,000,000. The text that declares them all stays tiny, so the size of the
    // input alone gives no warning.
    for (int i = 1; i <= 9; ++i) {
        std::string refs;
        for (int k = 0; k < 10; ++k) refs += "&a" + std::to_string(i - 1) + ";";
        dtd += "<!ENTITY a" + std::to_string(i) + " \"" + refs + "\">";
    }
    Document doc;
    const auto loaded = doc.loadFromMemory(dtd + "]><r>&a9;</r>");
    EXPECT_FALSE(loaded.ok);
    EXPECT_EQ(loaded.message, "una entidad se contiene a sí misma o crece sin medida al sustituir unas "
                              "entidades dentro de otras");
    // Nothing of what was expanded before the refusal may be left in the document.
    EXPECT_TRUE(doc.documentElement().text().empty());
}

// ---------------------------------------------------------------------------------------
// Queries

class XmlQueries : public testing::Test {
protected:
    // The document has traps for the queries: two elements `materias`, so a path must go through
    // both; a `materia` one level deeper, under `otro`, that must not be found; and a start tag
    // with a prefixed attribute and a namespace declaration. A failed `ASSERT` here keeps the test
    // body from running.
    void SetUp() override {
        ASSERT_TRUE(doc_.loadFromMemory("<datosGHC>\n"
                                        "  <materias>\n"
                                        "    <materia><nombre>Lengua</nombre></materia>\n"
                                        "    <materia><nombre>Historia</nombre></materia>\n"
                                        "    <otro><materia><nombre>no</nombre></materia></otro>\n"
                                        "  </materias>\n"
                                        "  <materias>\n"
                                        "    <materia><nombre>M\xC3\xBAsica</nombre></materia>\n"
                                        "  </materias>\n"
                                        "  <general b=\"2\" a=\"uno &amp; dos\" vacio=\"\" x:c=\"3\" "
                                        "xmlns:x=\"urn:x\"/>\n"
                                        "</datosGHC>\n")
                        .ok);
    }
    Document doc_;
};

TEST_F(XmlQueries, SelectNodesWalksChildrenInDocumentOrder) {
    const auto nodes = doc_.selectNodes("/datosGHC/materias/materia/nombre");
    // Two from the first `materias` and one from the second; the one under `otro` isn't a direct
    // child and doesn't count. It is an `ASSERT` because the lines below index the list.
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[0].text(), "Lengua");
    EXPECT_EQ(nodes[1].text(), "Historia");
    EXPECT_EQ(nodes[2].text(), "M\xFAsica");
    EXPECT_EQ(doc_.selectNodes("/datosGHC").size(), 1u);
    EXPECT_EQ(doc_.selectSingleNode("/datosGHC/materias/materia").childText("nombre"), "Lengua");
    EXPECT_EQ(doc_.documentElement().children("materias").size(), 2u);
    EXPECT_EQ(doc_.documentElement().name(), "datosGHC");
}

TEST_F(XmlQueries, NoMatchGivesEmptyListAndNullNode) {
    // The paths are plain steps from the root and not full XPath. Each of these breaks one rule: a
    // first step that isn't the root, no leading slash, an empty step as in "//", a slash at the
    // end, no step at all, or another case in a name.
    for (const char* path : {"/centro", "/datosGHC/profesores/profesor", "/materias/materia",
                             "datosGHC/materias", "/datosGHC//materia", "/datosGHC/materias/",
                             "/", "", "/datosGHC/Materias"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(doc_.selectNodes(path).empty());
        const Node none = doc_.selectSingleNode(path);
        EXPECT_TRUE(none.isNull());
        // A caller that forgets to test gets empty values and no crash.
        EXPECT_EQ(none.text(), "");
        EXPECT_EQ(none.name(), "");
        EXPECT_FALSE(none.attribute("a").has_value());
        EXPECT_EQ(none.attributeCount(), 0u);
        EXPECT_FALSE(none.attributeValue(0).has_value());
        EXPECT_TRUE(none.children("materia").empty());
        // Writing through a null node must do nothing. The last call offers it the real root as a
        // child, which must not take the root out of its document; the count after the loop shows
        // that the tree is still whole.
        Node writable = none;
        writable.setAttribute("a", "b");
        writable.setText("t");
        writable.appendChild(doc_.documentElement());
    }
    EXPECT_EQ(doc_.selectNodes("/datosGHC/materias/materia").size(), 3u);
}

TEST_F(XmlQueries, AttributesByNameAndByPosition) {
    const Node g = doc_.selectSingleNode("/datosGHC/general");
    ASSERT_FALSE(g.isNull());
    // Position follows the start tag; the namespace declaration is not an attribute.
    ASSERT_EQ(g.attributeCount(), 4u);
    // The prefix is part of the name, as the file writes it. Since `xmlns:x` isn't counted, `x:c`
    // is the last, at position 3.
    const char* names[] = {"b", "a", "vacio", "x:c"};
    const char* values[] = {"2", "uno & dos", "", "3"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(g.attributeName(i), names[i]);
        EXPECT_EQ(g.attributeValue(i), values[i]);
        EXPECT_EQ(g.attribute(names[i]), values[i]);
        EXPECT_TRUE(g.hasAttribute(names[i]));
    }
    // Empty and absent differ.
    EXPECT_FALSE(g.attribute("nombre").has_value());
    EXPECT_FALSE(g.hasAttribute("nombre"));
    // One past the last position: the value can say that it is absent, while the name, a plain
    // string, can only be empty.
    EXPECT_FALSE(g.attributeValue(4).has_value());
    EXPECT_EQ(g.attributeName(4), "");
}

// Read together in one pass, every attribute is what reading it alone gives: in any order,
// absent or empty, asked twice, with a prefix, with an entity in its value.
TEST_F(XmlQueries, SeveralAttributesAtOnceAsEachAlone) {
    const Node g = doc_.selectSingleNode("/datosGHC/general");
    // The results come in the order of these names and not in that of the start tag, one for each,
    // so "a" asked twice is answered twice.
    const std::array<std::string_view, 7> names = {"x:c", "nombre", "a", "vacio", "b", "a", "c"};
    const auto values = g.attributesUtf8(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(values[i], g.attributeUtf8(names[i]));
    }
    // Fixed values besides the comparison above, which would also pass if both ways of reading
    // were wrong in the same manner.
    EXPECT_EQ(values[0], "3");
    EXPECT_FALSE(values[1].has_value());
    EXPECT_EQ(values[2], "uno & dos");
    EXPECT_EQ(values[3], "");
    EXPECT_FALSE(values[6].has_value());  // "c" is only there with its prefix
    for (const auto& value : Node().attributesUtf8(names)) EXPECT_FALSE(value.has_value());
}

// ---------------------------------------------------------------------------------------
// Editing and saving

struct SaveCase {
    // Also used to build the names of the files, so it must be something that can stand in one.
    const char* what;
    std::string declaration;     // as loaded and as it must be saved
    std::string expectedBytes;   // the appended text "Ñandú €" as it must stand in the file
};

TEST_F(XmlFiles, SaveKeepsDeclarationEncodingAndOuterNodes) {
    // The same text in three encodings. ISO-8859-1 has no euro sign, so it must be saved as a
    // reference to its code point, 8364 (0x20AC); Windows-1252 has it as the byte 80, and UTF-8
    // writes it in three bytes.
    const SaveCase cases[] = {
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>",
         "\xD1" "and\xFA &#8364;"},
        {"Windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\xD1" "and\xFA \x80"},
        {"UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         "\xC3\x91" "and\xC3\xBA \xE2\x82\xAC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string body = "<!-- cabecera -->\n<datosGHC>\n  <a>x</a>\n</datosGHC>\n<?fin ok?>\n";
        const std::string file = write(std::string("in-") + c.what + ".xml", c.declaration + "\n" + body);
        Document doc;
        ASSERT_TRUE(doc.load(file).ok);
        Node added = doc.createElement("horario");
        // The text is given in Windows-1252 whatever the document's encoding is; turning it into
        // that encoding is left to the save.
        added.setText("\xD1" "and\xFA \x80");
        doc.documentElement().appendChild(added);

        const std::string out = path(std::string("out-") + c.what + ".xml");
        const auto saved = doc.save(out);
        ASSERT_TRUE(saved.ok) << saved.message;
        const std::string bytes = qv::test::readFile(out);
        // `rfind` with position 0 can only match at the start, so this asks whether the file
        // begins with the declaration, as it was loaded.
        EXPECT_EQ(bytes.rfind(c.declaration + "\n", 0), 0u) << bytes;
        // The new element follows straight after the newline that stood before the closing tag,
        // with no indentation: saving must keep the white space the file had and add none inside
        // the root.
        EXPECT_NE(bytes.find("<!-- cabecera -->\n<datosGHC>\n  <a>x</a>\n<horario>"), std::string::npos)
            << bytes;
        EXPECT_NE(bytes.find("<horario>" + c.expectedBytes + "</horario>"), std::string::npos) << bytes;
        EXPECT_NE(bytes.find("</datosGHC>\n<?fin ok?>"), std::string::npos) << bytes;

        Document again;
        ASSERT_TRUE(again.load(out).ok);
        // Reading the file back gives the same bytes for all three encodings, the euro sign saved
        // as a reference included.
        EXPECT_EQ(again.selectSingleNode("/datosGHC/horario").text(), "\xD1" "and\xFA \x80");
    }
}

TEST_F(XmlFiles, SavedValuesComeBackExactly) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<centro/>").ok);
    Node root = doc.documentElement();
    // Has the characters that need escaping in a text or an attribute, and a literal "&amp;" that
    // must come back as those five characters and not as a single "&". The last bytes are the euro
    // sign, a curly quote, an accented letter and a no-break space.
    const std::string awkward = "<&> \"comillas\" 'y' &amp; \x80\x93\xF1\xA0";
    root.setAttribute("texto", awkward);
    root.setAttribute("neg", -42LL);
    root.setAttribute("cero", 0LL);
    // Too large for 32 bits, so a narrower number anywhere on the way would show.
    root.setAttribute("grande", 1234567890123LL);
    root.setAttribute("neg", -7LL);  // setting again keeps the first position
    Node child = doc.createElement("dato");
    child.setText(awkward);
    root.appendChild(child);

    const std::string file = path("out.xml");
    ASSERT_TRUE(doc.save(file).ok);
    const std::string bytes = qv::test::readFile(file);
    // One search covers three things: the second value of `neg` replaced the first, the attribute
    // kept its place before `cero`, and the numbers are plain decimals without separators.
    EXPECT_NE(bytes.find("neg=\"-7\" cero=\"0\" grande=\"1234567890123\""), std::string::npos) << bytes;

    Document again;
    ASSERT_TRUE(again.load(file).ok);
    const Node r = again.documentElement();
    EXPECT_EQ(r.attribute("texto"), awkward);
    EXPECT_EQ(r.attributeName(1), "neg");
    EXPECT_EQ(r.attribute("neg"), "-7");
    EXPECT_EQ(r.childText("dato"), awkward);
}

TEST_F(XmlFiles, ReplacingTheRootKeepsNodesOutsideIt) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                                   "<!-- antes --><centro nombre=\"IES\"><materias/></centro>")
                    .ok);
    Node header = doc.createElement("centro");
    // Must come before `removeRoot()`, while the old root is still there to be read. The `*`
    // relies on the attribute being present, as it is in the text loaded above.
    header.setAttribute("nombre", *doc.documentElement().attribute("nombre"));
    doc.removeRoot();
    EXPECT_TRUE(doc.documentElement().isNull());
    Node solution = doc.createElement("solucion_horario");
    // `header` isn't in the document yet: a subtree can be put together while detached and go in
    // whole with `appendRoot`.
    header.appendChild(solution);
    doc.appendRoot(header);

    // A second root is refused.
    doc.appendRoot(doc.createElement("otro"));
    // A node cannot be moved under itself.
    solution.appendChild(header);

    EXPECT_EQ(doc.documentElement().name(), "centro");
    EXPECT_EQ(doc.selectNodes("/centro/solucion_horario").size(), 1u);
    EXPECT_TRUE(doc.selectNodes("/centro/materias").empty());
    const std::string text = doc.toString();
    // The comment before the root and the declared encoding outlive the change of root, and
    // neither "otro" nor the old `materias` leaves a trace. The save puts the newline after the
    // comment, since the input had none there.
    EXPECT_EQ(text,
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
              "<!-- antes -->\n<centro nombre=\"IES\"><solucion_horario/></centro>\n");
}

// A value carried from one document to another keeps the characters that Windows-1252 lacks,
// whatever the encodings of the two documents.
TEST(XmlText, Utf8AttributesCarryEveryCharacter) {
    Document in;
    ASSERT_TRUE(in.loadFromMemory("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                  "<centro nombre=\" IES \xE4\xB8\xAD \xC3\xB1 &#x3A9; \"/>")
                    .ok);
    const auto value = in.documentElement().attributeUtf8("nombre");
    ASSERT_TRUE(value.has_value());
    // The spaces at both ends are kept, and the reference `&#x3A9;` has become the letter itself,
    // CE A9 in UTF-8.
    EXPECT_EQ(*value, " IES \xE4\xB8\xAD \xC3\xB1 \xCE\xA9 ");
    EXPECT_FALSE(in.documentElement().attributeUtf8("falta").has_value());

    for (const char* encoding : {"UTF-8", "ISO-8859-1"}) {
        SCOPED_TRACE(encoding);
        Document out;
        ASSERT_TRUE(out.loadFromMemory("<?xml version=\"1.0\" encoding=\"" + std::string(encoding) + "\"?><centro/>").ok);
        // A `Node` is a handle on an element of the document, so setting an attribute through a
        // temporary one still changes the document.
        out.documentElement().setAttributeUtf8("nombre", *value);
        // C3 announces a second byte that never comes. The attribute must be left out altogether
        // rather than written cut short, as the last check of the loop confirms.
        out.documentElement().setAttributeUtf8("roto", "a\xC3");  // not UTF-8: not set
        Document again;
        ASSERT_TRUE(again.loadFromMemory(out.toString()).ok);
        // In the document in ISO-8859-1 two of the characters have no byte, yet the value must be
        // equal after the round trip, so the saved text can't have dropped them or put "?" in
        // their place.
        EXPECT_EQ(again.documentElement().attributeUtf8("nombre"), value);
        EXPECT_FALSE(again.documentElement().hasAttribute("roto"));
    }
}

// Elements are made without a namespace and keep none wherever they go: under an element in a
// default namespace they declare xmlns="", or a namespace-aware reader would put them in it.
TEST(XmlNamespaces, NewElementsStayOutOfTheDefaultNamespace) {
    struct Case {
        const char* input;
        const char* saved;
    };
    // Only the first row has a default namespace, so only there is `xmlns=""` needed, and once is
    // enough: `tramo` inherits it from `horario`. In the last row the namespace is bound to a
    // prefix, which elements without one don't take on.
    const Case cases[] = {
        {"<datosGHC xmlns=\"urn:ga\"><aulas/></datosGHC>",
         "<datosGHC xmlns=\"urn:ga\"><aulas/><horario xmlns=\"\"><tramo/></horario></datosGHC>"},
        {"<datosGHC><aulas/></datosGHC>", "<datosGHC><aulas/><horario><tramo/></horario></datosGHC>"},
        {"<g:datosGHC xmlns:g=\"urn:ga\"><g:aulas/></g:datosGHC>",
         "<g:datosGHC xmlns:g=\"urn:ga\"><g:aulas/><horario><tramo/></horario></g:datosGHC>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        Document doc;
        ASSERT_TRUE(doc.loadFromMemory(c.input).ok);
        Node horario = doc.createElement("horario");
        doc.documentElement().appendChild(horario);
        // Added when its parent is already in the tree, so the namespace must come out right for a
        // child that arrives later too.
        horario.appendChild(doc.createElement("tramo"));
        const std::string text = doc.toString();
        EXPECT_EQ(text, "<?xml version=\"1.0\"?>\n" + std::string(c.saved) + "\n");

        // Read back by a namespace-aware reader: neither element is in a namespace.
        xmlDocPtr again = xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr, 0);
        ASSERT_NE(again, nullptr);
        const xmlNode* root = xmlDocGetRootElement(again);
        // `last` is the added element because the saved text has no white space before the closing
        // tag of the root; an indented save would put a text node there.
        const xmlNode* added = root->last;
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(reinterpret_cast<const char*>(added->name), "horario");
        EXPECT_EQ(added->ns, nullptr);
        ASSERT_NE(added->children, nullptr);
        EXPECT_EQ(added->children->ns, nullptr);
        // Frees the whole tree, `root` and `added` with it, so it has to come after the last look
        // at them.
        xmlFreeDoc(again);
    }
}

TEST_F(XmlFiles, FailedSaveLeavesNoFileAndNoTrace) {
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<r>nuevo</r>").ok);

    // Into a folder that does not exist.
    const std::string missing = path("no-such-folder/out.xml");
    // The save must report the missing folder and not create it.
    const auto saved = doc.save(missing);
    EXPECT_FALSE(saved.ok);
    EXPECT_FALSE(saved.message.empty());
    EXPECT_FALSE(fs::exists(path("no-such-folder")));

    // Over something that cannot be replaced by a file: the target stays as it was.
    fs::create_directory(path("target"));
    // With a file inside, the folder can't be mistaken for something empty that may be replaced,
    // and there is something to show that it wasn't touched.
    write("target/keep.txt", "keep");
    const auto overDir = doc.save(path("target"));
    EXPECT_FALSE(overDir.ok);
    EXPECT_FALSE(overDir.message.empty());
    EXPECT_EQ(qv::test::readFile(path("target/keep.txt")), "keep");
    // Checked once after both failures: the folder must hold only what the test itself made, with
    // no temporary file from either attempt.
    EXPECT_EQ(entries(), std::vector<std::string>{"target"});
}

TEST_F(XmlFiles, SaveReplacesAnEarlierFileWhole) {
    // Much longer than what is saved over it, so writing over the start without cutting the rest
    // would leave a tail of "z" in the file.
    const std::string file = write("out.xml", std::string(5000, 'z'));
    Document doc;
    ASSERT_TRUE(doc.loadFromMemory("<r>corto</r>").ok);
    ASSERT_TRUE(doc.save(file).ok);
    EXPECT_EQ(qv::test::readFile(file), "<?xml version=\"1.0\"?>\n<r>corto</r>\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"out.xml"});
}

}  // namespace

namespace {

// The line of an element as the file has it, past the 65535 that libxml2 counts by default too.
TEST(XmlLines, AnElementKnowsItsLine) {
    Document doc;
    const std::string far(70000, '\n');
    ASSERT_TRUE(doc.loadFromMemory("<r>\n<a/>\n\n<a x=\"1\"/>" + far + "<a>t</a><a/></r>").ok);
    std::vector<long> lines;
    for (const Node& a : doc.selectNodes("/r/a")) lines.push_back(a.line());
    EXPECT_EQ(lines, (std::vector<long>{2, 4, 70004, 70004}));
    // 0 means that there is no line, since real ones start at 1: an element made by the program
    // was never in a file.
    EXPECT_EQ(doc.createElement("nuevo").line(), 0);
    EXPECT_EQ(Node().line(), 0);
}

}  // namespace
