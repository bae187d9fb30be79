// GRUPOST: the SIGAD groups, coded by shift, course, level and letter.
#include "base/cp1252.h"
#include "sigad/clipper.h"
#include "sigad/exportar.h"
#include "sigad/exportar_common.h"

namespace qv::sigad {

namespace {
using tables::Kind;

const tables::Layout kLayout = {
    {"ABREV", Kind::Text, 10},  {"TURNO", Kind::Text, 1},   {"NIVEL", Kind::Text, 5},
    {"CURSO", Kind::Text, 3},   {"GRUPO", Kind::Text, 2},   {"DESCRIP", Kind::Text, 80},
    {"TUTOR", Kind::Text, 10},  {"IDGRUPO", Kind::Text, detail::kIdWidth},
};
}  // namespace

// Writes one record per dgrupo in document order and notes it in gruposPorId, which
// ExportarAsignaturas needs filled before it runs.
void ExportarGrupos(shell::BuildContext& ctx, Busquedas& busquedas) {
    shell::OutputTable out(ctx, "GRUPOST", kLayout);

    tables::LocalCodes codes(kGroupsVariant);
    const tables::Table::Field abrev = out.field("ABREV"), turnoField = out.field("TURNO"),
                               nivelField = out.field("NIVEL"), cursoField = out.field("CURSO"),
                               grupo = out.field("GRUPO"), descrip = out.field("DESCRIP"),
                               idgrupo = out.field("IDGRUPO");

    std::size_t number = 0;
    for (const xml::Node& g : ctx.doc.selectNodes("/centro/grupos/dgrupo")) {
        // Counted from 1, as the element's place in the report's notes.
        ++number;
        const auto [nombre, nivel, turno, curso] = detail::attrs<4>(g, {"nombre", "codigo_nivel", "turno", "curso"});
        // The name arrives trimmed and in Windows-1252, so its last byte is a whole character and
        // not a blank. With turno "M", curso "1", nivel "ESO" and nombre "1A" the letter is "A",
        // and the text handed to allocate is "M1ESOA".
        const std::string letra = Clipper::Right(nombre, 1);  // empty for an empty name

        // The whole shift goes into the code, though TURNO keeps only its first character.
        const std::string code = codes.allocate(Clipper::AllTrim(turno) + Clipper::AllTrim(curso) +
                                                    Clipper::AllTrim(nivel) + Clipper::AllTrim(letra));

        out->append();
        out.set(abrev, code);
        out.set(turnoField, turno);
        out.set(nivelField, nivel);
        out.set(cursoField, curso);
        out.set(grupo, letra);
        out.set(descrip, nombre);
        // Read apart from the other attributes because attrs converts to Windows-1252, while
        // identifiers are compared on their original characters; only the column receives the
        // converted form.
        const std::string codigo = detail::attrUtf8(g, "codigo");
        out.set(idgrupo, utf8ToCp1252(codigo));
        out.post();
        out.noteCode(codes.allocator(), nombre);
        // Must stay before the next append, as recordNumber() has to be that of the group just
        // written.
        detail::noteIdentifier(ctx, busquedas.gruposPorId, g, number, codigo, out->recordNumber(), "GRUPOST");
    }
    out.finish();
}

}  // namespace qv::sigad
