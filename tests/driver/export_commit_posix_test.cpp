// Processes are forked and killed here, as only POSIX systems do.
// Whole exports of Ferrondo in other processes: killed at every step, and two at once in one
// exchange directory. The exchange directory always ends with one school's whole set of tables.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <map>
#include <string>

#include "base/error.h"
#include "gestion_aula/ferrondo.h"
#include "shell/export_driver.h"
#include "support/fake_window.h"
#include "support/step_platform.h"
#include "support/temp_dir.h"
#include "tables/exchange_dir.h"
#include "xml/document.h"

namespace fs = std::filesystem;
using qv::test::FakeWindow;
using qv::test::readFile;
using qv::test::StepPlatform;
using qv::test::TempDir;

namespace {

const std::string kSmall = std::string(QV_TEST_DATA_DIR) + "/ga_small_school.xml";
const std::string kExample = std::string(QV_SOURCE_DIR) + "/examples/instituto-gestion-aula.xml";

using Snapshot = std::map<std::string, std::string>;

// The files of the folder but the lock file, with their content; folders as "/".
Snapshot snapshot(const std::string& dir) {
    Snapshot out;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name != qv::tables::kLockFileName) out[name] = e.is_directory() ? "/" : readFile(e.path().string());
    }
    return out;
}

void exportInto(const std::string& dir, const std::string& school,
                const std::vector<qv::shell::Builder>& extra = {}) {
    qv::xml::Document doc;
    if (!doc.load(school).ok) throw qv::Error("no carga " + school);
    auto builders = qv::ga::builders();
    builders.insert(builders.end(), extra.begin(), extra.end());
    qv::shell::Report report;
    qv::shell::runBuilders(doc, dir, builders, report);
}

// What an export of the school alone leaves.
Snapshot reference(const std::string& school) {
    TempDir dir;
    exportInto(dir.str(), school);
    return snapshot(dir.str());
}

// Waits for a child process; its exit status, or 128 + the signal that ended it.
int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The process is killed at every step of an export that replaces another school's tables; the
// next run finds the old school's tables whole up to the step that puts the commit's journal
// in place, and the new school's from then on, with nothing else left.
TEST(ExportKilled, AtEveryStepTheNextRunFindsOneWholeSet) {
    const Snapshot oldSet = reference(kExample);
    const Snapshot newSet = reference(kSmall);
    ASSERT_NE(oldSet, newSet);

    TempDir ktemp;
    auto prepare = [&] {
        fs::remove_all(ktemp.path());
        fs::create_directory(ktemp.path());
        for (const auto& [name, content] : oldSet) ktemp.write(name, content);
    };
    prepare();
    StepPlatform recorder;
    {
        qv::base::ScopedPlatform seam(recorder);
        exportInto(ktemp.str(), kSmall);
    }
    ASSERT_EQ(snapshot(ktemp.str()), newSet);
    const auto& steps = recorder.steps();
    std::size_t decided = 0;
    for (std::size_t n = 1; n <= steps.size(); ++n)
        if (steps[n - 1].operation == "rename" && fs::path(steps[n - 1].path).filename() == "diario") decided = n;
    ASSERT_GT(decided, 0u);

    int mixed = 0;
    for (std::size_t n = 1; n <= steps.size(); ++n) {
        SCOPED_TRACE("killed at step " + std::to_string(n) + ": " + steps[n - 1].operation + " " + steps[n - 1].path);
        prepare();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            StepPlatform dying;
            dying.killAt(static_cast<int>(n));
            qv::base::ScopedPlatform seam(dying);
            try {
                exportInto(ktemp.str(), kSmall);
            } catch (...) {
            }
            ::_exit(0);
        }
        ASSERT_EQ(waitFor(child), 9);
        { qv::tables::ExchangeLock next(ktemp.str()); }
        const Snapshot seen = snapshot(ktemp.str());
        EXPECT_EQ(seen, n <= decided ? oldSet : newSet);
        mixed += seen != oldSet && seen != newSet;
    }
    std::cout << "Procesos matados: " << steps.size() << " (uno por paso), conjuntos mezclados o perdidos " << mixed
              << "\n";
}

// While one export holds the exchange directory, another stops with a message saying so and
// changes nothing; the first then completes.
TEST(TwoExports, TheSecondStopsWhileTheFirstHoldsTheDirectory) {
    const Snapshot oldSet = reference(kExample);
    const Snapshot firstSet = reference(kSmall);
    TempDir ktemp, input;
    for (const auto& [name, content] : oldSet) ktemp.write(name, content);

    int started[2], go[2];
    ASSERT_EQ(::pipe(started), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(started[0]);
        ::close(go[1]);
        const qv::shell::Builder wait = [&](qv::shell::BuildContext&) {
            char c = 'H';
            (void)!::write(started[1], &c, 1);
            (void)!::read(go[0], &c, 1);
        };
        try {
            exportInto(ktemp.str(), kSmall, {wait});
        } catch (...) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(started[1]);
    ::close(go[0]);
    char c = 0;
    ASSERT_EQ(::read(started[0], &c, 1), 1);

    FakeWindow window;
    qv::shell::Session session(window, ktemp.str());
    window.answers = {kExample};
    EXPECT_EQ(qv::shell::exportar(session, qv::ga::builders), qv::shell::Outcome::Failed);
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0], qv::tables::busyExchangeDirectoryMessage(ktemp.str()));
    EXPECT_TRUE(window.messages.empty());
    Snapshot tables = snapshot(ktemp.str());
    for (auto it = tables.begin(); it != tables.end();)
        it = it->first.rfind(qv::tables::kStagingPrefix, 0) == 0 ? tables.erase(it) : ++it;
    EXPECT_EQ(tables, oldSet);

    ::close(go[1]);
    EXPECT_EQ(waitFor(child), 0);
    ::close(started[0]);
    EXPECT_EQ(snapshot(ktemp.str()), firstSet);
}

// Two processes export two schools into one folder again and again: every run either completes
// or is told that another conversion is running, and the folder holds one school's whole set.
TEST(TwoExports, RacingEndWithOneWholeSet) {
    const Snapshot sets[] = {reference(kSmall), reference(kExample)};
    TempDir ktemp;
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = ::fork();
        ASSERT_GE(children[i], 0);
        if (children[i] == 0) {
            int busy = 0;
            for (int run = 0; run < 4; ++run) {
                try {
                    exportInto(ktemp.str(), i == 0 ? kSmall : kExample);
                } catch (const qv::Error& e) {
                    if (std::string(e.what()) != qv::tables::busyExchangeDirectoryMessage(ktemp.str())) ::_exit(100);
                    ++busy;
                }
            }
            ::_exit(busy);
        }
    }
    for (pid_t child : children) EXPECT_LT(waitFor(child), 100);
    const Snapshot seen = snapshot(ktemp.str());
    EXPECT_TRUE(seen == sets[0] || seen == sets[1]);
}

}  // namespace
