// PROFT: one record per profesor, its nombre as short code and its nombreCompleto as name.
#include <string>

#include "base/cp1252.h"
#include "base/text.h"
#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"

namespace qv::ga {
namespace {

const tables::Layout kProft = {
    {"ABREV", tables::Kind::Text, 10},      {"NOMBRE", tables::Kind::Text, 80},
    {"DEPART", tables::Kind::Text, 40},     {"DNI", tables::Kind::Integer, 0},
    {"X_EMPLEADO", tables::Kind::Text, 10},
};

}  // namespace

void ExportarProfesores(shell::BuildContext& ctx, Busquedas& busquedas) {
    shell::OutputTable tabla(ctx, "PROFT", kProft);
    // The sessions name a teacher by its code: each teacher's code in its own characters is
    // what they are compared with, so that 王 and 李, written "?" and "?1", keep their own.
    tables::Registry escritos(tables::Registry::Compare::IgnoreCase);
    tables::NameRegistry propios(tables::NameRegistry::Compare::IgnoreCase);
    tables::NamedCodeAllocator codigos(escritos, propios, kVariante);
    std::size_t numero = 0;
    for (const xml::Node& profesor : ctx.doc.selectNodes("/datosGHC/profesores/profesor")) {
        ++numero;
        const std::string nombreUtf8 = childTextUtf8(profesor, "nombre");
        const std::u32string nombre = utf8ToChars(nombreUtf8);
        const tables::NamedCode codigo = codigos.allocate(nombre);
        tabla.append();
        tabla.set("ABREV", codigo.written);
        const std::string nombreCompleto = childText(profesor, "nombreCompleto");
        tabla.set("NOMBRE", nombreCompleto);
        tabla.post();
        tabla.noteCode(codigos.written(), nombreCompleto);
        busquedas.profesoresPorCodigo.add(codigo.own, tables::kCodeWidth, tabla->recordNumber());
        noteNameGivenTwice(ctx, profesor, numero, nombreUtf8, busquedas.profesoresPorNombre, "PROFT");
        busquedas.profesoresPorNombre.add(nombre, nombre.size(), tabla->recordNumber());
    }
    tabla.finish();
}

}  // namespace qv::ga
