// Quorvel.ini as the timetabler reads it: through the system's own profile calls. Whatever the
// file's encoding, the value written is the one those calls find, and the file's other entries
// read as they did.
#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <filesystem>
#include <string>

#include "base/platform.h"
#include "shell/ini_file.h"
#include "support/temp_dir.h"

namespace {

using qv::test::TempDir;
using qv::test::writeFile;

std::string utf16(const std::wstring& text, bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (wchar_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>((unit >> 8) & 0xFF);
        out += little ? low : high;
        out += little ? high : low;
    }
    return out;
}

TEST(IniFileAsWindowsReadsIt, TheResultIsFoundWhateverTheEncoding) {
    const std::wstring route = L"C:\\Horarios \u00D1and\u00FA";
    const std::wstring text = L"[Quorvel]\r\nRuta=" + route + L"\r\n[Transformadores]\r\nTransformado=0\r\n";
    const struct {
        const char* what;
        std::string bytes;
        bool unicode;  // the other entry's non-ASCII letters survive as they are
    } cases[] = {
        {"ANSI", "[Quorvel]\r\nRuta=C:\\QV\r\n[Transformadores]\r\nTransformado=0\r\n", false},
        {"UTF-16, little-endian", utf16(text, true), true},
        {"UTF-16, big-endian", utf16(text, false), true},
        {"no file", "", false},
    };
    TempDir tmp;
    const std::filesystem::path ini = tmp.path() / "Quorvel.ini";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ini);
        if (!c.bytes.empty()) writeFile(ini, c.bytes);
        qv::shell::writeResult((tmp.path() / "Ferrondo.exe").string(), -1);
        EXPECT_EQ(GetPrivateProfileIntW(L"Transformadores", L"Transformado", 99, ini.wstring().c_str()), -1);
        if (c.unicode) {
            wchar_t read[MAX_PATH] = {};
            GetPrivateProfileStringW(L"Quorvel", L"Ruta", L"", read, MAX_PATH, ini.wstring().c_str());
            EXPECT_EQ(std::wstring(read), route);
        }
    }
}

std::wstring knownFolder(const KNOWNFOLDERID& id) {
    PWSTR found = nullptr;
    std::wstring folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &found)) && found) folder = found;
    CoTaskMemFree(found);
    return folder;
}

std::string utf8(const std::wstring& text) {
    const std::u8string bytes = std::filesystem::path(text).u8string();
    return std::string(bytes.begin(), bytes.end());
}

// Where Windows keeps the copy for a redirected program: the protected folders, and no other.
TEST(IniFileVirtualStore, TheCopyOfAFileInAProtectedFolder) {
    const std::wstring store = knownFolder(FOLDERID_LocalAppData) + L"\\VirtualStore";
    const std::wstring x86 = knownFolder(FOLDERID_ProgramFilesX86);
    const std::wstring data = knownFolder(FOLDERID_ProgramData);
    ASSERT_FALSE(x86.empty());
    const struct {
        std::wstring path;
        std::wstring copy;  // empty: none
    } cases[] = {
        {x86 + L"\\Quorvel\\Quorvel.ini", store + x86.substr(2) + L"\\Quorvel\\Quorvel.ini"},
        {x86 + L"/Quorvel/Quorvel.ini", store + x86.substr(2) + L"\\Quorvel\\Quorvel.ini"},
        {data + L"\\Quorvel \u00D1\\Quorvel.ini", store + data.substr(2) + L"\\Quorvel \u00D1\\Quorvel.ini"},
        {L"C:\\KTEMP\\Quorvel.ini", L""},
        {x86 + L"-otra\\Quorvel.ini", L""},
        {x86, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(utf8(c.path));
        EXPECT_EQ(qv::base::platform().virtualStore(utf8(c.path)), utf8(c.copy));
    }
}

// The timetabler's folder in Program Files, and the copy of its Quorvel.ini that Windows keeps
// for it: both get the result (this system lets the folder be written, as an administrator's
// would).
TEST(IniFileVirtualStore, TheCopyAndTheFileGetTheResult) {
    const std::wstring folder = knownFolder(FOLDERID_ProgramFilesX86) + L"\\qv-prueba-" +
                                std::to_wstring(GetCurrentProcessId());
    const std::wstring copyFolder = knownFolder(FOLDERID_LocalAppData) + L"\\VirtualStore" + folder.substr(2);
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(copyFolder);
    writeFile(copyFolder + L"\\Quorvel.ini", "[Quorvel]\r\nIdioma=es\r\n");
    qv::shell::writeResult(utf8(folder + L"\\Ferrondo.exe"), 1);
    EXPECT_EQ(qv::test::readFile(copyFolder + L"\\Quorvel.ini"),
              "[Quorvel]\r\nIdioma=es\r\n[Transformadores]\r\nTransformado=1\r\n");
    EXPECT_EQ(qv::test::readFile(folder + L"\\Quorvel.ini"), "[Transformadores]\nTransformado=1\n");
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::remove_all(copyFolder, ignored);
}

}  // namespace
