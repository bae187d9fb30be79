// Where the exchange directory is on Windows: KTEMP when set, else the timetabler's own C:\KTEMP.
#include <gtest/gtest.h>

#include <string>

#include "support/environment.h"
#include "tables/exchange_dir.h"

using qv::test::ScopedEnv;

namespace {

TEST(ExchangeDirectory, WithoutKtempTheTimetablersFolder) {
    ScopedEnv ktemp("KTEMP", nullptr);
    EXPECT_EQ(qv::tables::defaultExchangeDirectory(), "C:\\KTEMP");
}

}  // namespace
