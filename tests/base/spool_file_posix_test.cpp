// A spool lives in the folder for temporary files that TMPDIR names and leaves no name there,
// whatever becomes of the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/spool_file.h"
#include "support/environment.h"
#include "support/temp_dir.h"

namespace {

TEST(SpoolFile, LeavesNoNameInTheTemporaryFolder) {
    qv::test::TempDir dir;
    const qv::test::ScopedEnv tmpdir("TMPDIR", dir.str().c_str());
    qv::base::SpoolFile spool;
    ASSERT_FALSE(spool.create());
    spool.write(std::string(200000, 'x'));
    ASSERT_FALSE(spool.finish());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    std::string back;
    EXPECT_FALSE(spool.readBack([&back](std::string_view piece) { back.append(piece); }));
    EXPECT_EQ(back, std::string(200000, 'x'));
}

TEST(SpoolFile, AMissingTemporaryFolderIsSaid) {
    qv::test::TempDir dir;
    const qv::test::ScopedEnv tmpdir("TMPDIR", dir.file("no-esta").c_str());
    qv::base::SpoolFile spool;
    EXPECT_EQ(spool.create(), std::make_error_code(std::errc::no_such_file_or_directory));
}

}  // namespace
