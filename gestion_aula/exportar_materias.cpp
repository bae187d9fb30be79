// ASIGNOMT: the subjects (materia), then the tasks (tarea) appended after them. The element's
// trimmed text is the long code and the name; its first 10 characters are the candidate for
// the short code, numbered against every code given to a subject or task before it.
#include <string>
#include <vector>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"
#include "base/cp1252.h"
#include "base/text.h"

namespace qv::ga {
namespace {

constexpr const char* kTabla = "ASIGNOMT";
constexpr int kAnchoNombre = 80;

const tables::Layout kAsignomt = {
    {"COD", tables::Kind::Text, 10},      {"CODLARGO", tables::Kind::Text, 10},
    {"NOMBRE", tables::Kind::Text, kAnchoNombre},   {"MATERIA", tables::Kind::Text, 8},
    {"CODTAREA", tables::Kind::Text, 10}, {"ESTAREA", tables::Kind::Boolean, 0},
};


// Each element of the list: written unless its text is already in ASIGNOMT (letter case
// ignored), which the report names. Whether it is, and which record a session's subject or
// task names, is decided on the element's own characters: two subjects that Windows-1252
// writes alike are two subjects.
void escribir(shell::BuildContext& ctx, shell::OutputTable& tabla, CodigosAsignaturas& codigos, Busquedas& busquedas,
              const char* ruta, const char* clase, bool esTarea) {
    const std::vector<xml::Node> elementos = ctx.doc.selectNodes(ruta);
    for (std::size_t i = 0; i < elementos.size(); ++i) {
        const xml::Node& elemento = elementos[i];
        const std::string utf8 = trimmedTextUtf8(elemento);
        const std::u32string propio = utf8ToChars(utf8);
        if (codigos.CodigosLargos.find(propio)) {
            ctx.passOver(elemento, i + 1, std::string(clase) + " " + base::quoted(base::shortened(utf8)) + " está repetida");
            continue;
        }
        codigos.CodigosLargos.add(propio);
        const std::string texto = charsToCp1252(propio);
        const std::u32string candidato = propio.substr(0, tables::kCodeWidth);
        const tables::NamedCode codigo = codigos.codigos.allocate(candidato);
        tabla.append();
        tabla.set("COD", codigo.written);
        // Its first 10 characters, as the column is meant to hold: NOMBRE keeps the whole name,
        // so the report has no cut to name here.
        tabla.set("CODLARGO", leftOf(texto, tables::kCodeWidth));
        tabla.set("NOMBRE", texto);
        if (esTarea) tabla.set("CODTAREA", charsToCp1252(candidato));
        tabla->setBoolean("ESTAREA", esTarea);
        tabla.post();
        tabla.noteCode(codigos.codigos.written(), texto);
        const std::size_t registro = tabla->recordNumber();
        busquedas.asignaturasPorNombre.add(propio, kAnchoNombre, registro);
        busquedas.asignaturasPorCodigo.add(codigo.own, tables::kCodeWidth, registro);
    }
}

}  // namespace

CodigosAsignaturas::CodigosAsignaturas() : codigos(CodigosCortos, CodigosCortosPropios, kVariante) {}

void ExportarMaterias(shell::BuildContext& ctx, CodigosAsignaturas& codigos, Busquedas& busquedas) {
    shell::OutputTable tabla(ctx, kTabla, kAsignomt);
    escribir(ctx, tabla, codigos, busquedas, "/datosGHC/materias/materia", "la materia", false);
    // The tasks append to the same table and report it whole.
    codigos.materiasEscritas = tabla.written();
    tabla.close();
}

void ExportarTareas(shell::BuildContext& ctx, CodigosAsignaturas& codigos, Busquedas& busquedas) {
    shell::OutputTable tabla(ctx, kTabla, codigos.materiasEscritas);
    escribir(ctx, tabla, codigos, busquedas, "/datosGHC/tareas/tarea", "la tarea", true);
    tabla.finish();
}

}  // namespace qv::ga
