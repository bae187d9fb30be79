#include "shell/export_driver.h"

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

}  // namespace

void runBuilders(const xml::Document& doc, const std::string& exchangeDir,
                 const std::vector<Builder>& builders, Report& report) {
    if (!base::directoryExists(exchangeDir))
        throw Error(tables::missingExchangeDirectoryMessage(exchangeDir));
    const tables::ExchangeLock lock(exchangeDir);
    tables::StagingFolder staging(exchangeDir);
    BuildContext context{doc, staging.path(), report};
    for (const Builder& builder : builders) builder.run(context);
    staging.commit();
}

Outcome exportar(Session& session, const BuilderFactory& builders) {
    if (!session.chooseFile()) return session.cancelled(kNoExisteArchivo);
    const std::string& path = session.values.FicheroXML;
    if (!base::fileExists(path)) return session.reportMissing(kNoExisteArchivo, missingFileDetails(path));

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
    session.report.tablesWrittenIn(base::fullPath(session.exchangeDir));
    return session.finish();
}

}  // namespace qv::shell
