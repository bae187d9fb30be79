// GRUPOST: one record per grupo, coded by its level, course and unit joined; its name is the
// key by which the teaching sessions find it.
#include <string>

#include "base/cp1252.h"
#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"

namespace qv::ga {
namespace {

constexpr int kAnchoDescrip = 80;

const tables::Layout kGrupost = {
    {"ABREV", tables::Kind::Text, 10}, {"TURNO", tables::Kind::Text, 1}, {"NIVEL", tables::Kind::Text, 5},
    {"CURSO", tables::Kind::Text, 3},  {"GRUPO", tables::Kind::Text, 2}, {"DESCRIP", tables::Kind::Text, kAnchoDescrip},
};

}  // namespace

void ExportarGrupos(shell::BuildContext& ctx, Busquedas& busquedas) {
    shell::OutputTable tabla(ctx, "GRUPOST", kGrupost);
    // The list holds the joined code as numbered, before its cut to the first 8 and last 2
    // characters: a second BACHILLERATO2B is found and becomes BACHILLERATO2B1, cut BACHILLEB1.
    tables::LocalCodes codigos(kVarianteGrupos);
    std::size_t numero = 0;
    for (const xml::Node& grupo : ctx.doc.selectNodes("/datosGHC/grupos/grupo")) {
        ++numero;
        const std::string nivel = childText(grupo, "nivel");
        const std::string curso = childText(grupo, "curso");
        const std::string unidad = childText(grupo, "unidad");
        tabla.append();
        tabla.set("ABREV", codigos.allocate(nivel + curso + unidad));
        tabla.set("NIVEL", nivel);
        tabla.set("CURSO", curso);
        tabla.set("GRUPO", unidad);
        // The sessions find a group by its name, in the name's own characters.
        const std::string nombreUtf8 = childTextUtf8(grupo, "nombre");
        const std::u32string nombre = utf8ToChars(nombreUtf8);
        tabla.set("DESCRIP", charsToCp1252(nombre));
        tabla.post();
        noteNameGivenTwice(ctx, grupo, numero, nombreUtf8, busquedas.gruposPorNombre, "GRUPOST");
        busquedas.gruposPorNombre.add(nombre, kAnchoDescrip, tabla->recordNumber());
        tabla.noteCode(codigos.allocator(), charsToCp1252(nombre));
    }
    tabla.finish();
}

}  // namespace qv::ga
