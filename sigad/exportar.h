// Maltesor's "exportar" direction: the table builders that turn a SIGAD centro document into
// the exchange tables ASIGNOMT, PROFT, AULAT, GRUPOST and ASIGT.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "shell/export_driver.h"
#include "sigad/regional.h"
#include "tables/record_names.h"

namespace qv::sigad {

// The builders in the driver's order, with fresh registries, reading numbers with the given
// regional settings. builders() is buildersWith(Regional::fromEnvironment()).
std::vector<shell::Builder> buildersWith(const Regional& regional);

// For one run, the records that the assignments find by their SIGAD identifiers, noted by
// the builders that write those tables. Decided on the identifiers' own characters: two that
// Windows-1252 writes alike keep their own records.
struct Busquedas {
    tables::RecordsByName materiasPorId;    // ASIGNOMT by IDASIG
    tables::RecordsByName profesoresPorId;  // PROFT by IDPROF
    tables::RecordsByName gruposPorId;      // GRUPOST by IDGRUPO
};

// Each builder re-creates its table in ctx.dir and reports the records it wrote.
// ASIGNOMT from /centro/materias/dmaterias, ending with the fixed task "LECT".
void ExportarMaterias(shell::BuildContext& ctx, Busquedas& busquedas);
// PROFT from /centro/profesores/profesor.
void ExportarProfesores(shell::BuildContext& ctx, Busquedas& busquedas);
// AULAT from /centro/aulas/daula.
void ExportarAulas(shell::BuildContext& ctx);
// GRUPOST from /centro/grupos/dgrupo.
void ExportarGrupos(shell::BuildContext& ctx, Busquedas& busquedas);
// ASIGT from /centro/asignaturas/dasignatura, looking subjects, teachers and groups up in the
// tables written before it in ctx.dir, through the records the builders noted.
void ExportarAsignaturas(shell::BuildContext& ctx, const Regional& regional, const Busquedas& busquedas);

// HORAS and SESIONES of an assignment from the text of nhoras. Throws qv::Error
// ("'%s' no es un valor punto flotante válido") when the text is not a number.
struct Lessons {
    float hours = 0;       // 0 counts as 1
    std::string pattern;   // "1" per lesson (at most 13), the lessons beyond 13 in front, "\xBD" for a half
};
Lessons lessonsFromHours(std::string_view nhoras, const Regional& regional);

}  // namespace qv::sigad
