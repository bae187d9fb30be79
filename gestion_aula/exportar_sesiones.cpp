// ASIGT: the teaching load, one record per sesion whose subject is in ASIGNOMT. The document
// names subjects, teachers, groups and tasks by their texts; the codes come from the tables
// written before in this run.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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
    return !utf8.empty() && registros.go(tabla, utf8);
}

// Why a name the file has is in no record: a subject's or a group's name longer than the
// column that holds it is found by nothing, not even by its own record.
constexpr std::size_t kAnchoNombre = 80;
std::string porQueNoEsta(const std::string& utf8) {
    return utf8ToChars(utf8).size() > kAnchoNombre
               ? " (su nombre pasa de los " + std::to_string(kAnchoNombre) + " caracteres que guarda la tabla)"
               : std::string();
}

// A session names a teacher or a task as the file names it, by the whole of its name; a code
// cut to ten characters, or numbered to stay unique, is not that name. A text that is no name
// but some record's code still names that record, as a search of the codes finds it.
std::string buscarPorNombre(tables::Table& tabla, const tables::RecordsByName& porNombre,
                            const tables::RecordsByName& porCodigo, const std::string& utf8,
                            tables::Table::Field codigo) {
    return encontrar(tabla, porNombre, utf8) || encontrar(tabla, porCodigo, utf8) ? tabla.text(codigo)
                                                                                  : std::string();
}

// The columns of ASIGT, found once for all the sessions.
struct Columnas {
    explicit Columnas(const shell::OutputTable& t)
        : casig(t.field("CASIG")), cprof(t.field("CPROF")), cgrup(t.field("CGRUP")), nivel(t.field("NIVEL")),
          curso(t.field("CURSO")), grupo(t.field("GRUPO")), horas(t.field("HORAS")),
          sesiones(t.field("SESIONES")), ctarea(t.field("CTAREA")), gaSesion(t.field("GA_SESION")) {}
    tables::Table::Field casig, cprof, cgrup, nivel, curso, grupo, horas, sesiones, ctarea, gaSesion;
};

}  // namespace

void ExportarSesiones(shell::BuildContext& ctx, const Busquedas& busquedas) {
    shell::OutputTable tabla(ctx, "ASIGT", kAsigt);
    tables::Table grupos, profesores, asignaturas;
    openLookup(ctx, grupos, "GRUPOST");
    openLookup(ctx, profesores, "PROFT");
    openLookup(ctx, asignaturas, "ASIGNOMT");
    const Columnas columna(tabla);
    const tables::Table::Field codAsignatura = asignaturas.field("COD");
    const tables::Table::Field abrevProfesor = profesores.field("ABREV");
    const tables::Table::Field abrevGrupo = grupos.field("ABREV"), nivelGrupo = grupos.field("NIVEL"),
                               cursoGrupo = grupos.field("CURSO"), grupoGrupo = grupos.field("GRUPO");

    // The session that each identifier was first given to: the timetable comes back to
    // Gestión Aula by the identifier, which cannot tell two sessions of one apart.
    std::unordered_map<long long, std::size_t> primeraConId;
    // The session that each subject, group and teacher together were first given to: the
    // write-back finds a placement's session by those codes, and gives it the first one's.
    std::unordered_map<std::string, std::size_t> primeraConCodigos;
    const std::vector<xml::Node> sesiones = ctx.doc.selectNodes("/datosGHC/sesionesLectivas/sesion");
    for (std::size_t i = 0; i < sesiones.size(); ++i) {
        const xml::Node& sesion = sesiones[i];
        ctx.at(sesion, i + 1);
        // The identifier is the first attribute, whatever its name.
        const std::optional<std::string> id = sesion.attributeValue(0);
        // How the report names the session beside its place.
        const std::string detalle = id ? "sesión " + base::shortened(cp1252ToUtf8(*id)) : "sin identificador";

        const std::string materia = childTextUtf8(sesion, "materia");
        if (!encontrar(asignaturas, busquedas.asignaturasPorNombre, materia)) {
            ctx.passOver(sesion, i + 1,
                         materia.empty() ? std::string("no tiene materia")
                                         : "la materia " + base::quoted(base::shortened(materia)) + " no está en ASIGNOMT" +
                                               porQueNoEsta(materia),
                         detalle);
            continue;
        }
        const std::string casig = asignaturas.text(codAsignatura);

        // What the session names and the tables lack: written all the same, without it, and said.
        std::vector<std::string> faltan;
        const std::string profesor = childTextUtf8(sesion, "profesor");
        const std::string cprof = buscarPorNombre(profesores, busquedas.profesoresPorNombre,
                                                  busquedas.profesoresPorCodigo, profesor, abrevProfesor);
        if (cprof.empty() && !profesor.empty())
            faltan.push_back("el profesor " + base::quoted(base::shortened(profesor)) +
                             " no está en PROFT («CPROF» vacío)");

        std::string cgrup, nivel, curso, grupo;
        const std::string grupoTexto = childTextUtf8(sesion, "grupo");
        if (encontrar(grupos, busquedas.gruposPorNombre, grupoTexto)) {
            cgrup = grupos.text(abrevGrupo);
            nivel = grupos.text(nivelGrupo);
            curso = grupos.text(cursoGrupo);
            grupo = grupos.text(grupoGrupo);
        } else if (!grupoTexto.empty()) {
            faltan.push_back("el grupo " + base::quoted(base::shortened(grupoTexto)) + " no está en GRUPOST" +
                             porQueNoEsta(grupoTexto) + " («CGRUP» vacío)");
        }

        std::string horas = childText(sesion, {"distribucionSemanal", "distribucionVariable", "numSesiones"});
        if (horas.empty()) horas = "1";
        const int numero = toWholeNumber(horas);
        // A negative count is written as it is, but gives no lesson: the timetabler would place nothing of it.
        if (numero < 0)
            faltan.push_back("numSesiones '" + std::to_string(numero) +
                             "' es negativo y no da ninguna sesión («SESIONES» vacío)");

        const std::string tarea = childTextUtf8(sesion, "tarea");
        const std::string ctarea = buscarPorNombre(asignaturas, busquedas.asignaturasPorNombre,
                                                   busquedas.asignaturasPorCodigo, tarea, codAsignatura);
        if (ctarea.empty() && !tarea.empty())
            faltan.push_back("la tarea " + base::quoted(base::shortened(tarea)) + " no está en ASIGNOMT («CTAREA» vacío)");
        // Without attributes the session has no identifier, and GA_SESION stays empty: its
        // hours come back to Gestión Aula without a session.
        if (!id) faltan.push_back("no tiene identificador («GA_SESION» vacío)");
        if (!faltan.empty())
            ctx.incomplete(sesion, i + 1, base::listed(faltan),
                           detalle);

        tabla.append();
        tabla.set(columna.casig, casig);
        tabla.set(columna.cprof, cprof);
        tabla.set(columna.cgrup, cgrup);
        tabla.set(columna.nivel, nivel);
        tabla.set(columna.curso, curso);
        tabla.set(columna.grupo, grupo);
        tabla->setReal(columna.horas, numero);
        tabla.set(columna.sesiones, tables::sessionsPattern(numero));
        tabla.set(columna.ctarea, ctarea);
        if (id) {
            const int numeroId = toWholeNumber(trimControls(*id));
            tabla->setInteger(columna.gaSesion, numeroId);
            if (const auto [primera, nueva] = primeraConId.try_emplace(numeroId, i + 1); !nueva)
                ctx.report.note(ctx.placeOf(sesion, i + 1, detalle) +
                                ": su identificador es también el de la sesion nº " + std::to_string(primera->second) +
                                ", y Gestión Aula recibirá sus horas como de aquella.");
        }
        tabla.post();

        std::string codigos = casig;
        codigos.append(1, '\0').append(cgrup).append(1, '\0').append(cprof);
        if (const auto [primera, nueva] = primeraConCodigos.try_emplace(std::move(codigos), i + 1); !nueva)
            ctx.report.note(ctx.placeOf(sesion, i + 1, detalle) +
                            ": su materia, su grupo y su profesor son los de la sesion nº " +
                            std::to_string(primera->second) +
                            ", y Gestión Aula recibirá las horas de las dos como de aquella.");
    }

    asignaturas.close();
    profesores.close();
    grupos.close();
    tabla.finish();
}

}  // namespace qv::ga
