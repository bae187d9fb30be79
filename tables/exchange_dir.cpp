// The exchange directory: one conversion at a time, and the export's commit.
//
// The commit keeps these invariants (S is the run's staging folder in the exchange directory):
//
// 1. Nothing in the exchange directory changes before the commit is recorded. The builders write
//    only into S. Before the record is written, every new table in S is flushed to disk and
//    closed without error, S itself is flushed, and every old table that will be replaced is
//    locked for exclusive use: one that another program holds stops the run here, untouched.
// 2. The record is the journal S/"diario": one line per new table, its name followed by the
//    names of the old files it replaces (NAME.DBF and NAME.MDX in any letter case). It is written
//    under another name, flushed and renamed into place, and S is flushed: from then on the
//    commit is decided. Without a journal in S, nothing has been moved and S is only a leftover.
// 3. Tables move one at a time, in the journal's order: first the table's old files go into
//    S/"anteriores", then the new table goes from S into the exchange directory. So a new table
//    still in S has not been moved in, and those of its old files still in the exchange
//    directory are in place; a new table no longer in S is in the exchange directory and all its
//    old files are in S/"anteriores". Completing the commit ("forward") and undoing it ("back")
//    can both start from any point between two renames, and doing either twice is doing it once.
// 4. A failure while moving undoes the commit: the journal is renamed "deshacer" first, so that
//    a crash while undoing is undone too, then the old files go back. The exchange directory is
//    flushed at the end of either direction.
// 5. Every run (export and import) first completes what a crash interrupted: a journal
//    "diario" goes forward, "deshacer" back; a staging folder without a journal is removed.
// 6. S is removed journal first, and nothing else in S is removed while a journal is in it,
//    since its content tells the state of the commit; if the journal cannot be removed, S stays
//    for the next run to finish. The backups of the old tables go with S.
// 7. All of this, from creating S to removing it, and the recovery, happen only while the run
//    holds the lock file of the exchange directory: one conversion at a time.
#include "tables/exchange_dir.h"

#include <algorithm>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/system_error.h"
#include "base/text.h"
#include "tables/dbf.h"

namespace qv::tables {

namespace {

constexpr const char* kJournal = "diario";
constexpr const char* kJournalUndo = "deshacer";
constexpr const char* kJournalTemp = "diario.tmp";
constexpr const char* kOldFolder = "anteriores";

// One new table and the old files it replaces.
struct Move {
    std::string table;             // NAME, upper case: S/NAME.DBF replaces the old files
    std::vector<std::string> old;  // names in the exchange directory
};
using Journal = std::vector<Move>;

// The first failure of a forward or backward pass, with the table it met.
struct Failure {
    std::error_code error;
    std::string table;
    explicit operator bool() const { return bool(error); }
};

base::Platform& sys() { return base::platform(); }

std::string reason(std::error_code error) { return base::systemMessage(error); }

bool exists(const std::string& path) { return sys().status(path).type != base::EntryType::None; }

std::string dbfName(const std::string& table) { return table + ".DBF"; }

[[noreturn]] void cannotReplace(const std::string& table, const std::string& dir, const std::string& why) {
    throw Error("No se puede sustituir la tabla " + table + " en " + base::quoted(dir) + ": " + why);
}

[[noreturn]] void cannotSave(const std::string& dir, std::error_code error) {
    throw Error("No se pueden guardar las tablas en " + base::quoted(dir) + ": " + reason(error) + ".");
}

// A name that stays inside the folder it is joined to.
bool plainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return base::isPathSeparator(c) || c == '/' || c == '\\'; });
}

std::error_code writeWhole(const std::string& path, const std::string& text) {
    base::File file;
    std::error_code error = file.open(path, base::OpenMode::Replace);
    if (!error) error = file.write(text.data(), text.size());
    if (!error) error = file.flush();
    if (const std::error_code closed = file.close(); !error) error = closed;
    return error;
}

std::error_code writeJournal(const std::string& staging, const Journal& journal) {
    std::string text;
    for (const Move& move : journal) {
        text += move.table;
        for (const std::string& old : move.old) text += '\t' + old;
        text += '\n';
    }
    const std::string temp = base::joinPath(staging, kJournalTemp);
    std::error_code error = writeWhole(temp, text);
    if (!error) error = sys().rename(temp, base::joinPath(staging, kJournal));
    if (!error) error = sys().flushDirectory(staging);
    return error;
}

Journal readJournal(const std::string& exchangeDir, const std::string& path) {
    auto damaged = [&](const std::string& why) -> Error {
        return Error("No se puede terminar la exportación interrumpida en " + base::quoted(exchangeDir) +
                     ": su registro " + base::quoted(path) + " " + why);
    };
    base::File file;
    std::uint64_t size = 0;
    std::error_code error = file.open(path, base::OpenMode::Read);
    if (!error) error = file.size(size);
    // A journal names a few tables; a big one is not ours.
    if (!error && size > (1u << 20)) throw damaged("está dañado.");
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!error && size > 0) error = file.readExactlyAt(text.data(), text.size(), 0);
    if (error) throw damaged("no se puede leer: " + reason(error) + ".");

    Journal journal;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) throw damaged("está incompleto.");
        Move move;
        std::size_t field = start;
        for (bool first = true;; first = false) {
            const std::size_t tab = std::min(text.find('\t', field), end);
            const std::string name = text.substr(field, tab - field);
            if (!plainName(name)) throw damaged("está dañado.");
            (first ? move.table : move.old.emplace_back()) = name;
            if (tab == end) break;
            field = tab + 1;
        }
        journal.push_back(std::move(move));
        start = end + 1;
    }
    return journal;
}

// Completes the commit: see invariant 3.
Failure forward(const std::string& exchangeDir, const std::string& staging, const Journal& journal) {
    const std::string oldFolder = base::joinPath(staging, kOldFolder);
    for (const Move& move : journal) {
        const std::string fresh = base::joinPath(staging, dbfName(move.table));
        if (!exists(fresh)) continue;  // moved in already
        for (const std::string& old : move.old) {
            const std::string from = base::joinPath(exchangeDir, old);
            if (!exists(from)) continue;  // set aside already
            if (const std::error_code error = sys().rename(from, base::joinPath(oldFolder, old)))
                return {error, move.table};
        }
        if (const std::error_code error = sys().rename(fresh, base::joinPath(exchangeDir, dbfName(move.table))))
            return {error, move.table};
    }
    if (const std::error_code error = sys().flushDirectory(exchangeDir)) return {error, ""};
    return {};
}

// Undoes the commit: see invariant 3. Goes on past a failure, so that as much as can be is in
// place again; the first failure is returned.
Failure back(const std::string& exchangeDir, const std::string& staging, const Journal& journal) {
    const std::string oldFolder = base::joinPath(staging, kOldFolder);
    Failure first;
    auto note = [&](std::error_code error, const std::string& table) {
        if (error && !first) first = Failure{error, table};
        return !error;
    };
    for (auto it = journal.rbegin(); it != journal.rend(); ++it) {
        const std::string fresh = base::joinPath(staging, dbfName(it->table));
        const std::string placed = base::joinPath(exchangeDir, dbfName(it->table));
        // While the new table cannot leave, the old ones stay aside: putting one back would
        // break invariant 3 for the next attempt.
        if (!exists(fresh) && exists(placed) && !note(sys().rename(placed, fresh), it->table)) continue;
        for (const std::string& old : it->old) {
            const std::string aside = base::joinPath(oldFolder, old);
            if (exists(aside)) note(sys().rename(aside, base::joinPath(exchangeDir, old)), it->table);
        }
    }
    note(sys().flushDirectory(exchangeDir), "");
    return first;
}

// Removes a staging folder, journal first (invariant 6). False when it has to stay.
bool removeStaging(const std::string& staging) {
    bool hadJournal = false;
    for (const char* name : {kJournal, kJournalUndo}) {
        const std::string path = base::joinPath(staging, name);
        if (!exists(path)) continue;
        hadJournal = true;
        if (sys().removeFile(path)) return false;
    }
    if (hadJournal && sys().flushDirectory(staging)) return false;
    // What remains has no meaning any more; what cannot go now goes with the next run.
    base::removeTree(staging);
    return true;
}

std::string failureText(const Failure& failure, const std::string& exchangeDir) {
    if (failure.table.empty()) return "no se pueden guardar las tablas en " + base::quoted(exchangeDir) + ": " + reason(failure.error);
    return "no se puede sustituir la tabla " + failure.table + " en " + base::quoted(exchangeDir) + ": " +
           reason(failure.error);
}

}  // namespace

std::string defaultExchangeDirectory() { return base::platform().defaultExchangeDirectory(); }

std::string missingExchangeDirectoryMessage(const std::string& path) {
    return "No existe el directorio de intercambio " + base::quoted(path) + ".";
}

std::string busyExchangeDirectoryMessage(const std::string& path) {
    return "Otra conversión está en curso en el directorio de intercambio " + base::quoted(path) +
           ". Espere a que termine y vuelva a intentarlo.";
}

// ---------------------------------------------------------------------------------------------
// ExchangeLock

ExchangeLock::ExchangeLock(const std::string& dir, std::chrono::milliseconds wait) {
    const std::string path = base::joinPath(dir, kLockFileName);
    std::error_code error = file_.open(path, base::OpenMode::ReadWrite);
    if (error == std::errc::no_such_file_or_directory) {
        error = file_.open(path, base::OpenMode::CreateNew);
        // Another run made it in between.
        if (error == std::errc::file_exists) error = file_.open(path, base::OpenMode::ReadWrite);
    }
    // A folder where nothing can be written is read unlocked: no run can change it either.
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system) return;
    if (error)
        throw Error("No se puede usar el directorio de intercambio " + base::quoted(dir) + ": " + reason(error) + ".");

    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        error = file_.lock(base::LockKind::Exclusive);
        if (error != std::errc::resource_unavailable_try_again) break;
        if (std::chrono::steady_clock::now() >= deadline) throw Error(busyExchangeDirectoryMessage(dir));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Any other failure to lock: a file system without locks, used unlocked as the tables are.
    recoverExchangeDirectory(dir);
}

void recoverExchangeDirectory(const std::string& dir) {
    std::vector<std::string> names;
    if (sys().listDirectory(dir, names)) return;  // the run reports what is wrong with the folder
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        if (name.rfind(kStagingPrefix, 0) != 0) continue;
        const std::string staging = base::joinPath(dir, name);
        if (sys().status(staging).type != base::EntryType::Directory) continue;
        const std::string journal = base::joinPath(staging, kJournal);
        const std::string undo = base::joinPath(staging, kJournalUndo);
        if (exists(journal)) {
            if (const Failure failure = forward(dir, staging, readJournal(dir, journal)))
                throw Error("No se puede terminar la exportación interrumpida en " + base::quoted(dir) + ": " +
                            failureText(failure, dir) + ".");
        } else if (exists(undo)) {
            if (const Failure failure = back(dir, staging, readJournal(dir, undo)))
                throw Error("No se pueden reponer las tablas anteriores a la exportación interrumpida en " +
                            base::quoted(dir) + ": " + failureText(failure, dir) + ".");
        }
        removeStaging(staging);
    }
}

// ---------------------------------------------------------------------------------------------
// StagingFolder

StagingFolder::StagingFolder(const std::string& exchangeDir) : exchangeDir_(exchangeDir) {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = base::joinPath(exchangeDir, kStagingPrefix + std::to_string(rd()));
        const std::error_code error = sys().makeDirectory(candidate);
        if (!error) {
            path_ = candidate;
            return;
        }
        if (error != std::errc::file_exists)
            throw Error("No se puede escribir en el directorio de intercambio " + base::quoted(exchangeDir) + ": " +
                        reason(error) + ".");
    }
    throw Error("No se puede crear una carpeta temporal en " + base::quoted(exchangeDir) + ".");
}

StagingFolder::~StagingFolder() {
    if (!keep_ && !path_.empty()) removeStaging(path_);
}

void StagingFolder::commit() {
    // The new tables, flushed and closed without error (invariant 1).
    std::vector<std::string> staged;
    if (const std::error_code error = sys().listDirectory(path_, staged))
        throw Error("No se puede leer la carpeta " + base::quoted(path_) + ": " + reason(error) + ".");
    std::sort(staged.begin(), staged.end());
    Journal journal;
    for (const std::string& fileName : staged) {
        const std::string upperName = base::upperAscii(fileName);
        if (upperName.size() < 5 || upperName.substr(upperName.size() - 4) != ".DBF") continue;
        const std::string table = upperName.substr(0, upperName.size() - 4);
        std::string from = base::joinPath(path_, fileName);
        if (fileName != dbfName(table)) {
            const std::string upper = base::joinPath(path_, dbfName(table));
            if (const std::error_code error = sys().rename(from, upper)) cannotReplace(table, exchangeDir_, reason(error) + ".");
            from = upper;
        }
        base::File file;
        std::error_code error = file.open(from, base::OpenMode::ReadWrite);
        if (!error) error = file.flush();
        if (const std::error_code closed = file.close(); !error) error = closed;
        if (error) cannotReplace(table, exchangeDir_, reason(error) + ".");
        journal.push_back({table, {}});
    }
    if (const std::error_code error = sys().makeDirectory(base::joinPath(path_, kOldFolder))) cannotSave(exchangeDir_, error);

    // The old files, each a file and each old table free for exclusive use, held until the end.
    std::vector<std::string> present;
    if (const std::error_code error = sys().listDirectory(exchangeDir_, present)) cannotSave(exchangeDir_, error);
    std::sort(present.begin(), present.end());
    std::vector<base::File> held;
    for (Move& move : journal) {
        for (const std::string& name : present) {
            const bool isTable = base::equalNoCase(name, dbfName(move.table));
            if (!isTable && !base::equalNoCase(name, move.table + ".MDX")) continue;
            const std::string path = base::joinPath(exchangeDir_, name);
            if (sys().status(path).type != base::EntryType::File)
                cannotReplace(move.table, exchangeDir_, base::quoted(name) + " no es un archivo.");
            move.old.push_back(name);
            if (!isTable) continue;
            base::File file;
            std::error_code error = file.open(path, base::OpenMode::ReadWrite);
            if (error == std::errc::permission_denied || error == std::errc::read_only_file_system)
                error = file.open(path, base::OpenMode::Read);
            if (error) cannotReplace(move.table, exchangeDir_, reason(error) + ".");
            if (file.lock(base::LockKind::Exclusive) == std::errc::resource_unavailable_try_again)
                throw Error(tableHeldMessage(move.table, true));
            // Any other failure to lock: a file system without locks, where tables go unlocked.
            held.push_back(std::move(file));
        }
    }
    if (const std::error_code error = sys().flushDirectory(path_)) cannotSave(exchangeDir_, error);

    // The record: from here on the commit is decided (invariant 2).
    if (const std::error_code error = writeJournal(path_, journal)) cannotSave(exchangeDir_, error);

    const Failure failure = forward(exchangeDir_, path_, journal);
    held.clear();
    if (!failure) {
        keep_ = !removeStaging(path_);
        path_.clear();
        return;
    }

    // Undo (invariant 4).
    const bool marked = !sys().rename(base::joinPath(path_, kJournal), base::joinPath(path_, kJournalUndo)) &&
                        !sys().flushDirectory(path_);
    const Failure undone = back(exchangeDir_, path_, journal);
    std::string message = failureText(failure, exchangeDir_);
    message[0] = 'N';
    message += ".";
    if (undone) {
        keep_ = true;
        message += marked ? " No se han podido reponer todas las tablas anteriores; la próxima conversión en este "
                            "directorio terminará de reponerlas."
                          : " No se han podido reponer todas las tablas anteriores; la próxima conversión en este "
                            "directorio terminará de sustituirlas.";
    } else {
        keep_ = !removeStaging(path_);
    }
    throw Error(message);
}

}  // namespace qv::tables
