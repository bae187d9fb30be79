// Quorvel.ini as the timetabler reads it: through the system's own profile calls. Whatever the
// file's encoding, the value written is the one those calls find, and the file's other entries
// read as they did.
#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <string>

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

}  // namespace
