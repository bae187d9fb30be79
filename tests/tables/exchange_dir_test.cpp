// Where the exchange directory is, and finding entries without regard to letter case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/environment.h"
#include "support/temp_dir.h"
#include "base/paths.h"
#include "tables/exchange_dir.h"

using namespace qv::tables;
using namespace qv::base;
using qv::test::ScopedEnv;
using qv::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Both variables are set, so the result shows precedence: KTEMP's value comes back exactly as
// given and WINEPREFIX plays no part.
TEST(ExchangeDirectory, KtempVariableWins) {
    ScopedEnv ktemp("KTEMP", "/somewhere/else");
    ScopedEnv wine("WINEPREFIX", "/ignored");
    EXPECT_EQ(defaultExchangeDirectory(), "/somewhere/else");
}

TEST(ExchangeDirectory, MissingDirectoryMessageNamesIt) {
    const std::string m = missingExchangeDirectoryMessage("/home/ana/.wine/drive_c/KTEMP");
    // Only the path inside its «» marks is checked, so the rest of the wording can change without
    // breaking this test.
    EXPECT_NE(m.find("«/home/ana/.wine/drive_c/KTEMP»"), std::string::npos) << m;
}

TEST(ExchangeDirectory, FindEntryNoCase) {
    TempDir dir;
    dir.write("proft.dbf", "");
    dir.write("Soluc.DBF", "");
    // The result carries the spelling on disk, not the one asked for: "PROFT.DBF" yields the path
    // ending in "proft.dbf", which a case-sensitive file system can open.
    EXPECT_EQ(findEntryNoCase(dir.str(), "PROFT.DBF"), dir.file("proft.dbf"));
    EXPECT_EQ(findEntryNoCase(dir.str(), "soluc.dbf"), dir.file("Soluc.DBF"));
    EXPECT_EQ(findEntryNoCase(dir.str(), "AULAT.DBF"), "");
    // A folder that does not exist gives the same empty string as a name without a match, not an
    // exception.
    EXPECT_EQ(findEntryNoCase(dir.file("missing"), "PROFT.DBF"), "");
    EXPECT_TRUE(fileExists(dir.file("proft.dbf")));
    // Existing is not enough: each check also rejects an entry of the other kind.
    EXPECT_FALSE(fileExists(dir.str()));
    EXPECT_TRUE(directoryExists(dir.str()));
    EXPECT_FALSE(directoryExists(dir.file("proft.dbf")));
}

}  // namespace
