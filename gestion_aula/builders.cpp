#include <memory>

#include "gestion_aula/exportar.h"
#include "gestion_aula/ferrondo.h"
#include "shell/write_back.h"

namespace qv::ga {

std::vector<shell::Builder> builders() {
    // Fresh code lists for every run, shared by the subjects and the tasks.
    auto codigos = std::make_shared<CodigosAsignaturas>();
    return {
        shell::rootCheck("Gestión Aula", "datosGHC"),
        {"ExportarMaterias", [codigos](shell::BuildContext& ctx) { ExportarMaterias(ctx, *codigos); }},
        {"ExportarTareas", [codigos](shell::BuildContext& ctx) { ExportarTareas(ctx, *codigos); }},
        {"ExportarProfesores", ExportarProfesores},
        {"ExportarAulas", ExportarAulas},
        {"ExportarGrupos", ExportarGrupos},
        {"ExportarSesiones", ExportarSesiones},
        {"ExportarMarcosHorario", ExportarMarcosHorario},
    };
}

}  // namespace qv::ga
