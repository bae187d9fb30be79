// ASIGNOMT: the SIGAD subjects, then the fixed task LECT.
#include "sigad/clipper.h"
#include "sigad/exportar.h"
#include "sigad/exportar_common.h"
#include "base/cp1252.h"
#include "base/text.h"

namespace qv::sigad {

namespace {
using tables::Kind;

const tables::Layout kLayout = {
    {"COD", Kind::Text, 10},     {"CODLARGO", Kind::Text, 10}, {"NOMBRE", Kind::Text, 80},
    {"DENIVEL", Kind::Text, 5},  {"DECURSO", Kind::Text, 3},   {"CODTAREA", Kind::Text, 10},
    {"ESTAREA", Kind::Boolean},  {"IDASIG", Kind::Text, detail::kIdWidth},
};

constexpr const char* kLect = "LECT";
}  // namespace

// Writes the subjects first and the fixed task last, noting each record in materiasPorId for
// ExportarAsignaturas.
void ExportarMaterias(shell::BuildContext& ctx, Busquedas& busquedas) {
    shell::OutputTable out(ctx, "ASIGNOMT", kLayout);

    // CodigosCortos: sorted and case-sensitive, so MAT and mat are different codes. LECT is
    // taken before any subject so the closing task keeps its code alone.
    tables::Registry codigosCortos(tables::Registry::Compare::Exact);
    codigosCortos.add(kLect);
    tables::CodeAllocator allocator(codigosCortos, kSubjectsVariant);
    const tables::Table::Field cod = out.field("COD"), codlargo = out.field("CODLARGO"),
                               nombreField = out.field("NOMBRE"), denivelField = out.field("DENIVEL"),
                               decursoField = out.field("DECURSO"), codtarea = out.field("CODTAREA"),
                               estarea = out.field("ESTAREA"), idasig = out.field("IDASIG");

    const auto materias = ctx.doc.selectNodes("/centro/materias/dmaterias");
    // The reported place is i + 1, which also counts the elements passed over, so it can run ahead
    // of the record number.
    for (std::size_t i = 0; i < materias.size(); ++i) {
        const xml::Node& m = materias[i];
        const auto [abrev, nombre, actividad, denivel, decurso] =
            detail::attrs<5>(m, {"abrev", "nombre", "codigo_actividad", "denivel", "decurso"});
        const std::string codigoUtf8 = detail::attrUtf8(m, "codigo");
        const std::string codigo = utf8ToCp1252(codigoUtf8);

        // Both sides are trimmed and compared with case. Two absent or empty attributes are equal
        // too, so an element with neither is passed over. Leaving here, before allocate and
        // noteIdentifier, means that it takes up no code and its identifier leads to no record.
        if (abrev == actividad) {
            ctx.passOver(m, i + 1,
                         "la abreviatura '" + base::shortened(cp1252ToUtf8(abrev)) + "' es igual al código de actividad",
                         detail::codigoDetail(codigoUtf8));
            continue;
        }

        const std::string code = allocator.allocate(abrev);
        out->append();
        out.set(cod, code);
        // Cut to the width of CODLARGO: "Matematicas" is stored as "Matematica", while NOMBRE
        // receives the longer text.
        out.set(codlargo, Clipper::Left(nombre, 10));
        out.set(nombreField, nombre);
        out.set(denivelField, denivel);
        out.set(decursoField, decurso);
        out.set(codtarea, actividad);
        out->setBoolean(estarea, false);
        out.set(idasig, codigo);
        out.post();
        out.noteCode(allocator, nombre);
        detail::noteIdentifier(ctx, busquedas.materiasPorId, m, i + 1, codigoUtf8, out->recordNumber(), "ASIGNOMT");
    }

    // Written even when the document has no subjects. Its code bypasses the allocator, which would
    // find LECT already taken and have to give a different one.
    out->append();
    out->setText("COD", kLect);
    out->setText("CODLARGO", "LECTIVA");
    out->setText("NOMBRE", "Materia Lectiva de Docencia Directa");
    out->setText("CODTAREA", kLect);
    out->setBoolean("ESTAREA", true);
    // The import replaces a TAREA code by the IDASIG of the record with that COD, so repeating the
    // code here makes LECT return to SIGAD as "LECT".
    out->setText("IDASIG", kLect);
    out.post();
    // Added directly, since the fixed task has no document element for noteIdentifier to name in a
    // note.
    busquedas.materiasPorId.add(U"LECT", detail::kIdWidth, out->recordNumber());

    out.finish();
}

}  // namespace qv::sigad
