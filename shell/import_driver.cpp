#include "shell/import_driver.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/text.h"
#include "tables/dbf.h"
#include "shell/timetable_view.h"
#include "tables/exchange_dir.h"

namespace qv::shell {

std::string wrongRootMessage(const std::string& path, const std::string& school, const std::string& found,
                             const std::string& expected) {
    return "El archivo " + base::quoted(path) + " no es un archivo XML de " + school + ": su elemento raíz " +
           (found.empty() ? std::string("falta") : "es " + base::quoted(base::shortened(found))) + " y debería ser " +
           base::quoted(expected) + ".";
}

namespace {

// A time of the seam's files as the user reads it: day/month/year and the time, local, as the
// neutral regional settings print it.
std::string localTimeText(std::int64_t nanoseconds) {
    return cp1252ToUtf8(
        base::platform().formatTimestamp(static_cast<std::time_t>(nanoseconds / 1000000000), base::RegionalSettings{}));
}

// A timetable that the timetabler left before the tables it is read with were exported: the
// export since (of this school or another) made the codes again, and the ones its placements
// name may now stand for other subjects, groups, teachers or rooms. Nothing in the tables tells
// which; their times do. Empty when SOLUC is the newer, or a time is not known.
std::string staleTimetableNote(const std::string& dir, const std::vector<const char*>& names) {
    const std::int64_t solved = base::lastWritten(tables::findTableFile(dir, "SOLUC"));
    if (solved == 0) return {};
    std::int64_t exported = 0;
    std::string newest;
    for (const char* name : names) {
        if (std::string_view(name) == "SOLUC") continue;
        const std::int64_t written = base::lastWritten(tables::findTableFile(dir, name));
        if (written > exported) {
            exported = written;
            newest = name;
        }
    }
    // Times in one step of the coarsest file systems (FAT keeps two seconds) cannot be ordered.
    constexpr std::int64_t kTwoSeconds = 2000000000;
    if (exported - solved < kTwoSeconds) return {};
    return "Atención: SOLUC, el horario que dejó Quorvel (" + localTimeText(solved) +
           "), es anterior a la última exportación\n  (" + newest + ", " + localTimeText(exported) +
           "): sus códigos pueden nombrar ahora otras materias, grupos, profesores o aulas.\n  Calcule el horario "
           "de nuevo en Quorvel y vuelva a importar.";
}

// The elements that the page and the write-back read from the input, in one reading of it.
xml::ElementVisit bothVisits(const xml::ElementVisit& page, const xml::ElementVisit& own) {
    xml::ElementVisit both{page.paths, {}};
    both.paths.insert(both.paths.end(), own.paths.begin(), own.paths.end());
    const std::size_t first = page.paths.size();
    both.visit = [&page, &own, first](std::size_t index, const xml::Node& node) {
        if (index < first) page.visit(index, node);
        else own.visit(index - first, node);
    };
    return both;
}

// The page of the timetable just saved, with the placements that the report says were left
// out. The output is written and stands: a page that cannot be made is said in the report,
// never a reason to call the run failed. What the page warns of first (placements naming what
// the school's file lacks: most often a file other than the one exported) goes into the report
// too, where the user reads it before the result goes to the school system.
void writePage(Session& session, ImportTimetablePage* made, const std::string& input, const std::string& output) {
    const std::string page = timetableViewPath(output);
    base::removeAbandonedTemporaries(page);
    try {
        const std::string warning =
            made ? made->writeFile(page, output, input, session.report.skipped(), true)
                 : writeTimetableViewFiles(page, output, input, session.report.skipped(), true);
        if (!warning.empty()) session.report.warning(warning);
        // Named in full, as the output is, for a user who looks for it from elsewhere.
        session.timetablePage = base::fullPath(page);
    } catch (...) {
        std::string line = "Página del horario no escrita: " + failureMessage(std::current_exception());
        if (base::fileExists(page))
            line += "\n  La página " + base::quoted(base::fileNameOf(page)) +
                    " que hay junto al resultado es de una importación anterior.";
        session.report.note(line);
    }
}

}  // namespace

Outcome importar(Session& session, const WriteBack& writeBack) {
    SharedValues& values = session.values;
    session.report.clear();
    session.timetablePage.clear();
    session.window.showMessage(writeBack.reminder);
    if (!session.chooseFile()) return session.cancelled(writeBack.missingMessage);
    const std::string path = values.FicheroXML;
    {
        // Which input is missing, and where it was looked for.
        std::string missing;
        if (!base::fileExists(path)) missing = missingFileDetails(path);
        if (writeBack.solucIsInput && tables::findTableFile(session.exchangeDir, "SOLUC").empty())
            missing += (missing.empty() ? "" : "\n") + missingSolucDetails(session.exchangeDir);
        if (!missing.empty()) return session.reportMissing(writeBack.missingMessage, missing);
    }

    session.window.setBusy(true);
    if (!base::directoryExists(session.exchangeDir))
        return session.fail(tables::missingExchangeDirectoryMessage(session.exchangeDir));

    std::unique_ptr<ImportTimetablePage> page;
    try {
        // One conversion at a time in the exchange directory; an export that a crash cut short
        // is finished or undone before its tables are read.
        const tables::ExchangeLock lock(session.exchangeDir);
        ExchangeTables tables(session.exchangeDir, writeBack.tables);
        if (const std::string stale = staleTimetableNote(session.exchangeDir, writeBack.tables); !stale.empty())
            session.report.warning(stale);

        values.DocXML = std::make_unique<xml::Document>();
        xml::Document& doc = *values.DocXML;
        // The page takes its names from the input as it is loaded and the timetable as it is
        // written, so that neither file is read again for it.
        if (writeBack.timetablePage) page = std::make_unique<ImportTimetablePage>();
        const xml::ElementVisit* elements = page ? &page->inputElements() : nullptr;
        xml::ElementVisit both;
        if (!writeBack.inputElements.paths.empty()) {
            both = elements ? bothVisits(*elements, writeBack.inputElements) : writeBack.inputElements;
            elements = &both;
        }
        const xml::LoadResult loaded = writeBack.rootOnly        ? doc.loadOutline(path, elements)
                                       : writeBack.copiesContent ? doc.loadCopy(path, elements)
                                                                 : doc.load(path);
        if (!loaded.ok) return session.fail(invalidXmlMessage(loaded));
        const std::string root = doc.documentElement().name();
        if (root != writeBack.rootName)
            return session.fail(wrongRootMessage(path, writeBack.school, root, writeBack.rootName));
        if (page) page->inputLoaded(root, !writeBack.rootOnly, loaded.elementsGiven);

        const xml::Node container = writeBack.prepare(doc, tables, session.report);
        // The content is written into the file as it is saved, not held as nodes: a large
        // school's timetable would take as much memory again as the whole document. The save
        // writes a temporary file and renames it, so an earlier output survives a failure and a
        // run that stops half-way through leaves no output.
        const std::string output = writeBackPath(path);
        base::removeAbandonedTemporaries(output);
        const auto writeContent = [&](xml::ElementWriter& content) {
            writeBack.write(content, tables, session.report);
        };
        const xml::SaveResult saved = doc.save(output, container, [&](xml::ElementWriter& content) {
            if (page) page->write(content, doc, container, writeContent);
            else writeContent(content);
        });
        if (!saved.ok) return session.fail(saved.message);
        // The page of an earlier result would stand beside this one while the new page is made,
        // and for good if the run died then or the page could not be made: it goes now.
        if (writeBack.timetablePage) base::platform().removeFile(timetableViewPath(output));
        tables.close();
        session.report.fileWritten(base::fullPath(output));
        // Most often the result of an earlier import chosen in place of the school's file: the
        // school system would load both timetables.
        if (const std::size_t kept = page ? page->placementsKept() : 0; kept > 0)
            session.report.warning("Atención: " + base::quoted(base::fileNameOf(path)) + " ya tenía un horario (" +
                                   std::to_string(kept) + (kept == 1 ? " colocación" : " colocaciones") +
                                   "), que el resultado conserva junto al nuevo:\n  " + writeBack.school +
                                   " cargaría los dos. Si eligió el resultado de una importación anterior, importe "
                                   "de nuevo\n  eligiendo el archivo que exportó a Quorvel.");
    } catch (...) {
        return session.fail(failureMessage(std::current_exception()));
    }
    if (writeBack.timetablePage) writePage(session, page.get(), path, writeBackPath(path));
    return session.finish();
}

}  // namespace qv::shell
