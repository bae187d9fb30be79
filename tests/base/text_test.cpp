// Names compared without case, quoting, the system's reasons in Spanish, paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/paths.h"
#include "base/system_error.h"
#include "base/text.h"
#include "support/temp_dir.h"

namespace {

using namespace qv::base;

// Case folding must stop at the letters A to Z. Length counts too, so a trailing blank makes two
// names differ.
TEST(Text, CaseIsIgnoredForAsciiLettersOnly) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Transformadores", "TRANSFORMADORES", true},
        {"proft.dbf", "PROFT.DBF", true},
        {"", "", true},
        {"ABREV", "ABREV ", false},
        {"\xE1rea", "\xC1REA", false},  // á and Á (Windows-1252): not ASCII, compared as bytes
        {"[", "{", false},              // one case bit apart, but no letters
    };
    for (const Case& c : cases) EXPECT_EQ(equalNoCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // The last character guards the upper bound of the range: "{" is 0x7B, directly after "z" at
    // 0x7A, and must come through unchanged, as must the byte 0xE1.
    EXPECT_EQ(upperAscii("ga_Curso \xE1z{"), "GA_CURSO \xE1Z{");
}

TEST(Text, NamesAreQuotedWithAngleQuotes) { EXPECT_EQ(quoted("C:\\KTEMP"), "«C:\\KTEMP»"); }

// Characters are counted, not bytes: a value is never cut inside a character.
TEST(Text, LongValuesAreShortenedForMessages) {
    // The limit leaves out the ellipsis: 81 characters with a limit of 80 give 80 and "…", while
    // exactly 80 stay whole. "ñandú王李" has 7 characters in 13 UTF-8 bytes, so a limit of 7 leaves
    // it uncut, which a count of bytes would not.
    const std::string eighty(80, 'a');
    struct Case {
        std::string value;
        std::size_t max;
        std::string shown;
    };
    const Case cases[] = {
        {"", 80, ""},
        {eighty, 80, eighty},
        {eighty + "b", 80, eighty + "…"},
        {std::string(10'000'000, 'x'), 80, std::string(80, 'x') + "…"},
        {"ñandú王李", 5, "ñandú…"},
        {"ñandú王李", 6, "ñandú王…"},
        {"ñandú王李", 7, "ñandú王李"},
    };
    for (const Case& c : cases) {
        // The trace names the shortened text, since one of the values is ten million characters
        // long.
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(shortened(c.value, c.max), c.shown);
    }
}

TEST(SystemMessage, CommonReasonsAreSpanish) {
    struct Case {
        std::errc code;
        const char* text;
    };
    const Case cases[] = {
        {std::errc::no_such_file_or_directory, "No existe el archivo o el directorio"},
        {std::errc::permission_denied, "Permiso denegado"},
        {std::errc::no_space_on_device, "No queda espacio en el dispositivo"},
        {std::errc::read_only_file_system, "Sistema de archivos de solo lectura"},
        {std::errc::is_a_directory, "Es un directorio"},
    };
    for (const Case& c : cases) EXPECT_EQ(systemMessage(std::make_error_code(c.code)), c.text);
    // One the table does not know still says which it is, in Spanish.
    EXPECT_EQ(systemMessage(std::error_code(4242, std::generic_category())), "Error del sistema 4242");
}

TEST(Paths, SplitAndJoin) {
    struct Case {
        const char* path;
        const char* directory;
        const char* name;
    };
    // A bare name lies in ".", the root keeps its slash, and a path ending in a separator has an
    // empty name.
    const Case cases[] = {
        {"/srv/ktemp/PROFT.DBF", "/srv/ktemp", "PROFT.DBF"},
        {"centro.xml", ".", "centro.xml"},
        {"/centro.xml", "/", "centro.xml"},
        {"a/b/", "a/b", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
    }
    // A separator is added only where the folder lacks one. An empty folder adds none, or the name
    // would become a path from the root.
    EXPECT_EQ(joinPath("/srv/ktemp", "SOLUC.DBF"), "/srv/ktemp/SOLUC.DBF");
    EXPECT_EQ(joinPath("/srv/ktemp/", "SOLUC.DBF"), "/srv/ktemp/SOLUC.DBF");
    EXPECT_EQ(joinPath("", "SOLUC.DBF"), "SOLUC.DBF");
}

TEST(Paths, RemoveTreeRemovesNestedFolders) {
    qv::test::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path tree = dir.path() / "arbol";
    fs::create_directories(tree / "a" / "b");
    // The temporary stream closes at the end of its statement, so no file is still open when the
    // tree is removed.
    std::ofstream(tree / "a" / "b" / "f.dbf") << "x";
    std::ofstream(tree / "g.dbf") << "y";
    // This file lies beside the tree, so a removal that reached the parent folder would show.
    const std::string kept = dir.write("fuera.txt", "sigue");

    // A false result means no error.
    EXPECT_FALSE(removeTree(tree.generic_string()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(qv::test::readFile(kept), "sigue");
}

}  // namespace
