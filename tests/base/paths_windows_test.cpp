// Paths on Windows: both separators, and paths longer than the old limit of 260 characters.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>

#include "base/file.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/system_error.h"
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
    // A name joined to a folder keeps to the folder's separator, the system's where it has none,
    // so that a path in a message is not written half in one and half in the other.
    EXPECT_EQ(joinPath("C:\\KTEMP", "SOLUC.DBF"), "C:\\KTEMP\\SOLUC.DBF");
    EXPECT_EQ(joinPath("C:/KTEMP", "SOLUC.DBF"), "C:/KTEMP/SOLUC.DBF");
    EXPECT_EQ(joinPath("KTEMP", "SOLUC.DBF"), "KTEMP\\SOLUC.DBF");
    EXPECT_EQ(fullPath("centro.xml"), std::filesystem::current_path().string() + "\\centro.xml");
    EXPECT_EQ(fullPath(".\\datos\\centro.xml"), std::filesystem::current_path().string() + "\\datos\\centro.xml");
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

// A file that another program holds open (a result open in a spreadsheet) cannot be replaced:
// said as that, not as a permission the user lacks; once it is closed, the same rename goes.
TEST(WindowsPaths, ReplacingAFileHeldOpenSaysSo) {
    qv::test::TempDir dir;
    const std::string target = dir.write("ResultadoQuorvelcentro.xml", "anterior");
    const std::string written = dir.write("ResultadoQuorvelcentro.xml.nuevo", "nuevo");
    for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        SCOPED_TRACE(sharing);
        const HANDLE held = ::CreateFileW(std::filesystem::u8path(target).wstring().c_str(), GENERIC_READ, sharing,
                                          nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        const std::error_code error = platform().rename(written, target);
        ::CloseHandle(held);
        EXPECT_EQ(error, std::errc::resource_unavailable_try_again);
        EXPECT_EQ(systemMessage(error), "Otro programa tiene el archivo abierto o bloqueado");
        EXPECT_EQ(qv::test::readFile(target), "anterior");
    }
    EXPECT_FALSE(platform().rename(written, target));
    EXPECT_EQ(qv::test::readFile(target), "nuevo");
    // Held for a moment only (a virus scanner's look at a file just written): the rename waits
    // for it and goes.
    const std::string again = dir.write("ResultadoQuorvelcentro.xml.otra", "otra");
    const HANDLE glance = ::CreateFileW(std::filesystem::u8path(target).wstring().c_str(), GENERIC_READ,
                                        FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(glance, INVALID_HANDLE_VALUE);
    std::thread release([glance] {
        ::Sleep(300);
        ::CloseHandle(glance);
    });
    const std::error_code waited = platform().rename(again, target);
    release.join();
    EXPECT_FALSE(waited) << systemMessage(waited);
    EXPECT_EQ(qv::test::readFile(target), "otra");
    // A folder in the way is no file held open.
    const std::string folder = dir.file("carpeta");
    ASSERT_FALSE(platform().makeDirectory(folder));
    const std::string other = dir.write("otro.xml", "x");
    EXPECT_NE(platform().rename(other, folder), std::errc::resource_unavailable_try_again);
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
