// ASIGNOMT: the subjects (materia), then the tasks (tarea) appended after them. The element's
// trimmed text is the long code and the name; its first 10 characters are the candidate for
// the short code, numbered against every code given to a subject or task before it.
#include <string>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"
#include "base/cp1252.h"
#include "base/text.h"

namespace qv::ga {
namespace {

constexpr const char* kTabla = "ASIGNOMT";

const tables::Layout kAsignomt = {
    {"COD", tables::Kind::Text, 10},      {"CODLARGO", tables::Kind::Text, 10},
    {"NOMBRE", tables::Kind::Text, 80},   {"MATERIA", tables::Kind::Text, 8},
    {"CODTAREA", tables::Kind::Text, 10}, {"ESTAREA", tables::Kind::Boolean, 0},
};

// A 10-character candidate loses its last character before the counter; a numbered code
// longer than 10 keeps its first 8 and last 2 characters.
const tables::CodeVariant kVariante = tables::kFerrondoVariant;

// Each element of the list: written unless its text is already in ASIGNOMT (letter case
// ignored), which the report names.
void escribir(shell::BuildContext& ctx, OutputTable& tabla, CodigosAsignaturas& codigos, const char* ruta,
              const char* clase, bool esTarea) {
    for (const xml::Node& elemento : ctx.doc.selectNodes(ruta)) {
        const std::string texto = trimmedText(elemento);
        if (codigos.CodigosLargos.find(texto)) {
            ctx.report.passedOver(std::string(clase) + " \"" + base::shortened(cp1252ToUtf8(texto)) + "\", repetida");
            continue;
        }
        codigos.CodigosLargos.add(texto);
        const std::string candidato = leftOf(texto, tables::kCodeWidth);
        tabla.append();
        tabla.set("COD", codigos.codigos.allocate(candidato));
        tabla.set("CODLARGO", texto);
        tabla.set("NOMBRE", texto);
        if (esTarea) tabla.set("CODTAREA", candidato);
        tabla.table().setBoolean("ESTAREA", esTarea);
        tabla.post();
    }
}

}  // namespace

CodigosAsignaturas::CodigosAsignaturas() : codigos(CodigosCortos, kVariante) {}

void ExportarMaterias(shell::BuildContext& ctx, CodigosAsignaturas& codigos) {
    OutputTable tabla(ctx, kTabla, kAsignomt);
    escribir(ctx, tabla, codigos, "/datosGHC/materias/materia", "la materia", false);
    // The tasks append to the same table and report it whole.
    codigos.materiasEscritas = tabla.written();
    tabla.close();
}

void ExportarTareas(shell::BuildContext& ctx, CodigosAsignaturas& codigos) {
    OutputTable tabla(ctx, kTabla, codigos.materiasEscritas);
    escribir(ctx, tabla, codigos, "/datosGHC/tareas/tarea", "la tarea", true);
    tabla.finish();
}

}  // namespace qv::ga
