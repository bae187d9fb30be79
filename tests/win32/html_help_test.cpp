// The help file as HTML Help is given it: one on the network is shown from a local copy, which
// the viewer does not refuse; a local one as it is.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "apps/win32/services.h"
#include "support/temp_dir.h"

namespace qv::win32 {
namespace {

namespace fs = std::filesystem;

TEST(HelpOnTheNetwork, ShareAndRemoteDrivesAreTheNetwork) {
    const qv::test::TempDir dir;
    const struct {
        std::wstring path;
        bool remote;
    } cases[] = {
        {L"\\\\servidor\\Quorvel\\GESTIONAULA.chm", true},
        {L"//servidor/Quorvel/SIGAD.chm", true},
        {L"\\\\?\\UNC\\servidor\\Quorvel\\SIGAD.chm", true},
        {L"\\\\.\\pipe\\ayuda", false},
        {(dir.path() / "GESTIONAULA.chm").wstring(), false},
        {L"\\\\?\\" + fs::absolute(dir.path() / "SIGAD.chm").wstring(), false},
        {L"SIGAD.chm", false},
    };
    for (const auto& c : cases) {
        const std::u8string shown = fs::path(c.path).u8string();
        SCOPED_TRACE(std::string(shown.begin(), shown.end()));
        EXPECT_EQ(onNetwork(c.path), c.remote);
    }
}

TEST(HelpOnTheNetwork, ARemoteFileIsShownFromACopyMadeEachTime) {
    const qv::test::TempDir share, temp;
    const fs::path help = share.path() / "GESTIONAULA.chm";
    qv::test::writeFile(help, "ITSF versi\xC3\xB3n 1");
    const std::wstring local = viewableHelpFile(help.wstring(), false, temp.path().wstring());
    EXPECT_EQ(local, help.wstring()) << "a local file is shown as it is";

    const std::wstring copy = viewableHelpFile(help.wstring(), true, temp.path().wstring());
    EXPECT_EQ(fs::path(copy).parent_path(), temp.path() / "Ferrondo y Maltesor - ayuda");
    EXPECT_EQ(fs::path(copy).filename(), "GESTIONAULA.chm");
    EXPECT_EQ(qv::test::readFile(copy), "ITSF versi\xC3\xB3n 1");
    // A newer file on the share replaces the copy the next time.
    qv::test::writeFile(help, "ITSF versi\xC3\xB3n 2");
    EXPECT_EQ(viewableHelpFile(help.wstring(), true, temp.path().wstring()), copy);
    EXPECT_EQ(qv::test::readFile(copy), "ITSF versi\xC3\xB3n 2");

    // Nothing to copy (the server is gone) and no copy made before: the file as it was given.
    const std::wstring gone = L"\\\\servidor-que-no-existe\\Quorvel\\SIGAD.chm";
    EXPECT_EQ(viewableHelpFile(gone, true, temp.path().wstring()), gone);
}

}  // namespace
}  // namespace qv::win32
