/*
 * Checks how one value is set in an INI text, first in memory with setIniValue and then on disk
 * through writeResult and writeIniValue. Contents are compared whole, so a change to any other
 * byte fails a test. On disk, writeResult gets the path of a program and the test reads
 * Quorvel.ini in that program's folder; counting the folder's entries shows whether something else
 * was left there. The virtual store test puts its own platform in place of the system's to
 * redirect or refuse writes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_dir.h"
#include "shell/ini_file.h"
#include "base/error.h"
#include "base/platform.h"

namespace qv::shell {
namespace {

using qv::test::readFile;
using qv::test::writeFile;

// One edit: the text before it and the complete text expected after it; "what" names the case in a
// failure.
struct IniCase {
    const char* what;
    std::string before;
    std::string after;
};

TEST(IniEdit, SetsTheValueAndLeavesEveryOtherByte) {
    // Names match without regard to case or to blanks around them, and the line keeps its own
    // spelling: "  TRANSFORMADO = 0  " becomes "  TRANSFORMADO = 1", losing only the blanks after
    // the old value. Added lines take the file's line break, or LF in an empty file. Where the
    // last line has no break, one is put before the added text; an added section then ends with a
    // break, but an added key does not: "X=1" becomes "X=1\nTransformado=1".
    const IniCase cases[] = {
        {"empty file", "", "[Transformadores]\nTransformado=1\n"},
        {"key replaced, CR LF, comments and other sections kept",
         "; Quorvel\r\n[Otra]\r\nTransformado=9\r\n\r\n# nota\r\n[ transformadores ]\r\n"
         "Clave = x\r\n  TRANSFORMADO = 0  \r\n\r\n[Final]\r\nA=B\r\n",
         "; Quorvel\r\n[Otra]\r\nTransformado=9\r\n\r\n# nota\r\n[ transformadores ]\r\n"
         "Clave = x\r\n  TRANSFORMADO = 1\r\n\r\n[Final]\r\nA=B\r\n"},
        {"key added at the end of its section, before its blank lines",
         "[Transformadores]\r\nOtro=2\r\n; fin\r\n\r\n[Final]\r\nA=B\r\n",
         "[Transformadores]\r\nOtro=2\r\n; fin\r\nTransformado=1\r\n\r\n[Final]\r\nA=B\r\n"},
        {"commented key is not the key",
         "[Transformadores]\n;Transformado=5\n",
         "[Transformadores]\n;Transformado=5\nTransformado=1\n"},
        {"section added at the end with the file's line breaks",
         "[Otra]\r\nA=B\r\n",
         "[Otra]\r\nA=B\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"file without a final line break, section missing",
         "[Otra]\r\nA=B",
         "[Otra]\r\nA=B\r\n[Transformadores]\r\nTransformado=1\r\n"},
        {"file without a final line break, key missing",
         "[Transformadores]\nX=1",
         "[Transformadores]\nX=1\nTransformado=1"},
        {"byte-order mark kept before the section it starts",
         "\xEF\xBB\xBF[Transformadores]\r\nTransformado=0\r\n",
         "\xEF\xBB\xBF[Transformadores]\r\nTransformado=1\r\n"},
        {"byte-order mark kept when the section is added",
         "\xEF\xBB\xBF[Otra]\nA=B\n",
         "\xEF\xBB\xBF[Otra]\nA=B\n[Transformadores]\nTransformado=1\n"},
        {"only the first matching section changes",
         "[Transformadores]\nTransformado=0\n[TRANSFORMADORES]\nTransformado=0\n",
         "[Transformadores]\nTransformado=1\n[TRANSFORMADORES]\nTransformado=0\n"},
        {"a key of another section with the same name is not touched",
         "[Otra]\nTransformado=0\n[Transformadores]\n",
         "[Otra]\nTransformado=0\n[Transformadores]\nTransformado=1\n"},
        {"empty value replaced", "[Transformadores]\nTransformado=\n",
         "[Transformadores]\nTransformado=1\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(setIniValue(c.before, "Transformadores", "Transformado", "1"), c.after) << c.what;
}

class IniFileTest : public ::testing::Test {
protected:
    // Counts what lies directly in the folder, without going into subfolders; a
    // default-constructed directory_iterator is the end of the range.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir),
                                                      std::filesystem::directory_iterator()));
    }

    // Has to stay declared before dir, which is initialised from it: members are initialised in
    // the order of their declaration.
    qv::test::TempDir tmp;
    const std::filesystem::path& dir = tmp.path();
};

TEST_F(IniFileTest, WriteResultCreatesTheFileBesideTheProgram) {
    // Only the folder part of the path matters, so no Ferrondo file has to exist. The negative
    // result is written with its sign.
    writeResult((dir / "Ferrondo").string(), -1);
    EXPECT_EQ(readFile(dir / "Quorvel.ini"), "[Transformadores]\nTransformado=-1\n");
    EXPECT_EQ(entries(), 1u);  // no temporary file left behind
}

TEST_F(IniFileTest, ExistingFileKeepsItsBytesAndLineBreaks) {
    // The section being edited comes last here, so the section and the comment before it must pass
    // through unchanged, the backslash in the path included.
    const std::string before = "; hecho a mano\r\n[Quorvel]\r\nRuta=C:\\QV\r\n\r\n"
                               "[Transformadores]\r\nTransformado=0\r\n";
    writeFile(dir / "Quorvel.ini", before);
    writeResult((dir / "Maltesor").string(), 1);
    EXPECT_EQ(readFile(dir / "Quorvel.ini"), "; hecho a mano\r\n[Quorvel]\r\nRuta=C:\\QV\r\n\r\n"
                                         "[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_EQ(entries(), 1u);
}

// The file as the timetabler may have written it, with a byte-order mark: the mark stays.
TEST_F(IniFileTest, ByteOrderMarkIsKept) {
    writeFile(dir / "Quorvel.ini", "\xEF\xBB\xBF[Transformadores]\r\nTransformado=0\r\n");
    writeResult((dir / "Ferrondo").string(), 1);
    EXPECT_EQ(readFile(dir / "Quorvel.ini"), "\xEF\xBB\xBF[Transformadores]\r\nTransformado=1\r\n");
}

// A file that begins with a UTF-16 mark is UTF-16 text to Windows and to the timetabler: the
// result is written into it as UTF-16 text in the file's byte order, every other unit kept,
// a character beyond the basic plane and a surrogate without its pair too.
TEST_F(IniFileTest, Utf16FileIsEditedAsItsText) {
    auto bytes = [](const std::u16string& text, bool little) {
        std::string out;
        for (char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            out += little ? low : high;
            out += little ? high : low;
        }
        return out;
    };
    std::u16string lone = u"Suelto=";
    lone.push_back(static_cast<char16_t>(0xDC00));
    // Ends with a line break, so the cases can append a section header straight after it.
    const std::u16string other =
        u"\uFEFF; Configuraci\u00F3n\r\n[Quorvel]\r\nRuta=C:\\Horarios \u00D1and\u00FA \U0001F600\r\n" + lone + u"\r\n";
    const struct {
        const char* what;
        std::u16string before;
        std::u16string after;
    } cases[] = {
        {"value replaced", other + u"[Transformadores]\r\nTransformado=0\r\n",
         other + u"[Transformadores]\r\nTransformado=1\r\n"},
        {"section added", other, other + u"[Transformadores]\r\nTransformado=1\r\n"},
        {"key added in its section", other + u"[transformadores]\r\nNota=\u00E1\r\n[Fin]\r\n",
         other + u"[transformadores]\r\nNota=\u00E1\r\nTransformado=1\r\n[Fin]\r\n"},
        {"a non-ASCII value replaced", other + u"[Transformadores]\r\nTransformado=\u00F1\U0001F600\r\n",
         other + u"[Transformadores]\r\nTransformado=1\r\n"},
    };
    for (const bool little : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (little ? ", little-endian" : ", big-endian"));
            // Overwrites what the previous round left, so the eight rounds can share one file.
            writeFile(dir / "Quorvel.ini", bytes(c.before, little));
            writeResult((dir / "Ferrondo").string(), 1);
            EXPECT_EQ(readFile(dir / "Quorvel.ini"), bytes(c.after, little));
        }
    }
    // A stray last byte, no whole unit, stays last.
    writeFile(dir / "Quorvel.ini", bytes(other, true) + "\x41");
    // The stray byte makes the length odd. The new section has to go in before it: placed after
    // it, the added units would be out of step with the two-byte pairs.
    writeResult((dir / "Ferrondo").string(), -1);
    EXPECT_EQ(readFile(dir / "Quorvel.ini"), bytes(other + u"[Transformadores]\r\nTransformado=-1\r\n", true) + "\x41");
}

// The user's own copy of Quorvel.ini that Windows keeps for a timetabler it redirects, in a
// protected folder: where it exists the timetabler reads it, so it gets the result; the file
// itself gets it too where it can be written.
class VirtualStorePlatform : public qv::base::ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    // Answers for one exact spelling of the path; an empty string means that there is no copy to
    // look for.
    std::string virtualStore(const std::string& path) override { return path == file ? copy : std::string(); }
    std::error_code rename(const std::string& from, const std::string& to) override {
        // Refuses only a rename onto the file itself. One onto the copy still reaches the wrapped
        // platform, so one of the two writes can fail while the other succeeds. This relies on the
        // file being put in place by a rename made through the platform.
        if (refuseFile && to == file) return std::make_error_code(std::errc::permission_denied);
        return ForwardingPlatform::rename(from, to);
    }
    // Set after construction, because the inherited constructors know nothing of them.
    std::string file, copy;
    bool refuseFile = false;
};

TEST_F(IniFileTest, TheVirtualStoresCopyGetsTheResultWhereItExists) {
    const std::string before = "[Quorvel]\r\nIdioma=es\r\n[Transformadores]\r\nTransformado=0\r\n";
    const std::string after = "[Quorvel]\r\nIdioma=es\r\n[Transformadores]\r\nTransformado=1\r\n";
    // The last two cases differ in whether the file itself can be written. With a copy present, a
    // refusal there raises no error: the copy has the result and the file reads as empty. Without
    // a copy the same refusal has to throw, since the result would be lost.
    const struct {
        const char* what;
        bool copyExists;
        bool refuseFile;
        const char* fileAfter;  // null: the write is refused with a message
        const char* copyAfter;  // null: no copy
    } cases[] = {
        {"no copy: the file alone", false, false, "[Transformadores]\nTransformado=1\n", nullptr},
        {"no copy, the folder refuses: said", false, true, nullptr, nullptr},
        {"a copy: both", true, false, "[Transformadores]\nTransformado=1\n", after.c_str()},
        {"a copy, the folder refuses: the copy", true, true, "", after.c_str()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // New folders for each case, so that a file written in one cannot pass for the result of
        // the next.
        qv::test::TempDir folder, store;
        VirtualStorePlatform system(qv::base::systemPlatform());
        // Written with forward slashes, as is the program path given to writeResult below, because
        // virtualStore compares the two texts as they are.
        system.file = (folder.path() / "Quorvel.ini").generic_string();
        system.copy = (store.path() / "Quorvel.ini").generic_string();
        system.refuseFile = c.refuseFile;
        if (c.copyExists) writeFile(system.copy, before);
        // Declared after system, so it is destroyed first and the platform it refers to is still
        // alive at that point.
        qv::base::ScopedPlatform scoped(system);
        if (!c.fileAfter) {
            EXPECT_THROW(writeResult((folder.path() / "Ferrondo.exe").generic_string(), 1), qv::Error);
        } else {
            writeResult((folder.path() / "Ferrondo.exe").generic_string(), 1);
            EXPECT_EQ(readFile(system.file), c.fileAfter);
        }
        if (c.copyAfter) EXPECT_EQ(readFile(system.copy), c.copyAfter);
        else EXPECT_FALSE(std::filesystem::exists(system.copy));
    }
}

TEST_F(IniFileTest, UnwritableFolderIsReportedInSpanish) {
    const std::string path = (dir / "no_existe" / "Quorvel.ini").string();
    try {
        writeIniValue(path, "Transformadores", "Transformado", "1");
        // Reached only if nothing was thrown; without it a write that wrongly succeeded would go
        // unnoticed by the checks in the handler.
        FAIL() << "writing into a missing folder succeeded";
    } catch (const qv::Error& e) {
        EXPECT_NE(std::string(e.what()).find("No se puede escribir"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
    // Neither the missing folder nor a temporary file may have been made in the folder above it.
    EXPECT_EQ(entries(), 0u);
}

TEST(ResultFile, LiesInTheProgramsDirectory) {
    // A bare program name gives a bare file name, relative to the current directory, and a program
    // in the root keeps the leading slash.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/quorvel/Ferrondo", "/opt/quorvel/Quorvel.ini"},
        {"/Ferrondo", "/Quorvel.ini"},
        {"Ferrondo", "Quorvel.ini"},
        {"bin/Maltesor", "bin/Quorvel.ini"},
    };
    for (const auto& [program, ini] : cases) EXPECT_EQ(resultFilePath(program), ini) << program;
}

}  // namespace
}  // namespace qv::shell
