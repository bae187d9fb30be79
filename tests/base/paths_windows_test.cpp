// Paths on Windows: both separators, and paths longer than the old limit of 260 characters.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/file.h"
#include "base/paths.h"
#include "base/platform.h"
#include "support/temp_dir.h"

namespace {

using namespace qv::base;

TEST(WindowsPaths, BothSeparators) {
    const struct {
        const char* path;
        const char* directory;
        const char* name;
    } cases[] = {
        {"C:\\KTEMP\\PROFT.DBF", "C:\\KTEMP", "PROFT.DBF"},
        {"C:/KTEMP/sauce\\centro.xml", "C:/KTEMP/sauce", "centro.xml"},
        {"C:\\KTEMP/PROFT.DBF", "C:\\KTEMP", "PROFT.DBF"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(directoryOf(c.path), c.directory) << c.path;
        EXPECT_EQ(fileNameOf(c.path), c.name) << c.path;
    }
    EXPECT_EQ(joinPath("C:\\KTEMP\\", "SOLUC.DBF"), "C:\\KTEMP\\SOLUC.DBF");
}

// Folders and files far below the old limit, made, written whole, listed, renamed and removed
// through the seam; and names outside the ANSI code page.
TEST(WindowsPaths, LongPathsAndUnicodeNames) {
    qv::test::TempDir dir;
    Platform& system = platform();
    std::string deep = dir.str();
    for (int level = 0; deep.size() < 300; ++level) {
        deep = joinPath(deep, "carpeta-de-intercambio-" + std::to_string(level));
        ASSERT_FALSE(system.makeDirectory(deep)) << deep.size();
    }
    const std::string target = joinPath(deep, "Resultado \u00f1\u00e1\u20ac.xml");
    AtomicFile out(target);
    ASSERT_FALSE(out.create());
    out.write("contenido");
    ASSERT_FALSE(out.commit());
    EXPECT_TRUE(fileExists(target));
    EXPECT_EQ(system.status(target).size, 9u);

    File in;
    ASSERT_FALSE(in.open(target, OpenMode::Read));
    char text[9];
    ASSERT_FALSE(in.readExactlyAt(text, sizeof text, 0));
    EXPECT_EQ(std::string(text, sizeof text), "contenido");
    ASSERT_FALSE(in.close());

    std::vector<std::string> names;
    ASSERT_FALSE(system.listDirectory(deep, names));
    EXPECT_EQ(names, std::vector<std::string>{"Resultado \u00f1\u00e1\u20ac.xml"});
    const std::string renamed = joinPath(deep, "otro.xml");
    ASSERT_FALSE(system.rename(target, renamed));
    EXPECT_FALSE(fileExists(target));
    EXPECT_TRUE(fileExists(renamed));
    EXPECT_FALSE(removeTree(joinPath(dir.str(), "carpeta-de-intercambio-0")));
    EXPECT_FALSE(directoryExists(joinPath(dir.str(), "carpeta-de-intercambio-0")));
}

// The errors of the system arrive as the same codes as on POSIX, so the messages are the same.
TEST(WindowsPaths, ErrorsAsOnPosix) {
    qv::test::TempDir dir;
    Platform& system = platform();
    Handle h = kNoHandle;
    EXPECT_EQ(system.open(dir.file("no-existe.dbf"), OpenMode::Read, h), std::errc::no_such_file_or_directory);
    EXPECT_EQ(system.open(dir.file("no/existe.dbf"), OpenMode::Read, h), std::errc::no_such_file_or_directory);
    EXPECT_EQ(system.open(dir.str(), OpenMode::Read, h), std::errc::is_a_directory);
    const std::string file = dir.write("a.dbf", "x");
    EXPECT_EQ(system.open(file, OpenMode::CreateNew, h), std::errc::file_exists);
    EXPECT_EQ(system.makeDirectory(dir.str()), std::errc::file_exists);
    ASSERT_FALSE(system.makeDirectory(dir.file("llena")));
    dir.write("llena/b.dbf", "y");
    EXPECT_EQ(system.removeDirectory(dir.file("llena")), std::errc::directory_not_empty);
    std::vector<std::string> names;
    EXPECT_EQ(system.listDirectory(dir.file("no-existe"), names), std::errc::no_such_file_or_directory);
    EXPECT_EQ(system.flushDirectory(dir.file("no-existe")), std::errc::no_such_file_or_directory);
}

TEST(WindowsPaths, TheProgramsFolder) {
    const std::string folder = platform().programDirectory();
    EXPECT_TRUE(directoryExists(folder)) << folder;
    EXPECT_TRUE(fileExists(joinPath(folder, "test_base.exe"))) << folder;
}

// The current folder, named as the system names it, accents included: messages name a relative
// path from it.
TEST(WindowsPaths, CurrentFolderWithAccents) {
    qv::test::TempDir dir;
    const std::string folder = joinPath(dir.str(), "Jefatura de Estudios Ram\xC3\xB3n");
    ASSERT_FALSE(platform().makeDirectory(folder));
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::u8path(folder));
    const std::string here = platform().currentDirectory();
    std::filesystem::current_path(before);
    std::string expected = folder;  // the temporary folder's name may use either separator
    for (char& c : expected)
        if (c == '/') c = '\\';
    EXPECT_EQ(here, expected);
}

}  // namespace
