// Exclusive use: another process holding a table keeps an exclusive open out.
#include <gtest/gtest.h>

#include <string>

#include "support/table_holder.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

using namespace qv::tables;
using qv::test::TableHolder;
using qv::test::TempDir;

namespace {

struct LockCase {
    const char* label;
    Table::Mode held, wanted;
    bool allowed;
};

class DbfLock : public ::testing::TestWithParam<LockCase> {};

TEST_P(DbfLock, OpenWhileAnotherProcessHoldsTheTable) {
    TempDir dir;
    createTable(dir.str(), "PROFT", {{"ABREV", Kind::Text, 10}});
    const LockCase& c = GetParam();
    TableHolder holder(dir.str(), "PROFT", c.held);
    ASSERT_TRUE(holder.held());

    Table t;
    if (c.allowed) {
        EXPECT_NO_THROW(t.open(dir.str(), "PROFT", c.wanted));
    } else {
        try {
            t.open(dir.str(), "PROFT", c.wanted);
            ADD_FAILURE() << "opened";
        } catch (const qv::Error& e) {
            EXPECT_NE(std::string(e.what()).find("«PROFT»"), std::string::npos) << e.what();
        }
        EXPECT_FALSE(t.isOpen());
    }
    t.close();

    holder.release();
    EXPECT_NO_THROW(t.open(dir.str(), "PROFT", Table::Mode::Exclusive));
}

using Mode = Table::Mode;
INSTANTIATE_TEST_SUITE_P(Modes, DbfLock,
                         ::testing::Values(LockCase{"ExclusiveAgainstExclusive", Mode::Exclusive, Mode::Exclusive, false},
                                           LockCase{"SharedAgainstExclusive", Mode::Exclusive, Mode::Shared, false},
                                           LockCase{"ExclusiveAgainstShared", Mode::Shared, Mode::Exclusive, false},
                                           LockCase{"SharedAgainstShared", Mode::Shared, Mode::Shared, true}),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(DbfLock, ClosingReleasesTheTable) {
    TempDir dir;
    createTable(dir.str(), "GRUPOST", {{"ABREV", Kind::Text, 10}});
    Table mine;
    mine.open(dir.str(), "GRUPOST", Mode::Exclusive);
    {
        TableHolder other(dir.str(), "GRUPOST", Mode::Shared);
        EXPECT_FALSE(other.held());
    }
    mine.close();
    TableHolder other(dir.str(), "GRUPOST", Mode::Exclusive);
    EXPECT_TRUE(other.held());
}

}  // namespace
