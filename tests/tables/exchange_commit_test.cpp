// The export's commit: the new set of tables replaces the old one whole or not at all, whatever
// fails and wherever the run dies, and the next run leaves nothing of a broken one behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "base/error.h"
#include "base/platform.h"
#include "support/step_platform.h"
#include "support/table_holder.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/exchange_dir.h"

using namespace qv::tables;
using qv::test::readFile;
using qv::test::StepPlatform;
using qv::test::TableHolder;
using qv::test::TempDir;
namespace fs = std::filesystem;

namespace {

const Layout kLayout = {{"NOMBRE", Kind::Text, 20}};

void writeTable(const std::string& dir, const std::string& name, const std::string& value) {
    createTable(dir, name, kLayout);
    Table t;
    t.open(dir, name);
    t.append();
    t.setText("NOMBRE", value);
    t.post();
    t.close();
}

// Every entry of the folder but the lock file, with the content of each file; folders as "/".
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& dir) {
    Snapshot out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name == kLockFileName) continue;
        out[name] = e.is_directory() ? "/" : readFile(e.path().string());
    }
    return out;
}

// Without the staging folders: what the timetabler sees.
Snapshot tablesOf(Snapshot s) {
    for (auto it = s.begin(); it != s.end();) it = it->first.rfind(kStagingPrefix, 0) == 0 ? s.erase(it) : ++it;
    return s;
}

// An exchange directory with an old export in it (UNO with its index, DOS in lower case, TRES
// that the new export does not write, a file of someone else's) and the new export's tables.
class CommitTest : public ::testing::Test {
protected:
    void SetUp() override {
        writeTable(ktemp.str(), "UNO", "viejo uno");
        ktemp.write("UNO.MDX", "indice de UNO");
        writeTable(ktemp.str(), "DOS", "viejo dos");
        fs::rename(ktemp.file("DOS.DBF"), ktemp.file("dos.dbf"));
        writeTable(ktemp.str(), "TRES", "viejo tres");
        ktemp.write("notas.txt", "de otro programa");
        oldSet = snapshot(ktemp.str());

        TempDir model;
        for (const char* name : {"UNO", "DOS", "CUATRO"}) writeTable(model.str(), name, std::string("nuevo ") + name);
        newSet = oldSet;
        newSet.erase("UNO.MDX");
        newSet.erase("dos.dbf");
        for (const char* name : {"UNO.DBF", "DOS.DBF", "CUATRO.DBF"}) newSet[name] = readFile(model.file(name));
    }

    // One export's run; the error's message when it stops.
    std::optional<std::string> exportNew(std::chrono::milliseconds wait = ExchangeLock::kDefaultWait) {
        try {
            ExchangeLock lock(ktemp.str(), wait);
            StagingFolder staging(ktemp.str());
            for (const char* name : {"UNO", "DOS", "CUATRO"})
                writeTable(staging.path(), name, std::string("nuevo ") + name);
            staging.commit();
        } catch (const qv::Error& e) {
            return std::string(e.what());
        }
        return std::nullopt;
    }

    // What the next run finds once it holds the directory.
    Snapshot afterNextRun() {
        { ExchangeLock lock(ktemp.str()); }
        return snapshot(ktemp.str());
    }

    TempDir ktemp;
    Snapshot oldSet, newSet;
};

TEST_F(CommitTest, NewTablesReplaceTheOldOnesAndNothingIsLeft) {
    ASSERT_EQ(exportNew(), std::nullopt);
    EXPECT_EQ(snapshot(ktemp.str()), newSet);
}

// Any other program that has an old table open keeps the export from replacing it, and from
// replacing any other: the engine's message names the table.
TEST_F(CommitTest, AnOldTableHeldByAnotherProgramStopsTheRunBeforeAnyChange) {
    for (const char* table : {"UNO", "DOS"}) {
        for (const TableHolder::Mode mode : {TableHolder::Mode::Shared, TableHolder::Mode::Exclusive}) {
            SCOPED_TRACE(std::string(table) + (mode == TableHolder::Mode::Shared ? " shared" : " exclusive"));
            TableHolder holder(ktemp.str(), table, mode);
            ASSERT_TRUE(holder.held());
            EXPECT_EQ(exportNew(), tableHeldMessage(table, true));
            EXPECT_EQ(snapshot(ktemp.str()), oldSet);
        }
    }
    EXPECT_NE(tableHeldMessage("DOS", true).find("«DOS»"), std::string::npos);
    ASSERT_EQ(exportNew(), std::nullopt);  // once let go of
    EXPECT_EQ(snapshot(ktemp.str()), newSet);
}

TEST_F(CommitTest, AFolderInAnOldTablesPlaceStopsTheRunBeforeAnyChange) {
    for (const char* inTheWay : {"CUATRO.DBF", "dos.MDX"}) {
        SCOPED_TRACE(inTheWay);
        fs::create_directory(ktemp.path() / inTheWay);
        const auto message = exportNew();
        ASSERT_TRUE(message);
        EXPECT_NE(message->find(std::string("«") + inTheWay + "» no es un archivo"), std::string::npos) << *message;
        Snapshot expected = oldSet;
        expected[inTheWay] = "/";
        EXPECT_EQ(snapshot(ktemp.str()), expected);
        fs::remove(ktemp.path() / inTheWay);
    }
}

// Every step of a whole run fails in turn (open, write, flush, close, rename, remove, folder
// flush, lock …): a run that stops leaves the old set, one that does not report an error has
// put the new set in place, and the next run finds one of them whole with nothing left over.
TEST_F(CommitTest, AFailureAtAnyStepLeavesTheOldSetOrTheNewOne) {
    StepPlatform recorder;
    {
        qv::base::ScopedPlatform seam(recorder);
        ASSERT_EQ(exportNew(), std::nullopt);
    }
    const auto steps = recorder.steps();
    std::map<std::string, int> perOperation;
    int stopped = 0, mixed = 0;
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        SCOPED_TRACE("step " + std::to_string(n) + ": " + steps[n - 1].operation + " " + steps[n - 1].path);
        fs::remove_all(ktemp.path());
        fs::create_directory(ktemp.path());
        for (const auto& [name, content] : oldSet) ktemp.write(name, content);

        StepPlatform faults;
        faults.failAt({static_cast<int>(n)});
        std::optional<std::string> message;
        {
            qv::base::ScopedPlatform seam(faults);
            message = exportNew();
        }
        ASSERT_TRUE(faults.hit());
        ++perOperation[steps[n - 1].operation];
        const Snapshot seen = tablesOf(snapshot(ktemp.str()));
        if (message) {
            ++stopped;
            EXPECT_EQ(seen, oldSet) << *message;
            EXPECT_EQ(message->find("terminará"), std::string::npos) << *message;
        } else {
            EXPECT_EQ(seen, newSet);
        }
        const Snapshot next = afterNextRun();
        EXPECT_EQ(next, message ? oldSet : newSet);
        mixed += next != oldSet && next != newSet;
    }
    std::cout << "Fallos inyectados: " << steps.size() << " (";
    for (const auto& [operation, count] : perOperation) std::cout << operation << " " << count << ", ";
    std::cout << "), ejecuciones detenidas " << stopped << ", conjuntos mezclados o perdidos " << mixed << "\n";
}

// The process dies at every step in turn, and the next run completes or undoes the commit: up to
// the step that puts the journal in place the old set stays, from then on the new set is there.
TEST_F(CommitTest, ACrashAtAnyStepIsFinishedOrUndoneByTheNextRun) {
    StepPlatform recorder;
    {
        qv::base::ScopedPlatform seam(recorder);
        ASSERT_EQ(exportNew(), std::nullopt);
    }
    const auto steps = recorder.steps();
    std::size_t decided = 0;  // the step whose rename puts the journal in place
    for (std::size_t n = 1; n <= steps.size(); ++n)
        if (steps[n - 1].operation == "rename" && fs::path(steps[n - 1].path).filename() == "diario") decided = n;
    ASSERT_GT(decided, 0u);

    int mixed = 0;
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        SCOPED_TRACE("crash at step " + std::to_string(n) + ": " + steps[n - 1].operation + " " + steps[n - 1].path);
        fs::remove_all(ktemp.path());
        fs::create_directory(ktemp.path());
        for (const auto& [name, content] : oldSet) ktemp.write(name, content);

        StepPlatform dying;
        dying.crashAt(static_cast<int>(n));
        {
            qv::base::ScopedPlatform seam(dying);
            exportNew();
        }
        ASSERT_TRUE(dying.hit());
        const Snapshot next = afterNextRun();
        EXPECT_EQ(next, n <= decided ? oldSet : newSet);
        mixed += next != oldSet && next != newSet;
    }
    std::cout << "Caídas simuladas: " << steps.size() << ", conjuntos mezclados o perdidos " << mixed << "\n";
}

// A crash while the next run completes or undoes a commit, at each of its steps: the run after
// that one still gets to one whole set. (A run that dies before the journal is in place leaves
// only a staging folder, whose removal the first crash test covers.)
TEST_F(CommitTest, ACrashWhileRecoveringIsRecoveredToo) {
    StepPlatform recorder;
    {
        qv::base::ScopedPlatform seam(recorder);
        ASSERT_EQ(exportNew(), std::nullopt);
    }
    const auto& steps = recorder.steps();
    const int total = static_cast<int>(steps.size());
    int decided = 0;
    for (int n = 1; n <= total; ++n)
        if (steps[n - 1].operation == "rename" && fs::path(steps[n - 1].path).filename() == "diario") decided = n;
    ASSERT_GT(decided, 0);
    int cases = 0;
    for (int first = decided; first <= total; ++first) {
        for (int second = 1;; ++second) {
            fs::remove_all(ktemp.path());
            fs::create_directory(ktemp.path());
            for (const auto& [name, content] : oldSet) ktemp.write(name, content);
            StepPlatform dying;
            dying.crashAt(first);
            {
                qv::base::ScopedPlatform seam(dying);
                exportNew();
            }
            StepPlatform dyingAgain;
            dyingAgain.crashAt(second);
            {
                qv::base::ScopedPlatform seam(dyingAgain);
                try {
                    ExchangeLock lock(ktemp.str());
                } catch (const qv::Error&) {
                }
            }
            const Snapshot next = afterNextRun();
            EXPECT_TRUE(next == oldSet || next == newSet) << "crash at step " << first << ", then at " << second;
            ++cases;
            if (!dyingAgain.hit()) break;  // the recovery had no more steps
        }
    }
    std::cout << "Caídas dobles simuladas: " << cases << "\n";
}

// A failure while the commit is being undone: the run says that the next one finishes the work,
// and the next one does.
TEST_F(CommitTest, AFailureWhileUndoingIsFinishedByTheNextRun) {
    StepPlatform recorder;
    {
        qv::base::ScopedPlatform seam(recorder);
        ASSERT_EQ(exportNew(), std::nullopt);
    }
    const auto steps = recorder.steps();
    int cases = 0;
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        // The renames that move a table in or out of its place.
        if (steps[n - 1].operation != "rename" || fs::path(steps[n - 1].path).filename() == "diario") continue;
        for (int later = 1; later <= 12; ++later) {
            SCOPED_TRACE("step " + std::to_string(n) + " and " + std::to_string(later) + " steps later");
            fs::remove_all(ktemp.path());
            fs::create_directory(ktemp.path());
            for (const auto& [name, content] : oldSet) ktemp.write(name, content);
            StepPlatform faults;
            faults.failAt({static_cast<int>(n), static_cast<int>(n) + later});
            std::optional<std::string> message;
            {
                qv::base::ScopedPlatform seam(faults);
                message = exportNew();
            }
            const Snapshot next = afterNextRun();
            EXPECT_TRUE(next == oldSet || next == newSet);
            if (!message) {
                EXPECT_EQ(next, newSet);
            } else if (message->find("terminará") == std::string::npos) {
                EXPECT_EQ(next, oldSet) << *message;
            }
            ++cases;
        }
    }
    EXPECT_GT(cases, 0);
    std::cout << "Fallos dobles inyectados: " << cases << "\n";
}

TEST_F(CommitTest, OneConversionAtATime) {
    {
        ExchangeLock first(ktemp.str());
        const auto message = exportNew(std::chrono::milliseconds(200));
        EXPECT_EQ(message, busyExchangeDirectoryMessage(ktemp.str()));
        EXPECT_NE(message->find("Otra conversión está en curso"), std::string::npos);
        EXPECT_EQ(snapshot(ktemp.str()), oldSet);
    }
    // A run that comes while another ends waits for it.
    std::optional<ExchangeLock> first;
    first.emplace(ktemp.str());
    std::thread ender([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.reset();
    });
    const auto message = exportNew(std::chrono::seconds(30));
    ender.join();
    EXPECT_EQ(message, std::nullopt);
    EXPECT_EQ(snapshot(ktemp.str()), newSet);
}

// What older or crashed runs left: a staging folder without a journal goes; a journal that
// cannot be read stops every run with a message that names it, and nothing is moved.
TEST_F(CommitTest, LeftoversAndDamagedJournals) {
    fs::create_directories(ktemp.path() / ".qv-staging-17" / "anteriores");
    ktemp.write(".qv-staging-17/UNO.DBF", "a medias");
    EXPECT_EQ(afterNextRun(), oldSet);

    for (const char* journal : {"UNO\t../notas.txt\n", "UNO", "\n"}) {
        SCOPED_TRACE(journal);
        fs::create_directories(ktemp.path() / ".qv-staging-18" / "anteriores");
        ktemp.write(".qv-staging-18/UNO.DBF", "nuevo");
        ktemp.write(".qv-staging-18/diario", journal);
        try {
            ExchangeLock lock(ktemp.str());
            ADD_FAILURE() << "no error";
        } catch (const qv::Error& e) {
            EXPECT_NE(std::string(e.what()).find(".qv-staging-18/diario"), std::string::npos) << e.what();
        }
        EXPECT_EQ(tablesOf(snapshot(ktemp.str())), oldSet);
        fs::remove_all(ktemp.path() / ".qv-staging-18");
    }
}

}  // namespace
