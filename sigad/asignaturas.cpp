// ASIGT: the SIGAD teaching assignments, translated into the short codes of the tables
// written before it.
#include <cmath>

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

struct Record {
    std::string casig, cprof, cgrup, turno, nivel, curso, grupo, ctarea;
};
}  // namespace

Lessons lessonsFromHours(std::string_view nhoras, const Regional& regional) {
    const auto parsed = parseNumber(nhoras, regional);
    // The hours are held as a 32-bit float; a number beyond its range is no valid hour count.
    if (!parsed || !std::isfinite(static_cast<float>(*parsed)))
        throw Error(notAFloatMessage(nhoras));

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
    detail::OutputTable out(ctx, "ASIGT", kLayout);

    tables::Table grupos, materias, profesores;
    grupos.open(ctx.dir, "GRUPOST", tables::Table::Mode::Exclusive);
    materias.open(ctx.dir, "ASIGNOMT", tables::Table::Mode::Exclusive);
    profesores.open(ctx.dir, "PROFT", tables::Table::Mode::Exclusive);

    const auto asignaturas = ctx.doc.selectNodes("/centro/asignaturas/dasignatura");
    for (std::size_t i = 0; i < asignaturas.size(); ++i) {
        const xml::Node& a = asignaturas[i];
        // The identifiers as the document holds them: the records are found on their own
        // characters, and the table receives their Windows-1252 form.
        const auto cgrupoUtf8 = detail::attrUtf8IfPresent(a, "cgrupo");
        const auto casigUtf8 = detail::attrUtf8IfPresent(a, "casig");
        const auto cprofeUtf8 = detail::attrUtf8IfPresent(a, "cprofe");
        const auto cp1252Of = [](const std::optional<std::string>& utf8) {
            return utf8 ? std::optional<std::string>(utf8ToCp1252(*utf8)) : std::nullopt;
        };
        const auto cgrupo = cp1252Of(cgrupoUtf8);
        const auto casig = cp1252Of(casigUtf8);
        const auto cprofe = cp1252Of(cprofeUtf8);
        const auto nhoras = detail::attrIfPresent(a, "nhoras");

        // An assignment needs all four values; one that lacks any is named and passed over.
        std::string missing;
        for (auto [name, value] : {std::pair{"cgrupo", &cgrupo}, std::pair{"casig", &casig},
                                   std::pair{"cprofe", &cprofe}, std::pair{"nhoras", &nhoras}}) {
            if (!*value) missing += (missing.empty() ? "'" : ", '") + std::string(name) + "'";
        }
        if (!missing.empty()) {
            ctx.report.passedOver(detail::describeElement("dasignatura", i, {}) +
                                  ": le falta el atributo " + missing);
            continue;
        }

        Record r;
        if (busquedas.gruposPorId.go(grupos, utf8ToChars(*cgrupoUtf8))) {
            r.cgrup = grupos.text("ABREV");
            r.turno = grupos.text("TURNO");
            r.nivel = grupos.text("NIVEL");
            r.curso = grupos.text("CURSO");
            r.grupo = grupos.text("GRUPO");
        }
        const bool subjectFound = busquedas.materiasPorId.go(materias, utf8ToChars(*casigUtf8));
        if (subjectFound) {
            r.casig = materias.text("COD");
            r.ctarea = materias.text("CODTAREA");
        }
        if (busquedas.profesoresPorId.go(profesores, utf8ToChars(*cprofeUtf8))) r.cprof = profesores.text("ABREV");

        // A bad hour count stops the export even when the subject is unknown.
        const Lessons lessons = lessonsFromHours(*nhoras, regional);

        if (r.casig.empty()) {
            ctx.report.passedOver(detail::describeElement("dasignatura", i, {}) + ": la materia '" +
                                  base::shortened(*casigUtf8) +
                                  (subjectFound ? "' no tiene código" : "' no se encuentra"));
            continue;
        }

        out->append();
        out->setText("CASIG", r.casig);
        out->setText("CPROF", r.cprof);
        out->setText("CGRUP", r.cgrup);
        out->setText("CAULA", "");
        out->setText("TURNO", r.turno);
        out->setText("NIVEL", r.nivel);
        out->setText("CURSO", r.curso);
        out->setText("GRUPO", r.grupo);
        out->setReal("HORAS", lessons.hours);
        out->setText("SESIONES", lessons.pattern);
        out->setText("CTAREA", r.ctarea);
        out->setText("NCONEX", "");
        out->setText("IDCURSO", "");
        out->setText("IDGRUP", *cgrupo);
        out->setText("IDASIG", *casig);
        out->setText("IDPROF", *cprofe);
        out.post();
    }

    profesores.close();
    materias.close();
    grupos.close();
    out.finish();
}

}  // namespace qv::sigad
