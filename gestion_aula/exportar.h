// The table builders of the "exportar" direction, each writing one exchange table into the
// run's directory. builders() (ferrondo.h) lists them in the order the export runs them.
#pragma once
#include <cstddef>
#include <memory>

#include "shell/export_driver.h"
#include "tables/codes.h"

namespace qv::ga {

// The code lists that the subjects and then the tasks share within one run: the long codes
// already written (a repetition is not written again) and the short codes already given (a
// task never takes a subject's code).
struct CodigosAsignaturas {
    tables::Registry CodigosCortos{tables::Registry::Compare::IgnoreCase};
    tables::Registry CodigosLargos{tables::Registry::Compare::IgnoreCase};
    tables::CodeAllocator codigos;
    std::size_t materiasEscritas = 0;  // ASIGNOMT's records before the tasks

    CodigosAsignaturas();
};

void ExportarMaterias(shell::BuildContext& ctx, CodigosAsignaturas& codigos);
void ExportarTareas(shell::BuildContext& ctx, CodigosAsignaturas& codigos);
void ExportarProfesores(shell::BuildContext& ctx);
void ExportarAulas(shell::BuildContext& ctx);
void ExportarGrupos(shell::BuildContext& ctx);
void ExportarSesiones(shell::BuildContext& ctx);
void ExportarMarcosHorario(shell::BuildContext& ctx);

}  // namespace qv::ga
