// GRUPOST: one record per grupo, coded by its level, course and unit joined; its name is the
// key by which the teaching sessions find it.
#include <string>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"

namespace qv::ga {
namespace {

const tables::Layout kGrupost = {
    {"ABREV", tables::Kind::Text, 10}, {"TURNO", tables::Kind::Text, 1}, {"NIVEL", tables::Kind::Text, 5},
    {"CURSO", tables::Kind::Text, 3},  {"GRUPO", tables::Kind::Text, 2}, {"DESCRIP", tables::Kind::Text, 80},
};

// The list holds the joined code as numbered, before its cut to the first 8 and last 2
// characters: a second BACHILLERATO2B is found and becomes BACHILLERATO2B1, cut BACHILLEB1.
const tables::CodeVariant kVariante = tables::kFerrondoGroupsVariant;

}  // namespace

void ExportarGrupos(shell::BuildContext& ctx) {
    OutputTable tabla(ctx, "GRUPOST", kGrupost);
    LocalCodes codigos(kVariante);
    for (const xml::Node& grupo : ctx.doc.selectNodes("/datosGHC/grupos/grupo")) {
        const std::string nivel = childText(grupo, "nivel");
        const std::string curso = childText(grupo, "curso");
        const std::string unidad = childText(grupo, "unidad");
        tabla.append();
        tabla.set("ABREV", codigos.allocate(nivel + curso + unidad));
        tabla.set("NIVEL", nivel);
        tabla.set("CURSO", curso);
        tabla.set("GRUPO", unidad);
        tabla.set("DESCRIP", childText(grupo, "nombre"));
        tabla.post();
    }
    tabla.finish();
}

}  // namespace qv::ga
