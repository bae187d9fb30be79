// ASIGT: the SIGAD teaching assignments, translated into the short codes of the tables
// written before it.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sigad/clipper.h"
#include "sigad/exportar.h"
#include "sigad/exportar_common.h"
#include "base/error.h"
#include "base/cp1252.h"
#include "base/text.h"
#include "tables/sessions_pattern.h"

namespace qv::sigad {

namespace {
using tables::Kind;

const tables::Layout kLayout = {
    {"CASIG", Kind::Text, 10},   {"CPROF", Kind::Text, 10},  {"CGRUP", Kind::Text, 10},
    {"CAULA", Kind::Text, 10},   {"TURNO", Kind::Text, 1},   {"NIVEL", Kind::Text, 5},
    {"CURSO", Kind::Text, 3},    {"GRUPO", Kind::Text, 2},   {"HORAS", Kind::Real},
    {"SESIONES", Kind::Text, 20}, {"CTAREA", Kind::Text, 10}, {"NCONEX", Kind::Text, 4},
    {"IDCURSO", Kind::Text, 10}, {"IDGRUP", Kind::Text, 10}, {"IDASIG", Kind::Text, 10},
    {"IDPROF", Kind::Text, 10},
};

constexpr char kHalfMark = '\xBD';  // "½" in Windows-1252

// The values an assignment takes from the tables written before it: views into those tables'
// records, read after the last move to each record and written before the next.
struct Record {
    std::string_view casig, cprof, cgrup, turno, nivel, curso, grupo, ctarea;
};

// ASIGT's columns, found once for all the assignments.
struct Columns {
    explicit Columns(const shell::OutputTable& t)
        : casig(t.field("CASIG")), cprof(t.field("CPROF")), cgrup(t.field("CGRUP")), caula(t.field("CAULA")),
          turno(t.field("TURNO")), nivel(t.field("NIVEL")), curso(t.field("CURSO")), grupo(t.field("GRUPO")),
          horas(t.field("HORAS")), sesiones(t.field("SESIONES")), ctarea(t.field("CTAREA")),
          nconex(t.field("NCONEX")), idcurso(t.field("IDCURSO")), idgrup(t.field("IDGRUP")),
          idasig(t.field("IDASIG")), idprof(t.field("IDPROF")) {}
    tables::Table::Field casig, cprof, cgrup, caula, turno, nivel, curso, grupo, horas, sesiones, ctarea, nconex,
        idcurso, idgrup, idasig, idprof;
};
}  // namespace

Lessons lessonsFromHours(std::string_view nhoras, const Regional& regional) {
    const auto parsed = parseNumber(nhoras, regional);
    // The hours are held as a 32-bit float; a number beyond its range is no valid hour count.
    if (!parsed || !std::isfinite(static_cast<float>(*parsed))) {
        // "2.5" where the user's settings write "2,5" (or the other way round): the file was
        // made under other settings, which the message alone would not make plain.
        const char other = regional.decimalSeparator == ',' ? '.' : ',';
        std::string swapped(nhoras);
        std::replace(swapped.begin(), swapped.end(), other, regional.decimalSeparator);
        if (!parsed && swapped != nhoras && parseNumber(swapped, regional))
            throw ValueError(notAFloatMessage(nhoras) + " (el separador decimal de la configuración regional es «" +
                             std::string(1, regional.decimalSeparator) + "»)");
        throw ValueError(notAFloatMessage(nhoras));
    }

    Lessons lessons;
    float h = static_cast<float>(*parsed);
    if (h == 0) h = 1;
    lessons.hours = h;

    lessons.pattern = tables::sessionsPattern(std::ceil(static_cast<double>(h)));

    const double w = std::trunc(static_cast<double>(h));
    if (w != 0 && static_cast<double>(h) != w) lessons.pattern += kHalfMark;
    return lessons;
}

void ExportarAsignaturas(shell::BuildContext& ctx, const Regional& regional, const Busquedas& busquedas) {
    shell::OutputTable out(ctx, "ASIGT", kLayout);

    tables::Table grupos, materias, profesores;
    grupos.open(ctx.dir, "GRUPOST", tables::Table::Mode::Exclusive);
    materias.open(ctx.dir, "ASIGNOMT", tables::Table::Mode::Exclusive);
    profesores.open(ctx.dir, "PROFT", tables::Table::Mode::Exclusive);
    const Columns column(out);
    const tables::Table::Field groupCode = grupos.field("ABREV"), groupShift = grupos.field("TURNO"),
                               groupLevel = grupos.field("NIVEL"), groupYear = grupos.field("CURSO"),
                               groupLetter = grupos.field("GRUPO");
    const tables::Table::Field subjectCode = materias.field("COD"), subjectTask = materias.field("CODTAREA");
    const tables::Table::Field teacherCode = profesores.field("ABREV");

    // The group of the assignments last read: its identifier and what its record gave.
    struct GroupRead {
        bool read = false;
        bool found = false;
        std::string id;  // UTF-8, as the document holds it
        Record values;   // the group's fields only
    } group;

    const auto asignaturas = ctx.doc.selectNodes("/centro/asignaturas/dasignatura");
    for (std::size_t i = 0; i < asignaturas.size(); ++i) {
        const xml::Node& a = asignaturas[i];
        ctx.at(a, i + 1);
        // The identifiers as the document holds them: the records are found on their own
        // characters, and the table receives their Windows-1252 form.
        std::array<std::string, 4> spill;
        const auto utf8 = a.attributesUtf8InPlace<4>({"cgrupo", "casig", "cprofe", "nhoras"}, spill);
        const auto trimmed = [](const std::optional<std::string_view>& v) {
            return v ? std::optional<std::string_view>(detail::trimmedBlanks(*v)) : std::nullopt;
        };
        const auto cgrupoUtf8 = trimmed(utf8[0]), casigUtf8 = trimmed(utf8[1]), cprofeUtf8 = trimmed(utf8[2]),
                   nhorasUtf8 = trimmed(utf8[3]);
        const auto cp1252Of = [](const std::optional<std::string_view>& v) {
            return v ? std::optional<std::string>(utf8ToCp1252(*v)) : std::nullopt;
        };
        const auto cgrupo = cp1252Of(cgrupoUtf8);
        const auto casig = cp1252Of(casigUtf8);
        const auto cprofe = cp1252Of(cprofeUtf8);
        const auto nhoras = cp1252Of(nhorasUtf8);

        // An assignment needs all four values; one that lacks any is named and passed over.
        std::string missing;
        for (auto [name, value] : {std::pair{"cgrupo", &cgrupo}, std::pair{"casig", &casig},
                                   std::pair{"cprofe", &cprofe}, std::pair{"nhoras", &nhoras}}) {
            if (!*value) missing += (missing.empty() ? "'" : ", '") + std::string(name) + "'";
        }
        if (!missing.empty()) {
            ctx.passOver(a, i + 1, "le falta el atributo " + missing);
            continue;
        }

        // Assignments come group by group: a group's record, once found and read, stays current
        // in GRUPOST, and its views valid, until another group is looked up.
        if (!group.read || *cgrupoUtf8 != group.id) {
            group = GroupRead{};
            group.read = true;
            group.id.assign(*cgrupoUtf8);
            if (busquedas.gruposPorId.go(grupos, *cgrupoUtf8)) {
                group.found = true;
                group.values.cgrup = grupos.textView(groupCode);
                group.values.turno = grupos.textView(groupShift);
                group.values.nivel = grupos.textView(groupLevel);
                group.values.curso = grupos.textView(groupYear);
                group.values.grupo = grupos.textView(groupLetter);
            }
        }
        Record r = group.values;
        const bool subjectFound = busquedas.materiasPorId.go(materias, *casigUtf8);
        if (subjectFound) {
            r.casig = materias.textView(subjectCode);
            r.ctarea = materias.textView(subjectTask);
        }
        const bool teacherFound = busquedas.profesoresPorId.go(profesores, *cprofeUtf8);
        if (teacherFound) r.cprof = profesores.textView(teacherCode);

        // A bad hour count stops the export even when the subject is unknown.
        const Lessons lessons = lessonsFromHours(*nhoras, regional);

        if (r.casig.empty()) {
            ctx.passOver(a, i + 1,
                         "la materia '" + base::shortened(*casigUtf8) +
                             (subjectFound ? "' no tiene código" : "' no se encuentra"));
            continue;
        }

        out->append();
        out.set(column.casig, r.casig);
        out.set(column.cprof, r.cprof);
        out.set(column.cgrup, r.cgrup);
        out.set(column.caula, "");
        out.set(column.turno, r.turno);
        out.set(column.nivel, r.nivel);
        out.set(column.curso, r.curso);
        out.set(column.grupo, r.grupo);
        out->setReal(column.horas, lessons.hours);
        out.set(column.sesiones, lessons.pattern);
        out.set(column.ctarea, r.ctarea);
        out.set(column.nconex, "");
        out.set(column.idcurso, "");
        out.set(column.idgrup, *cgrupo);
        out.set(column.idasig, *casig);
        out.set(column.idprof, *cprofe);
        out.post();

        // Written all the same without the group or the teacher that the tables lack, and said:
        // the timetabler would not know that group's or that teacher's other classes. An empty
        // identifier names none.
        std::vector<std::string> unknown;
        const auto missingOne = [&](bool found, const std::optional<std::string_view>& id, const char* what,
                                    const char* field) {
            if (!found && !id->empty())
                unknown.push_back(std::string(what) + " '" + base::shortened(*id) + "' no se encuentra (" + field +
                                  " vacío)");
        };
        missingOne(group.found, cgrupoUtf8, "el grupo", "CGRUP");
        missingOne(teacherFound, cprofeUtf8, "el profesor", "CPROF");
        // A negative count is written as it is, but gives no lesson: the timetabler would
        // place nothing of it.
        if (lessons.hours < 0)
            unknown.push_back("nhoras '" + base::shortened(std::string(*nhorasUtf8)) +
                              "' es negativo y no da ninguna sesión (SESIONES vacío)");
        if (!unknown.empty()) ctx.incomplete(a, i + 1, base::listed(unknown));
    }

    profesores.close();
    materias.close();
    grupos.close();
    out.finish();
}

}  // namespace qv::sigad
