// A replaced file keeps the permissions of the one it replaces, where files have them.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
