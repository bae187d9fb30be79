// Files declared windows-1252 under any of its names: the same bytes in and out on every
// platform, whether or not the libxml2 underneath has iconv.
#include "xml/document.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"

using qv::test::readFile;
using qv::test::TempDir;
using qv::xml::Document;

namespace {

std::string declaration(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n";
}

// Every byte of 0x80..0xFF, the five the code page leaves undefined among them.
std::string highBytes() {
    std::string s;
    for (int b = 0x80; b <= 0xFF; ++b) s.push_back(static_cast<char>(b));
    return s;
}

TEST(Cp1252Encoding, EveryNameReadsAndWritesTheSameBytes) {
    TempDir dir;
    for (const char* name : {"windows-1252", "Windows-1252", "WINDOWS-1252", "cp1252", "CP1252", "windows1252"}) {
        SCOPED_TRACE(name);
        const std::string file = declaration(name) + "<r v=\"" + highBytes() + "\">" + highBytes() + "</r>\n";
        Document doc;
        const auto loaded = doc.load(dir.write("in.xml", file));
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_EQ(doc.documentElement().text(), highBytes());
        EXPECT_EQ(doc.documentElement().attribute("v"), highBytes());

        const auto saved = doc.save(dir.file("out.xml"));
        ASSERT_TRUE(saved.ok) << saved.message;
        EXPECT_EQ(readFile(dir.file("out.xml")), file);
    }
}

// ISO-8859-1 under the other names iconv knows it by reads and saves alike on every system:
// libxml2 on Windows has no iconv, and refused a file that Linux read.
TEST(Latin1Encoding, EveryNameReadsAndWritesTheSameBytes) {
    TempDir dir;
    std::string latin1;  // the upper half that ISO-8859-1 and Windows-1252 share
    for (int b = 0xA0; b <= 0xFF; ++b) latin1.push_back(static_cast<char>(b));
    for (const char* name : {"ISO-8859-1", "iso-8859-1", "ISO_8859-1", "ISO8859-1", "ISO88591", "latin1", "L1",
                             "IBM819", "CP819", "csISOLatin1", "ISO-IR-100"}) {
        SCOPED_TRACE(name);
        const std::string file = declaration(name) + "<r v=\"" + latin1 + "\">" + latin1 + "</r>\n";
        Document doc;
        const auto loaded = doc.load(dir.write("in.xml", file));
        ASSERT_TRUE(loaded.ok) << loaded.message;
        EXPECT_EQ(doc.documentElement().text(), latin1);
        EXPECT_EQ(doc.documentElement().attribute("v"), latin1);

        const auto saved = doc.save(dir.file("out.xml"));
        ASSERT_TRUE(saved.ok) << saved.message;
        EXPECT_EQ(readFile(dir.file("out.xml")), file);
    }
}

TEST(Cp1252Encoding, CharacterOutsideTheCodePageIsSavedAsAReference) {
    TempDir dir;
    // U+4E2D and U+3A9 have no byte in Windows-1252; the euro sign beside them has one.
    const std::string file = declaration("windows-1252") + "<r v=\"a&#x4E2D;\x80\">&#x3A9;b\x80</r>\n";
    Document doc;
    ASSERT_TRUE(doc.load(dir.write("in.xml", file)).ok);
    const auto saved = doc.save(dir.file("out.xml"));
    ASSERT_TRUE(saved.ok) << saved.message;
    EXPECT_EQ(readFile(dir.file("out.xml")),
              declaration("windows-1252") + "<r v=\"a&#20013;\x80\">&#937;b\x80</r>\n");
}

// Far longer than the pieces in which libxml2 reads and writes, so that characters of one,
// two and three bytes of UTF-8 fall across the edges of its buffers.
TEST(Cp1252Encoding, LongTextSurvivesBufferEdges) {
    TempDir dir;
    std::string text;
    for (int i = 0; text.size() < 200000; ++i) {
        text += highBytes();
        text.append(static_cast<std::size_t>(i % 7), 'x');
    }
    const std::string file = declaration("windows-1252") + "<r>" + text + "</r>\n";
    Document doc;
    const auto loaded = doc.load(dir.write("in.xml", file));
    ASSERT_TRUE(loaded.ok) << loaded.message;
    EXPECT_EQ(doc.documentElement().text(), text);

    ASSERT_TRUE(doc.save(dir.file("tree.xml")).ok);
    EXPECT_EQ(readFile(dir.file("tree.xml")), file);

    // The streamed save writes its content through the encoder too.
    Document streamed;
    ASSERT_TRUE(streamed.load(dir.write("empty.xml", declaration("windows-1252") + "<r><c/></r>\n")).ok);
    const auto saved = streamed.save(dir.file("streamed.xml"), streamed.selectSingleNode("/r/c"),
                                     [&](qv::xml::ElementWriter& w) {
                                         w.start("t");
                                         w.attribute("v", text);
                                         w.text(text);
                                         w.end();
                                     });
    ASSERT_TRUE(saved.ok) << saved.message;
    Document back;
    ASSERT_TRUE(back.load(dir.file("streamed.xml")).ok);
    EXPECT_EQ(back.selectSingleNode("/r/c/t").text(), text);
    EXPECT_EQ(back.selectSingleNode("/r/c/t").attribute("v"), text);
}

}  // namespace
