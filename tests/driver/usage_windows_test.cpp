// The programs' usage text on Windows names the exchange directory as a Windows user finds it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/cli_programs.h"

namespace {

TEST(UsageOnWindows, NamesTheTimetablersFolderNotWines) {
    for (const auto* program : {&qv::test::kFerrondoCli, &qv::test::kMaltesorCli}) {
        SCOPED_TRACE(program->name);
        std::ostringstream out, err;
        EXPECT_EQ(qv::shell::runCli(*program, {"--help"}, out, err), 0) << err.str();
        EXPECT_NE(out.str().find("la variable KTEMP, o C:\\KTEMP)"), std::string::npos) << out.str();
        EXPECT_EQ(out.str().find("WINEPREFIX"), std::string::npos) << out.str();
    }
}

}  // namespace
