// Where the exchange directory is on POSIX systems, where the timetabler runs under Wine, and
// names that differ only in letter case, which only such systems can hold side by side.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/paths.h"
#include "support/environment.h"
#include "support/temp_dir.h"
#include "tables/exchange_dir.h"

using namespace qv::tables;
using namespace qv::base;
using qv::test::ScopedEnv;
using qv::test::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(ExchangeDirectory, FoundInTheWinePrefixWhateverTheCase) {
    struct Case {
        const char* label;
        const char* create;    // folders made inside the prefix
        const char* expected;  // the answer, relative to the prefix
    };
    const Case cases[] = {
        {"as Windows names it", "drive_c/KTEMP", "drive_c/KTEMP"},
        {"in lower case", "drive_c/ktemp", "drive_c/ktemp"},
        {"drive in other case", "Drive_C/KTemp", "Drive_C/KTemp"},
        {"not there yet", "drive_c", "drive_c/KTEMP"},
        {"no drive either", "", "drive_c/KTEMP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir prefix;
        if (*c.create) fs::create_directories(prefix.path() / c.create);
        ScopedEnv ktemp("KTEMP", nullptr);
        ScopedEnv wine("WINEPREFIX", prefix.str().c_str());
        EXPECT_EQ(defaultExchangeDirectory(), prefix.file(c.expected));
    }
}

TEST(ExchangeDirectory, WinePrefixDefaultsToHome) {
    TempDir home;
    fs::create_directories(home.path() / ".wine/drive_c/ktemp");
    ScopedEnv ktemp("KTEMP", nullptr);
    ScopedEnv wine("WINEPREFIX", nullptr);
    ScopedEnv h("HOME", home.str().c_str());
    EXPECT_EQ(defaultExchangeDirectory(), home.file(".wine/drive_c/ktemp"));
}

TEST(ExchangeDirectory, OfNamesThatDifferInCaseTheExactOneThenTheFirst) {
    TempDir dir;
    dir.write("Soluc.DBF", "");
    dir.write("SOLUC.dbf", "");
    EXPECT_EQ(findEntryNoCase(dir.str(), "soluc.dbf"), dir.file("SOLUC.dbf"));  // first in byte order
    EXPECT_EQ(findEntryNoCase(dir.str(), "Soluc.DBF"), dir.file("Soluc.DBF"));  // the exact name first
}

}  // namespace
