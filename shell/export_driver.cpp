#include "shell/export_driver.h"

#include <random>

#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/system_error.h"
#include "base/text.h"
#include "shell/write_back.h"
#include "tables/exchange_dir.h"

namespace qv::shell {

namespace {

constexpr const char* kNoExisteArchivo = "No existe archivo";

// A folder inside the exchange directory, so that the final renames stay on one file system
// and are atomic. Removed with everything in it when the run ends, whatever the outcome.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& exchangeDir) {
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = base::joinPath(exchangeDir, ".qv-staging-" + std::to_string(rd()));
            const std::error_code error = base::platform().makeDirectory(candidate);
            if (!error) {
                path_ = candidate;
                return;
            }
            if (error != std::errc::file_exists)
                throw Error("No se puede escribir en el directorio de intercambio " + base::quoted(exchangeDir) +
                            ": " + base::systemMessage(error));
        }
        throw Error("No se puede crear una carpeta temporal en " + base::quoted(exchangeDir) + ".");
    }
    ~StagingFolder() { base::removeTree(path_); }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Removes every entry of dir whose name equals fileName without regard to letter case, except
// the one spelt exactly `keep`.
void removeNoCase(const std::string& dir, const std::vector<std::string>& names, const std::string& fileName,
                  const std::string& keep) {
    for (const std::string& name : names)
        if (base::equalNoCase(name, fileName) && name != keep) base::platform().removeFile(base::joinPath(dir, name));
}

[[noreturn]] void cannotReplace(const std::string& table, const std::string& exchangeDir, std::error_code error) {
    throw Error("No se puede sustituir la tabla " + table + " en " + base::quoted(exchangeDir) + ": " +
                base::systemMessage(error));
}

// Every table of the staging folder replaces its namesake in the exchange directory, whatever
// the letter case of the old file; the old table's index no longer matches it and goes too.
void commit(const std::string& stagingDir, const std::string& exchangeDir) {
    base::Platform& system = base::platform();
    std::vector<std::string> staged;
    if (const std::error_code error = system.listDirectory(stagingDir, staged))
        throw Error("No se puede leer la carpeta " + base::quoted(stagingDir) + ": " + base::systemMessage(error));
    for (const std::string& fileName : staged) {
        const std::string upperName = base::upperAscii(fileName);
        if (upperName.size() < 5 || upperName.substr(upperName.size() - 4) != ".DBF") continue;
        const std::string table = upperName.substr(0, upperName.size() - 4);
        const std::string from = base::joinPath(stagingDir, fileName);
        // What was written reaches the disk before it takes the old table's place.
        base::File file;
        std::error_code error = file.open(from, base::OpenMode::ReadWrite);
        if (!error) error = file.flush();
        if (const std::error_code closed = file.close(); !error) error = closed;
        if (error) cannotReplace(table, exchangeDir, error);
        std::vector<std::string> present;
        system.listDirectory(exchangeDir, present);
        removeNoCase(exchangeDir, present, table + ".MDX", "");
        removeNoCase(exchangeDir, present, table + ".DBF", table + ".DBF");
        if (const std::error_code renamed = system.rename(from, base::joinPath(exchangeDir, table + ".DBF")))
            cannotReplace(table, exchangeDir, renamed);
    }
    if (const std::error_code error = system.flushDirectory(exchangeDir))
        throw Error("No se pueden guardar las tablas en " + base::quoted(exchangeDir) + ": " + base::systemMessage(error));
}

}  // namespace

void runBuilders(const xml::Document& doc, const std::string& exchangeDir,
                 const std::vector<Builder>& builders, Report& report) {
    if (!base::directoryExists(exchangeDir))
        throw Error(tables::missingExchangeDirectoryMessage(exchangeDir));
    StagingFolder staging(exchangeDir);
    BuildContext context{doc, staging.path(), report};
    for (const Builder& builder : builders) builder.run(context);
    commit(staging.path(), exchangeDir);
}

Outcome exportar(Session& session, const BuilderFactory& builders) {
    if (!session.chooseFile()) return session.cancelled(kNoExisteArchivo);
    const std::string& path = session.values.FicheroXML;
    if (!base::fileExists(path)) return session.reportMissing(kNoExisteArchivo);

    session.values.DocXML = std::make_unique<xml::Document>();
    session.report.clear();
    const xml::LoadResult loaded = session.values.DocXML->load(path);
    if (!loaded.ok) return session.fail(invalidXmlMessage(loaded));

    session.window.setBusy(true);
    try {
        runBuilders(*session.values.DocXML, session.exchangeDir, builders(), session.report);
    } catch (...) {
        return session.fail(failureMessage(std::current_exception()));
    }
    return session.finish();
}

}  // namespace qv::shell
