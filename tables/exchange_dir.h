// The exchange directory, where the converters and the timetabler meet: where it is, one
// conversion at a time in it, and the export's commit, which replaces the old set of tables
// with the new one all at once or not at all, also across a crash.
#pragma once
#include <chrono>
#include <string>

#include "base/file.h"

namespace qv::tables {

// "C:\KTEMP" as the system in use sees it: on Windows KTEMP when it is set, else C:\KTEMP;
// elsewhere KTEMP when it is set, else $WINEPREFIX/drive_c/KTEMP (WINEPREFIX defaulting to
// ~/.wine), the folder that a Windows timetabler running under Wine sees as C:\KTEMP.
std::string defaultExchangeDirectory();

// The message for a missing exchange directory (UTF-8).
std::string missingExchangeDirectoryMessage(const std::string& path);

// The lock file that one conversion holds in the exchange directory (".qv-lock").
inline constexpr const char* kLockFileName = ".qv-lock";
// The prefix of the staging folders (".qv-staging-…").
inline constexpr const char* kStagingPrefix = ".qv-staging-";

// The message for an exchange directory that another conversion is using.
std::string busyExchangeDirectoryMessage(const std::string& path);

// One conversion's hold on the exchange directory, from before anything in it is read or
// written until the run ends. A second conversion waits up to `wait` for the first to end, then
// stops with busyExchangeDirectoryMessage. The hold is a lock on a file, which the system
// releases when the process ends, so a crashed run never keeps the directory from the next.
// Once held, a commit that a crash interrupted is finished or undone, and what such runs left
// behind (staging folders with their backups of old tables) is removed. Throws qv::Error.
class ExchangeLock {
public:
    static constexpr std::chrono::milliseconds kDefaultWait{3000};

    explicit ExchangeLock(const std::string& dir, std::chrono::milliseconds wait = kDefaultWait);
    ~ExchangeLock() = default;
    ExchangeLock(const ExchangeLock&) = delete;
    ExchangeLock& operator=(const ExchangeLock&) = delete;

private:
    base::File file_;
};

// Finishes or undoes a commit that a crash interrupted in `dir` and removes the leftovers of
// crashed runs. Only while an ExchangeLock on `dir` is held (it calls this itself).
void recoverExchangeDirectory(const std::string& dir);

// A folder inside the exchange directory where one export writes its tables, so that the final
// renames stay on one file system. Only while an ExchangeLock on the directory is held.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& exchangeDir);
    // Removes the folder and what is in it, unless it holds the record of a commit that could
    // not be finished or undone: the next run's recovery needs it then.
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const std::string& path() const { return path_; }

    // Every table of the folder (NAME.DBF) replaces its namesake in the exchange directory,
    // whatever the letter case of the old file; the old table's index (NAME.MDX) no longer
    // matches it and goes too. All of them or none: on an error the old tables are in place
    // again when this throws (qv::Error); a crash is finished or undone by the next run.
    void commit();

private:
    std::string exchangeDir_;
    std::string path_;
    bool keep_ = false;
};

}  // namespace qv::tables
