// Maltesor's "importar": the timetable that Quorvel left in SOLUC, written as a new SIGAD
// file whose root centro keeps only the school's header and holds solucion_horario.
//
// Every code in the output is a SIGAD identifier: the short codes of SOLUC are turned back
// into the identifiers that the export kept beside them (IDGRUPO, IDASIG, IDPROF, IDAULA).
#include <array>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "shell/session.h"
#include "sigad/clipper.h"
#include "sigad/maltesor.h"
#include "sigad/regional.h"
#include "tables/dbf.h"
#include "tables/error.h"
#include "tables/exchange_dir.h"
#include "xml/cp1252.h"
#include "xml/document.h"

namespace qv::sigad {

namespace {

using tables::Table;

constexpr const char* kReminder =
    "Deberá Abrir el fichero XML de SIGAD,\r\ndesde el cual realizó la Importación a Quorvel";
constexpr const char* kMissing = "No existe archivo XML o Solución.";
constexpr const char* kOutputPrefix = "ResultadoQuorvel";

// The order in which the tables are opened and closed. ASIGT is not read, but the
// timetabler must have let go of it as of the others.
enum TableIndex { kSoluc, kGrupos, kProfes, kAulas, kNomAsg, kAsig, kTableCount };
constexpr std::array<const char*, kTableCount> kTableNames = {"SOLUC", "GRUPOST", "PROFT",
                                                              "AULAT", "ASIGNOMT", "ASIGT"};

// The header attributes of the root, in the order they are read.
constexpr std::array<const char*, 4> kHeaderNames = {"codigo_interno", "nombre", "curso",
                                                     "version"};

std::string quoted(const std::string& utf8) { return "\"" + utf8 + "\""; }

// The output beside the input: "ResultadoQuorvel" followed by the input's file name.
std::string outputPath(const std::string& input) {
    const std::filesystem::path in(input);
    return (in.parent_path() / (kOutputPrefix + in.filename().string())).string();
}

// The text of a numeric field as the SIGAD file wants it: general format with the user's
// decimal separator, or the empty text when the field holds nothing.
std::string numberText(const Table& table, const std::string& field, const Regional& regional) {
    if (table.isBlank(field)) return {};
    return formatGeneral(table.real(field), regional);
}

// The value of `field` in the first record of `table` whose `key` equals `value`.
std::optional<std::string> lookUp(Table& table, const std::string& key, const std::string& value,
                                  const std::string& field) {
    if (!table.locate(key, {value})) return std::nullopt;
    return table.text(field);
}

struct Header {
    std::array<std::string, 4> values;  // in the order of kHeaderNames, without edge blanks
};

// Reads the header of a loaded SIGAD file. A file that is not one stops the run here, before
// the document is touched, so that no output is written from it.
Header readHeader(const xml::Document& doc, const std::string& path) {
    const xml::Node root = doc.documentElement();
    if (root.isNull() || root.name() != "centro") {
        throw Error("El archivo " + quoted(path) +
                    " no es un archivo XML de SIGAD: su elemento raíz " +
                    (root.isNull() ? std::string("falta") : "es " + quoted(root.name())) +
                    " y debería ser \"centro\".");
    }
    Header header;
    for (std::size_t i = 0; i < kHeaderNames.size(); ++i) {
        const std::optional<std::string> value = root.attribute(kHeaderNames[i]);
        if (!value) {
            throw Error("El elemento \"centro\" del archivo " + quoted(path) +
                        " no tiene el atributo " + quoted(kHeaderNames[i]) + ".");
        }
        header.values[i] = Clipper::AllTrim(*value);
    }
    return header;
}

void openTables(std::array<Table, kTableCount>& tables, const std::string& dir) {
    // Exclusive, as the timetabler must have let go of them; the engine's message names a
    // table that is missing or held by another program.
    for (std::size_t i = 0; i < kTableCount; ++i)
        tables[i].open(dir, kTableNames[i], Table::Mode::Exclusive);
}

// Replaces the root by a new centro with the header, the stamp and an empty
// solucion_horario, which it returns.
xml::Node rebuildRoot(xml::Document& doc, const Header& header, const std::string& stamp) {
    doc.removeRoot();
    xml::Node centro = doc.createElement("centro");
    centro.setAttribute("codigo_interno", header.values[0]);
    centro.setAttribute("nombre", header.values[1]);
    centro.setAttribute("curso", header.values[2]);
    centro.setAttribute("fecha_exportacion", stamp);
    centro.setAttribute("version", header.values[3]);
    doc.appendRoot(centro);
    xml::Node solucion = doc.createElement("solucion_horario");
    centro.appendChild(solucion);
    return solucion;
}

// One dsolucion per placement of SOLUC, in stored order. Unplaced records (day or period 0)
// are passed over silently; a placement whose subject the export did not write cannot be
// given a SIGAD subject and is left out, with a line in the report.
void writePlacements(std::array<Table, kTableCount>& t, xml::Document& doc, xml::Node solucion,
                     const Regional& regional, shell::Report& report) {
    Table& soluc = t[kSoluc];
    std::size_t record = 0;
    for (soluc.first(); !soluc.eof(); soluc.next()) {
        ++record;
        const long long dia = soluc.integer("DIA");
        if (dia == 0 || soluc.real("HORA") == 0) continue;
        const std::string hora = numberText(soluc, "HORA", regional);
        const std::string sesiones = numberText(soluc, "SESIONES", regional);

        const std::string grupo =
            lookUp(t[kGrupos], "ABREV", soluc.text("CODGRUPO"), "IDGRUPO").value_or("");
        const std::string asigCode = soluc.text("ASIG");
        const std::optional<std::string> asig = lookUp(t[kNomAsg], "COD", asigCode, "IDASIG");
        if (!asig) {
            report.passedOver("la colocación nº " + std::to_string(record) +
                              " de SOLUC: la materia " + quoted(cp1252ToUtf8(asigCode)) +
                              " no está en ASIGNOMT.");
            continue;
        }
        const std::string tareaCode = soluc.text("TAREA");
        const std::string actividad =
            lookUp(t[kNomAsg], "COD", tareaCode, "IDASIG").value_or(tareaCode);
        const std::string profe =
            lookUp(t[kProfes], "ABREV", soluc.text("PROF"), "IDPROF").value_or("");
        const std::string aula =
            lookUp(t[kAulas], "ABREV", soluc.text("AULA"), "IDAULA").value_or("");

        xml::Node d = doc.createElement("dsolucion");
        d.setAttribute("casig", *asig);
        d.setAttribute("cgrupo", grupo);
        d.setAttribute("cprofe", profe);
        d.setAttribute("caula", aula);
        d.setAttribute("cactiv", actividad);
        d.setAttribute("dia", dia);
        d.setAttribute("hora", hora);
        d.setAttribute("sesiones", sesiones);
        d.setAttribute("idcurso", std::string());
        solucion.appendChild(d);
    }
}

}  // namespace

shell::Outcome importar(shell::Session& session) {
    return importar(session, Regional::fromEnvironment(), std::time(nullptr));
}

shell::Outcome importar(shell::Session& session, const Regional& regional, std::time_t now) {
    session.window.showMessage(kReminder);
    session.chooseFile();
    const std::string path = session.values.FicheroXML;
    if (!tables::fileExists(path) || tables::findTableFile(session.exchangeDir, "SOLUC").empty())
        return session.reportMissing(kMissing);

    session.report.clear();
    session.window.setBusy(true);
    try {
        std::array<Table, kTableCount> tables;
        openTables(tables, session.exchangeDir);

        session.values.DocXML = std::make_unique<xml::Document>();
        xml::Document& doc = *session.values.DocXML;
        const xml::LoadResult loaded = doc.load(path);
        if (!loaded.ok) {
            std::string message = "No se puede leer el archivo XML " + quoted(path);
            if (loaded.line > 0) message += " (línea " + std::to_string(loaded.line) + ")";
            if (!loaded.message.empty()) message += ": " + loaded.message;
            throw Error(message);
        }
        const Header header = readHeader(doc, path);

        // The stamp is taken when the new root is made, before SOLUC is read.
        const std::string stamp = timestamp(now, regional);
        const xml::Node solucion = rebuildRoot(doc, header, stamp);
        writePlacements(tables, doc, solucion, regional, session.report);

        for (Table& table : tables) table.close();

        const std::string output = outputPath(path);
        const xml::SaveResult saved = doc.save(output);
        if (!saved.ok) {
            throw Error("No se puede guardar el archivo " + quoted(output) + ": " +
                        saved.message);
        }
    } catch (const std::exception& e) {
        return session.fail(e.what());
    }
    return session.finish();
}

}  // namespace qv::sigad
