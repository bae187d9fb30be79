#include "sigad/exportar.h"
#include "sigad/maltesor.h"
#include "shell/write_back.h"

namespace qv::sigad {

std::vector<shell::Builder> buildersWith(const Regional& regional) {
    // Each builder makes its registry when it runs, so every run starts from empty ones.
    return {
        shell::rootCheck("SIGAD", "centro"),
        {"ExportarMaterias", [](shell::BuildContext& ctx) { ExportarMaterias(ctx); }},
        {"ExportarProfesores", [](shell::BuildContext& ctx) { ExportarProfesores(ctx); }},
        {"ExportarAulas", [](shell::BuildContext& ctx) { ExportarAulas(ctx); }},
        {"ExportarGrupos", [](shell::BuildContext& ctx) { ExportarGrupos(ctx); }},
        {"ExportarAsignaturas",
         [regional](shell::BuildContext& ctx) { ExportarAsignaturas(ctx, regional); }},
    };
}

std::vector<shell::Builder> builders() {
    return buildersWith(Regional::fromEnvironment());
}

}  // namespace qv::sigad
