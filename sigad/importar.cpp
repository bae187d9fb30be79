// Maltesor's "importar": the timetable that Quorvel left in SOLUC, written as a new SIGAD
// file whose root centro keeps only the school's header and holds solucion_horario.
//
// Every code in the output is a SIGAD identifier: the short codes of SOLUC are turned back
// into the identifiers that the export kept beside them (IDGRUPO, IDASIG, IDPROF, IDAULA).
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/text.h"
#include "shell/import_driver.h"
#include "shell/write_back.h"
#include "sigad/clipper.h"
#include "sigad/maltesor.h"
#include "sigad/regional.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::sigad {

namespace {

using shell::placementPlace;
using shell::unplacedReason;
using tables::Table;

constexpr const char* kReminder =
    "Deberá Abrir el fichero XML de SIGAD,\r\ndesde el cual realizó la Importación a Quorvel";
constexpr const char* kMissing = "No existe archivo XML o Solución.";

// The header attributes of the root, in the order they are read.
constexpr std::array<const char*, 4> kHeaderNames = {"codigo_interno", "nombre", "curso",
                                                     "version"};

// A field read in every placement: found by name the first time it is read (and failing
// then, as reading it by name would), by its column after that.
class FieldOf {
public:
    FieldOf(const Table& table, const char* name) : table_(table), name_(name) {}
    Table::Field operator()() {
        if (!field_) field_ = table_.field(name_);
        return *field_;
    }

private:
    const Table& table_;
    const char* name_;
    std::optional<Table::Field> field_;
};

// The text of a numeric field as the SIGAD file wants it: general format with the user's
// decimal separator, or the empty text when the field holds nothing.
std::string numberText(const Table& table, FieldOf& field, const Regional& regional) {
    if (table.isBlank(field())) return {};
    return formatGeneral(table.real(field()), regional);
}

// The value of `field` in the first record of `table` whose `key` equals `value`, or
// `otherwise` when there is none; read in place, valid until the table is searched again. An
// empty code names nothing: the timetabler leaves it empty for a placement without a group,
// teacher, room or task, and a record whose own code came out empty in the export must not be
// taken for it.
std::string_view lookUp(Table& table, const char* key, std::string_view value, FieldOf& field,
                        std::string_view otherwise = {}) {
    if (value.empty() || !table.locate(key, {value})) return otherwise;
    return table.textView(field());
}

struct Header {
    // In the order of kHeaderNames, without edge blanks. UTF-8 as the input holds them: they
    // are only carried into the output, where a school's name with a character beyond
    // Windows-1252 must stay as it was.
    std::array<std::string, 4> values;
};

// Reads the header of a loaded SIGAD file (its root checked already). A header that lacks
// an attribute stops the run here, before the document is touched, so that no output is
// written from it.
Header readHeader(const xml::Document& doc, const std::string& path) {
    const xml::Node root = doc.documentElement();
    Header header;
    for (std::size_t i = 0; i < kHeaderNames.size(); ++i) {
        const std::optional<std::string> value = root.attributeUtf8(kHeaderNames[i]);
        if (!value) {
            throw Error("El elemento «centro» del archivo " + base::quoted(path) + " no tiene el atributo " +
                        base::quoted(kHeaderNames[i]) + ".");
        }
        header.values[i] = Clipper::AllTrim(*value);
    }
    return header;
}

// Replaces the root by a new centro with the header, the stamp and an empty
// solucion_horario, which it returns.
xml::Node rebuildRoot(xml::Document& doc, const Header& header, const std::string& stamp) {
    doc.removeRoot();
    xml::Node centro = doc.createElement("centro");
    centro.setAttributeUtf8("codigo_interno", header.values[0]);
    centro.setAttributeUtf8("nombre", header.values[1]);
    centro.setAttributeUtf8("curso", header.values[2]);
    centro.setAttribute("fecha_exportacion", stamp);
    centro.setAttributeUtf8("version", header.values[3]);
    doc.appendRoot(centro);
    xml::Node solucion = doc.createElement("solucion_horario");
    centro.appendChild(solucion);
    return solucion;
}

// Monday is 1: a day past Sunday is no day.
constexpr long long kDaysOfTheWeek = 7;

// One dsolucion per placement of SOLUC, in stored order, written straight into the output
// file as it is saved. Unplaced records (day or period 0) are passed over, as are those at no
// place of a week (a day outside 1 to 7, a negative period); a placement whose
// subject the export did not write cannot be given a SIGAD subject and is left out; one whose
// group, teacher or room the export did not write goes without it. The report counts the
// placements written and names each of the others, so that nothing goes unseen before the
// file is loaded into SIGAD.
void writePlacements(shell::ExchangeTables& t, xml::ElementWriter& solucion,
                     const Regional& regional, shell::Report& report) {
    Table& soluc = t["SOLUC"];
    Table& grupos = t["GRUPOST"];
    Table& profes = t["PROFT"];
    Table& aulas = t["AULAT"];
    Table& nomAsg = t["ASIGNOMT"];
    FieldOf diaField(soluc, "DIA"), horaField(soluc, "HORA"), sesionesField(soluc, "SESIONES"),
        codGrupoField(soluc, "CODGRUPO"), asigField(soluc, "ASIG"), tareaField(soluc, "TAREA"),
        profField(soluc, "PROF"), aulaField(soluc, "AULA");
    FieldOf idGrupo(grupos, "IDGRUPO"), idAsig(nomAsg, "IDASIG"), idProf(profes, "IDPROF"),
        idAula(aulas, "IDAULA");
    std::size_t written = 0;
    std::string asig;  // its room kept from one placement to the next
    shell::forEachPlacement(soluc, [&](std::size_t record) {
        const long long dia = soluc.integer(diaField());
        const double horaValue = dia == 0 ? 0 : soluc.real(horaField());
        if (dia == 0 || horaValue == 0) {
            report.passedOver(placementPlace(record) + (dia == 0 ? unplacedReason(soluc, diaField(), "día")
                                                                 : unplacedReason(soluc, horaField(), "hora")));
            return;
        }
        // Not a place in any week: a damaged or hand-edited SOLUC. SIGAD would take the
        // class to be there, or refuse the whole file.
        if (dia < 1 || dia > kDaysOfTheWeek || horaValue < 0) {
            report.passedOver(placementPlace(record) +
                              (horaValue < 0 ? "la hora " + formatGeneral(horaValue, regional) +
                                                   " no es ninguna hora del día."
                                             : "el día " + std::to_string(dia) +
                                                   " no es ningún día de la semana (de 1 a 7)."));
            return;
        }
        // A blank HORA reads as 0 and was passed over: the period is a number here.
        const std::string hora = formatGeneral(horaValue, regional);
        const std::string sesiones = numberText(soluc, sesionesField, regional);

        std::vector<std::string> notFound;  // what this placement goes without
        // The identifier of a group, teacher or room: empty for an empty code, and for a
        // code the export did not write, which the report names. Read in place: each of the
        // three tables is searched once for a placement.
        auto identifier = [&](Table& table, std::string_view code, FieldOf& field, const char* what,
                              const char* attribute) -> std::string_view {
            if (code.empty()) return {};
            if (table.locate("ABREV", {code})) return table.textView(field());
            notFound.push_back(std::string(what) + " " + base::quoted(cp1252ToUtf8(code)) + " no está en " +
                               table.name() + " (" + base::quoted(attribute) + " vacío)");
            return {};
        };
        // SOLUC's codes are read in place: its record stays current until the next placement.
        const std::string_view grupo =
            identifier(grupos, soluc.textView(codGrupoField()), idGrupo, "el grupo", "cgrupo");
        const std::string_view asigCode = soluc.textView(asigField());
        if (!nomAsg.locate("COD", {asigCode})) {
            report.passedOver(placementPlace(record) + "la materia " + base::quoted(cp1252ToUtf8(asigCode)) +
                              " no está en ASIGNOMT.");
            return;
        }
        // A copy: the activity is looked up in the same table next.
        asig.assign(nomAsg.textView(idAsig()));
        const std::string_view tareaCode = soluc.textView(tareaField());
        const std::string_view actividad = lookUp(nomAsg, "COD", tareaCode, idAsig, tareaCode);
        const std::string_view profe =
            identifier(profes, soluc.textView(profField()), idProf, "el profesor", "cprofe");
        const std::string_view aula = identifier(aulas, soluc.textView(aulaField()), idAula, "el aula", "caula");
        if (!notFound.empty()) report.incomplete(placementPlace(record) + base::listed(notFound) + ".");
        ++written;

        solucion.start("dsolucion");
        solucion.attribute("casig", asig);
        solucion.attribute("cgrupo", grupo);
        solucion.attribute("cprofe", profe);
        solucion.attribute("caula", aula);
        solucion.attribute("cactiv", actividad);
        solucion.attribute("dia", dia);
        solucion.attribute("hora", hora);
        solucion.attribute("sesiones", sesiones);
        solucion.attribute("idcurso", std::string_view());
        solucion.end();
    });
    report.elementsWritten("dsolucion", written);
}

}  // namespace

shell::Outcome importar(shell::Session& session) {
    return importar(session, Regional::fromEnvironment(), std::time(nullptr));
}

shell::Outcome importar(shell::Session& session, const Regional& regional, std::time_t now) {
    shell::WriteBack writeBack;
    writeBack.reminder = kReminder;
    writeBack.missingMessage = kMissing;
    writeBack.school = "SIGAD";
    writeBack.rootName = "centro";
    writeBack.solucIsInput = true;
    // Only the header of the root is read: the school's data below it is not written back.
    writeBack.rootOnly = true;
    writeBack.timetablePage = true;
    // ASIGT is not read, but the timetabler must have let go of it as of the others.
    writeBack.tables = {"SOLUC", "GRUPOST", "PROFT", "AULAT", "ASIGNOMT", "ASIGT"};
    writeBack.prepare = [&](xml::Document& doc, shell::ExchangeTables&, shell::Report&) {
        const Header header = readHeader(doc, session.values.FicheroXML);
        // The stamp is taken when the new root is made, before SOLUC is read.
        return rebuildRoot(doc, header, timestamp(now, regional));
    };
    writeBack.write = [&](xml::ElementWriter& placements, shell::ExchangeTables& tables, shell::Report& report) {
        writePlacements(tables, placements, regional, report);
    };
    return shell::importar(session, writeBack);
}

}  // namespace qv::sigad
