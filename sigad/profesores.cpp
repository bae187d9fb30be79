// PROFT: the SIGAD teachers.
#include "base/cp1252.h"
#include "sigad/clipper.h"
#include "sigad/exportar.h"
#include "sigad/exportar_common.h"

namespace qv::sigad {

namespace {
using tables::Kind;

const tables::Layout kLayout = {
    {"ABREV", Kind::Text, 10}, {"NOMBRE", Kind::Text, 80}, {"DEPART", Kind::Text, 40},
    {"DNI", Kind::Text, 14},   {"IDPROF", Kind::Text, detail::kIdWidth},
};
}  // namespace

void ExportarProfesores(shell::BuildContext& ctx, Busquedas& busquedas) {
    shell::OutputTable out(ctx, "PROFT", kLayout);

    tables::LocalCodes codes(kTeachersVariant);
    const tables::Table::Field abrevField = out.field("ABREV"), nombreField = out.field("NOMBRE"),
                               dni = out.field("DNI"), depart = out.field("DEPART"), idprof = out.field("IDPROF");

    std::size_t number = 0;
    for (const xml::Node& p : ctx.doc.selectNodes("/centro/profesores/profesor")) {
        ++number;
        const auto [abrev, nombrePropio, apellido1, apellido2, documento, departamento] =
            detail::attrs<6>(p, {"abrev", "nombre", "apellido1", "apellido2", "documento", "departamen"});
        // ABREV holds 10 characters: the code is cut before it is registered, so that two
        // abbreviations that differ only after the tenth character still get different codes.
        const std::string code = codes.allocate(Clipper::Left(abrev, tables::kCodeWidth));
        // The separators are written even when a part is empty.
        const std::string nombre = nombrePropio + ", " + apellido1 + " " + apellido2;

        out->append();
        out.set(abrevField, code);
        out.set(nombreField, nombre);
        out.set(dni, documento);
        out.set(depart, departamento);
        const std::string codigo = detail::attrUtf8(p, "codigo");
        out.set(idprof, utf8ToCp1252(codigo));
        out.post();
        out.noteCode(codes.allocator(), nombre);
        detail::noteIdentifier(ctx, busquedas.profesoresPorId, p, number, codigo, out->recordNumber(), "PROFT");
    }
    out.finish();
}

}  // namespace qv::sigad
