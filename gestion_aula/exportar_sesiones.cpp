// ASIGT: the teaching load, one record per sesion whose subject is in ASIGNOMT. The document
// names subjects, teachers, groups and tasks by their texts; the codes come from the tables
// written before in this run.
#include <optional>
#include <string>

#include "gestion_aula/common.h"
#include "gestion_aula/exportar.h"
#include "base/cp1252.h"
#include "base/text.h"
#include "tables/sessions_pattern.h"

namespace qv::ga {
namespace {

const tables::Layout kAsigt = {
    {"CASIG", tables::Kind::Text, 10},       {"CPROF", tables::Kind::Text, 10},
    {"CGRUP", tables::Kind::Text, 10},       {"CAULA", tables::Kind::Text, 10},
    {"TURNO", tables::Kind::Text, 1},        {"NIVEL", tables::Kind::Text, 5},
    {"CURSO", tables::Kind::Text, 3},        {"GRUPO", tables::Kind::Text, 2},
    {"HORAS", tables::Kind::Real, 0},        {"SESIONES", tables::Kind::Text, 20},
    {"NCONEX", tables::Kind::Text, 4},       {"CTAREA", tables::Kind::Text, 10},
    {"GA_SESION", tables::Kind::Integer, 0},
};

// Makes current the record that the text names, decided on the text's own characters, as the
// table's builder noted them: the first whose key field holds that text exactly. An empty text
// names no record, though a teacher, group or subject without a name is stored under one.
bool encontrar(tables::Table& tabla, const tables::RecordsByName& registros, const std::string& utf8) {
    return !utf8.empty() && registros.go(tabla, utf8ToChars(utf8));
}

// The field of the record that the text names; empty when none.
std::string buscar(tables::Table& tabla, const tables::RecordsByName& registros, const std::string& utf8,
                   const char* campo) {
    return encontrar(tabla, registros, utf8) ? tabla.text(campo) : std::string();
}

}  // namespace

void ExportarSesiones(shell::BuildContext& ctx, const Busquedas& busquedas) {
    OutputTable tabla(ctx, "ASIGT", kAsigt);
    tables::Table grupos, profesores, asignaturas;
    openLookup(ctx, grupos, "GRUPOST");
    openLookup(ctx, profesores, "PROFT");
    openLookup(ctx, asignaturas, "ASIGNOMT");

    for (const xml::Node& sesion : ctx.doc.selectNodes("/datosGHC/sesionesLectivas/sesion")) {
        // The identifier is the first attribute, whatever its name.
        const std::optional<std::string> id = sesion.attributeValue(0);

        const std::string materia = childTextUtf8(sesion, "materia");
        if (!encontrar(asignaturas, busquedas.asignaturasPorNombre, materia)) {
            ctx.report.passedOver((id ? "la sesión " + base::shortened(cp1252ToUtf8(*id)) : "una sesión sin identificador") +
                                  (materia.empty() ? std::string(": no tiene materia")
                                                   : ": la materia \"" + base::shortened(materia) +
                                                         "\" no está en ASIGNOMT"));
            continue;
        }
        const std::string casig = asignaturas.text("COD");

        const std::string cprof =
            buscar(profesores, busquedas.profesoresPorCodigo, childTextUtf8(sesion, "profesor"), "ABREV");

        std::string cgrup, nivel, curso, grupo;
        if (encontrar(grupos, busquedas.gruposPorNombre, childTextUtf8(sesion, "grupo"))) {
            cgrup = grupos.text("ABREV");
            nivel = grupos.text("NIVEL");
            curso = grupos.text("CURSO");
            grupo = grupos.text("GRUPO");
        }

        std::string horas = childText(sesion, {"distribucionSemanal", "distribucionVariable", "numSesiones"});
        if (horas.empty()) horas = "1";
        const int numero = toWholeNumber(horas);

        const std::string ctarea =
            buscar(asignaturas, busquedas.asignaturasPorCodigo, childTextUtf8(sesion, "tarea"), "COD");

        tabla.append();
        tabla.set("CASIG", casig);
        tabla.set("CPROF", cprof);
        tabla.set("CGRUP", cgrup);
        tabla.set("NIVEL", nivel);
        tabla.set("CURSO", curso);
        tabla.set("GRUPO", grupo);
        tabla.table().setReal("HORAS", numero);
        tabla.set("SESIONES", tables::sessionsPattern(numero));
        tabla.set("CTAREA", ctarea);
        // Without attributes the session has no identifier, and GA_SESION stays empty.
        if (id) tabla.table().setInteger("GA_SESION", toWholeNumber(trimControls(*id)));
        tabla.post();
    }

    asignaturas.close();
    profesores.close();
    grupos.close();
    tabla.finish();
}

}  // namespace qv::ga
