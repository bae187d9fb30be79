/*
 * Runs an export from the chosen file to the replaced tables. exportar gets the input through the
 * session, loads it and turns every failure from there on into a session outcome. runBuilders does
 * the work under the directory's lock: the builders fill a staging folder one after another,
 * sharing one BuildContext, and a single commit at the end publishes their tables. Any exception
 * before that commit skips it.
 */
#include "shell/export_driver.h"

#include "base/cp1252.h"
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

// Where a character written as "?" stands: the element or its attribute, and its line.
std::string placeOf(const xml::LostCharacter& lost) {
    const std::string element = base::quoted(cp1252ToUtf8(lost.element.name()));
    std::string where = lost.attribute.empty() ? element
                                               : "el atributo " + base::quoted(lost.attribute) + " de " + element;
    // A line number of zero or less counts as unknown and is left out of the text.
    if (const long line = lost.element.line(); line > 0) where += " (línea " + std::to_string(line) + ")";
    return where;
}

}  // namespace

void BuildContext::passOver(const xml::Node& element, std::size_t number, const std::string& reason,
                            const std::string& detail) {
    report.passedOver(placeOf(element, number, detail) + ": " + reason);
    // Without this, a character lost in the omitted element would still be reported when
    // runBuilders goes through the watch.
    if (lostCharacters) lostCharacters->forget(element);
}

void BuildContext::incomplete(const xml::Node& element, std::size_t number, const std::string& missing,
                              const std::string& detail) {
    report.incomplete(placeOf(element, number, detail) + ": " + missing);
}

std::string BuildContext::placeOf(const xml::Node& element, std::size_t number, const std::string& detail) {
    return elementPlace(cp1252ToUtf8(element.name()), number, element.line(), detail);
}

void runBuilders(const xml::Document& doc, const std::string& exchangeDir,
                 const std::vector<Builder>& builders, Report& report, const StagedTables& staged) {
    if (!base::directoryExists(exchangeDir))
        throw Error(tables::missingExchangeDirectoryMessage(exchangeDir));
    // Declared before the staging folder and so destroyed after it: the lock outlives the folder
    // on every way out, exceptions included.
    const tables::ExchangeLock lock(exchangeDir);
    tables::StagingFolder staging(exchangeDir);
    xml::LostCharacterWatch lostCharacters;
    BuildContext context{doc, staging.path(), report, &lostCharacters};
    for (const Builder& builder : builders) {
        // Clears the element left by the previous builder, which would otherwise be blamed for
        // this builder's ValueError.
        context.at({}, 0);
        try {
            builder(context);
        } catch (const ValueError& e) {
            // The builder named no element, so there is no place to add and the error goes on
            // unchanged.
            if (!context.current) throw;
            throw ValueError(std::string(e.what()) + ", en " +
                             BuildContext::placeOf(context.current, context.currentNumber) + ".");
        }
    }
    // Read only after all the builders have run, since any of them may still pass an element over
    // and have its characters forgotten.
    for (const xml::LostCharacter& lost : lostCharacters.found()) report.characterReplaced(lost.unit, placeOf(lost));
    if (staged) staged(staging.path());
    staging.commit();
}

Outcome exportar(Session& session, const BuilderFactory& builders, const StagedTables& staged) {
    if (!session.chooseFile()) return session.cancelled(kNoExisteArchivo);
    const std::string& path = session.values.FicheroXML;
    if (!base::fileExists(path)) return session.reportMissing(kNoExisteArchivo, missingFileDetails(path));

    session.values.DocXML = std::make_unique<xml::Document>();
    // A session can run more than once, and the entries of an earlier run must not show up in this
    // report.
    session.report.clear();
    const xml::LoadResult loaded = session.values.DocXML->load(path);
    if (!loaded.ok) return session.fail(invalidXmlMessage(loaded));

    session.window.setBusy(true);
    try {
        runBuilders(*session.values.DocXML, session.exchangeDir, builders(), session.report, staged);
    } catch (...) {
        return session.fail(failureMessage(std::current_exception()));
    }
    // Reached only after the commit, so the report names the directory only once the new tables
    // are in it.
    session.report.tablesWrittenIn(base::fullPath(session.exchangeDir));
    return session.finish();
}

}  // namespace qv::shell
