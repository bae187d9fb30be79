// Where the exchange directory is, and finding entries without regard to letter case.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/temp_dir.h"
#include "base/paths.h"
#include "tables/exchange_dir.h"

using namespace qv::tables;
using namespace qv::base;
using qv::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Sets or clears environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    ~ScopedEnv() { old_ ? setenv(name_.c_str(), old_->c_str(), 1) : unsetenv(name_.c_str()); }

private:
    std::string name_;
    std::optional<std::string> old_;
};

TEST(ExchangeDirectory, KtempVariableWins) {
    ScopedEnv ktemp("KTEMP", "/somewhere/else");
    ScopedEnv wine("WINEPREFIX", "/ignored");
    EXPECT_EQ(defaultExchangeDirectory(), "/somewhere/else");
}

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

TEST(ExchangeDirectory, FindEntryNoCase) {
    TempDir dir;
    dir.write("proft.dbf", "");
    dir.write("Soluc.DBF", "");
    dir.write("SOLUC.dbf", "");
    EXPECT_EQ(findEntryNoCase(dir.str(), "PROFT.DBF"), dir.file("proft.dbf"));
    EXPECT_EQ(findEntryNoCase(dir.str(), "soluc.dbf"), dir.file("SOLUC.dbf"));  // first in byte order
    EXPECT_EQ(findEntryNoCase(dir.str(), "Soluc.DBF"), dir.file("Soluc.DBF"));  // the exact name first
    EXPECT_EQ(findEntryNoCase(dir.str(), "AULAT.DBF"), "");
    EXPECT_EQ(findEntryNoCase(dir.file("missing"), "PROFT.DBF"), "");
    EXPECT_TRUE(fileExists(dir.file("proft.dbf")));
    EXPECT_FALSE(fileExists(dir.str()));
    EXPECT_TRUE(directoryExists(dir.str()));
    EXPECT_FALSE(directoryExists(dir.file("proft.dbf")));
}

TEST(ExchangeDirectory, MissingDirectoryMessageNamesIt) {
    const std::string m = missingExchangeDirectoryMessage("/home/ana/.wine/drive_c/KTEMP");
    EXPECT_NE(m.find("«/home/ana/.wine/drive_c/KTEMP»"), std::string::npos) << m;
}

}  // namespace
