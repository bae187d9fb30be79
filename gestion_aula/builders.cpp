#include <memory>

#include "gestion_aula/exportar.h"
#include "gestion_aula/ferrondo.h"
#include "shell/write_back.h"

namespace qv::ga {

std::vector<shell::Builder> builders() {
    // Fresh code lists for every run, shared by the subjects and the tasks, and the records
    // the sessions look up, noted as their tables are written.
    auto codigos = std::make_shared<CodigosAsignaturas>();
    auto busquedas = std::make_shared<Busquedas>();
    return {
        shell::rootCheck("Gestión Aula", "datosGHC"),
        [codigos, busquedas](shell::BuildContext& ctx) { ExportarMaterias(ctx, *codigos, *busquedas); },
        [codigos, busquedas](shell::BuildContext& ctx) { ExportarTareas(ctx, *codigos, *busquedas); },
        [busquedas](shell::BuildContext& ctx) { ExportarProfesores(ctx, *busquedas); },
        ExportarAulas,
        [busquedas](shell::BuildContext& ctx) { ExportarGrupos(ctx, *busquedas); },
        [busquedas](shell::BuildContext& ctx) { ExportarSesiones(ctx, *busquedas); },
        ExportarMarcosHorario,
    };
}

}  // namespace qv::ga
