#include "shell/export_driver.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "shell/write_back.h"
#include "tables/error.h"
#include "tables/exchange_dir.h"

namespace qv::shell {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNoExisteArchivo = "No existe archivo";

// A folder inside the exchange directory, so that the final renames stay on one file system
// and are atomic. Removed with everything in it when the run ends, whatever the outcome.
class StagingFolder {
public:
    explicit StagingFolder(const std::string& exchangeDir) {
        std::random_device rd;
        for (int attempt = 0; attempt < 100; ++attempt) {
            fs::path candidate = fs::path(exchangeDir) / (".qv-staging-" + std::to_string(rd()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) {
                path_ = candidate;
                return;
            }
            if (ec && ec != std::errc::file_exists)
                throw Error("No se puede escribir en el directorio de intercambio «" + exchangeDir +
                            "»: " + ec.message());
        }
        throw Error("No se puede crear una carpeta temporal en «" + exchangeDir + "».");
    }
    ~StagingFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    std::string path() const { return path_.string(); }

private:
    fs::path path_;
};

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Removes every entry of dir whose name equals fileName without regard to letter case, except
// the one spelt exactly `keep`.
void removeNoCase(const std::string& dir, const std::string& fileName, const std::string& keep) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        if (upper(name) == upper(fileName) && name != keep) fs::remove(entry.path(), ec);
    }
}

// Every table of the staging folder replaces its namesake in the exchange directory, whatever
// the letter case of the old file; the old table's index no longer matches it and goes too.
void commit(const std::string& stagingDir, const std::string& exchangeDir) {
    for (const auto& entry : fs::directory_iterator(stagingDir)) {
        const std::string upperName = upper(entry.path().filename().string());
        if (upperName.size() < 5 || upperName.substr(upperName.size() - 4) != ".DBF") continue;
        const std::string table = upperName.substr(0, upperName.size() - 4);
        removeNoCase(exchangeDir, table + ".MDX", "");
        removeNoCase(exchangeDir, table + ".DBF", table + ".DBF");
        std::error_code ec;
        fs::rename(entry.path(), fs::path(exchangeDir) / (table + ".DBF"), ec);
        if (ec)
            throw Error("No se puede sustituir la tabla " + table + " en «" + exchangeDir +
                        "»: " + ec.message());
    }
}

}  // namespace

void runBuilders(const xml::Document& doc, const std::string& exchangeDir,
                 const std::vector<Builder>& builders, Report& report) {
    if (!tables::directoryExists(exchangeDir))
        throw Error(tables::missingExchangeDirectoryMessage(exchangeDir));
    StagingFolder staging(exchangeDir);
    BuildContext context{doc, staging.path(), report};
    for (const Builder& builder : builders) builder.run(context);
    commit(staging.path(), exchangeDir);
}

Outcome exportar(Session& session, const BuilderFactory& builders) {
    if (!session.chooseFile()) return session.cancelled(kNoExisteArchivo);
    const std::string& path = session.values.FicheroXML;
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return session.reportMissing(kNoExisteArchivo);

    session.values.DocXML = std::make_unique<xml::Document>();
    session.report.clear();
    const xml::LoadResult loaded = session.values.DocXML->load(path);
    if (!loaded.ok) return session.fail(invalidXmlMessage(loaded));

    session.window.setBusy(true);
    try {
        runBuilders(*session.values.DocXML, session.exchangeDir, builders(), session.report);
    } catch (const std::exception& e) {
        return session.fail(e.what());
    }
    return session.finish();
}

}  // namespace qv::shell
