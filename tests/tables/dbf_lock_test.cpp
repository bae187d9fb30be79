// Exclusive use: another process holding a table keeps an exclusive open out.
#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"
#include "tables/dbf.h"

using namespace qv::tables;
using qv::test::TempDir;

namespace {

// A child process that holds a table open until released.
class Holder {
public:
    Holder(const std::string& dir, const std::string& name, Table::Mode mode) {
        if (pipe(ready_) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork failed");
        if (pid_ == 0) {
            close(ready_[0]);
            close(release_[1]);
            char status = 'O';
            Table t;
            try {
                t.open(dir, name, mode);
            } catch (...) {
                status = 'E';
            }
            (void)!write(ready_[1], &status, 1);
            char c;
            (void)!read(release_[0], &c, 1);  // returns when the parent writes or dies
            _exit(0);
        }
        close(ready_[1]);
        close(release_[0]);
        char status = 0;
        holding_ = read(ready_[0], &status, 1) == 1 && status == 'O';
    }
    ~Holder() { release(); }
    bool holding() const { return holding_; }
    void release() {
        if (pid_ <= 0) return;
        char c = 'x';
        (void)!write(release_[1], &c, 1);
        close(release_[1]);
        close(ready_[0]);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    int ready_[2] {-1, -1};
    int release_[2] {-1, -1};
    pid_t pid_ = -1;
    bool holding_ = false;
};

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
    Holder holder(dir.str(), "PROFT", c.held);
    ASSERT_TRUE(holder.holding());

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
                         [](const auto& info) { return std::string(info.param.label); });

TEST(DbfLock, ClosingReleasesTheTable) {
    TempDir dir;
    createTable(dir.str(), "GRUPOST", {{"ABREV", Kind::Text, 10}});
    Table mine;
    mine.open(dir.str(), "GRUPOST", Mode::Exclusive);
    {
        Holder other(dir.str(), "GRUPOST", Mode::Shared);
        EXPECT_FALSE(other.holding());
    }
    mine.close();
    Holder other(dir.str(), "GRUPOST", Mode::Exclusive);
    EXPECT_TRUE(other.holding());
}

}  // namespace
