// PROFT: one record per profesor, its nombre as short code and its nombreCompleto as name.
#include <string>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"

namespace qv::ga {
namespace {

const tables::Layout kProft = {
    {"ABREV", tables::Kind::Text, 10},      {"NOMBRE", tables::Kind::Text, 80},
    {"DEPART", tables::Kind::Text, 40},     {"DNI", tables::Kind::Integer, 0},
    {"X_EMPLEADO", tables::Kind::Text, 10},
};

// The whole name is the candidate: a 10-character one loses its last character before the
// counter, and a longer code keeps its first 8 and last 2 characters.
const tables::CodeVariant kVariante = tables::kFerrondoVariant;

}  // namespace

void ExportarProfesores(shell::BuildContext& ctx) {
    OutputTable tabla(ctx, "PROFT", kProft);
    LocalCodes codigos(kVariante);
    for (const xml::Node& profesor : ctx.doc.selectNodes("/datosGHC/profesores/profesor")) {
        tabla.append();
        tabla.set("ABREV", codigos.allocate(childText(profesor, "nombre")));
        tabla.set("NOMBRE", childText(profesor, "nombreCompleto"));
        tabla.post();
    }
    tabla.finish();
}

}  // namespace qv::ga
