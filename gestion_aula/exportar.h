// The table builders of the "exportar" direction, each writing one exchange table into the
// run's directory. builders() (ferrondo.h) lists them in the order the export runs them.
#pragma once
#include <cstddef>
#include <memory>

#include "shell/export_driver.h"
#include "tables/codes.h"
#include "tables/record_names.h"

namespace qv::ga {

// For one run, the records that the teaching sessions find by the names the document gives
// them, noted by the builders that write those tables. Decided on the input's own characters:
// two teachers that Windows-1252 writes alike keep their own sessions.
struct Busquedas {
    tables::RecordsByName asignaturasPorNombre;  // ASIGNOMT by NOMBRE
    tables::RecordsByName asignaturasPorCodigo;  // ASIGNOMT by COD
    tables::RecordsByName profesoresPorCodigo;   // PROFT by ABREV
    tables::RecordsByName profesoresPorNombre;   // PROFT by the teacher's nombre, whole
    tables::RecordsByName gruposPorNombre;       // GRUPOST by DESCRIP
};

// The code lists that the subjects and then the tasks share within one run: the long codes
// already written (a repetition is not written again, decided on the input's own text) and
// the short codes already given (a task never takes a subject's code), as written and in the
// input's own characters.
struct CodigosAsignaturas {
    tables::Registry CodigosCortos{tables::Registry::Compare::IgnoreCase};
    tables::NameRegistry CodigosCortosPropios{tables::NameRegistry::Compare::IgnoreCase};
    tables::NameRegistry CodigosLargos{tables::NameRegistry::Compare::IgnoreCase};
    tables::NamedCodeAllocator codigos;
    std::size_t materiasEscritas = 0;  // ASIGNOMT's records before the tasks

    CodigosAsignaturas();
};

void ExportarMaterias(shell::BuildContext& ctx, CodigosAsignaturas& codigos, Busquedas& busquedas);
void ExportarTareas(shell::BuildContext& ctx, CodigosAsignaturas& codigos, Busquedas& busquedas);
void ExportarProfesores(shell::BuildContext& ctx, Busquedas& busquedas);
void ExportarAulas(shell::BuildContext& ctx);
void ExportarGrupos(shell::BuildContext& ctx, Busquedas& busquedas);
void ExportarSesiones(shell::BuildContext& ctx, const Busquedas& busquedas);
void ExportarMarcosHorario(shell::BuildContext& ctx);

}  // namespace qv::ga
