// A replaced file keeps the permissions of the one it replaces, where files have them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "base/file.h"
#include "support/temp_dir.h"

namespace {

TEST(AtomicFile, KeepsThePermissionsOfTheFileItReplaces) {
    qv::test::TempDir dir;
    const std::string target = dir.write("salida.xml", "viejo");
    ::chmod(target.c_str(), 0640);
    qv::base::AtomicFile file(target);
    ASSERT_FALSE(file.create());
    file.write("nuevo");
    ASSERT_FALSE(file.commit());
    EXPECT_EQ(qv::test::readFile(target), "nuevo");
    struct stat info {};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// A read-only file is not replaced, as Windows replaces none: the user who made it so keeps it,
// whatever the system, and root (who may write it all the same) too.
TEST(AtomicFile, AReadOnlyFileIsNotReplaced) {
    qv::test::TempDir dir;
    const std::string target = dir.write("salida.xml", "viejo");
    ::chmod(target.c_str(), 0444);
    qv::base::AtomicFile file(target);
    ASSERT_FALSE(file.create());
    file.write("nuevo");
    EXPECT_EQ(file.commit(), std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(qv::test::readFile(target), "viejo");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"salida.xml"}) << "a temporary file left";
}

}  // namespace
