// Quorvel.ini where files have links and permissions: the editor replaces the file's content
// and leaves the rest of what the user set up as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "shell/ini_file.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qv::test::readFile;
using qv::test::TempDir;
using qv::test::writeFile;

const std::string kBefore = "[Transformadores]\nTransformado=0\n";
const std::string kAfter = "[Transformadores]\nTransformado=1\n";

// Quorvel.ini beside the program may be a link to a file kept elsewhere: the link stays a link
// and the file it points to gets the value, however the link names it.
TEST(IniFileLinks, TheLinkStaysAndItsTargetIsWritten) {
    struct Case {
        const char* what;
        const char* linkText;  // what the link holds; "{dir}" stands for the shared folder
        bool targetExists;
    };
    const Case cases[] = {
        {"absolute link", "{dir}/compartido.ini", true},
        {"relative link", "../comun/compartido.ini", true},
        {"link to a file not made yet", "{dir}/compartido.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        const fs::path bin = tmp.path() / "bin", shared = tmp.path() / "comun";
        fs::create_directories(bin);
        fs::create_directories(shared);
        std::string linkText = c.linkText;
        if (const auto at = linkText.find("{dir}"); at != std::string::npos) linkText.replace(at, 5, shared.string());
        if (c.targetExists) writeFile(shared / "compartido.ini", kBefore);
        fs::create_symlink(linkText, bin / "Quorvel.ini");

        qv::shell::writeResult((bin / "Ferrondo").string(), 1);

        EXPECT_TRUE(fs::is_symlink(bin / "Quorvel.ini"));
        EXPECT_EQ(fs::read_symlink(bin / "Quorvel.ini").string(), linkText);
        EXPECT_EQ(readFile(shared / "compartido.ini"), kAfter);
        // Nothing left beside the link or its target.
        EXPECT_EQ(std::distance(fs::directory_iterator(bin), fs::directory_iterator()), 1);
        EXPECT_EQ(std::distance(fs::directory_iterator(shared), fs::directory_iterator()), 1);
    }
}

// A file the user made readable to some only stays so.
TEST(IniFileMode, TheFilesPermissionsStay) {
    for (const mode_t mode : {mode_t{0600}, mode_t{0640}, mode_t{0664}}) {
        SCOPED_TRACE(mode);
        TempDir tmp;
        const std::string ini = tmp.write("Quorvel.ini", kBefore);
        ASSERT_EQ(::chmod(ini.c_str(), mode), 0);
        qv::shell::writeResult(tmp.file("Maltesor"), 1);
        EXPECT_EQ(readFile(ini), kAfter);
        struct stat info {};
        ASSERT_EQ(::stat(ini.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
    }
}

}  // namespace
