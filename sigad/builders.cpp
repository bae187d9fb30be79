#include <memory>

#include "sigad/exportar.h"
#include "sigad/maltesor.h"
#include "shell/write_back.h"

namespace qv::sigad {

std::vector<shell::Builder> buildersWith(const Regional& regional) {
    // Each builder makes its registry when it runs, so every run starts from empty ones; the
    // records the assignments look up are fresh for every run too.
    auto busquedas = std::make_shared<Busquedas>();
    return {
        shell::rootCheck("SIGAD", "centro"),
        [busquedas](shell::BuildContext& ctx) { ExportarMaterias(ctx, *busquedas); },
        [busquedas](shell::BuildContext& ctx) { ExportarProfesores(ctx, *busquedas); },
        [](shell::BuildContext& ctx) { ExportarAulas(ctx); },
        [busquedas](shell::BuildContext& ctx) { ExportarGrupos(ctx, *busquedas); },
        [regional, busquedas](shell::BuildContext& ctx) { ExportarAsignaturas(ctx, regional, *busquedas); },
    };
}

std::vector<shell::Builder> builders() {
    return buildersWith(Regional::fromEnvironment());
}

}  // namespace qv::sigad
