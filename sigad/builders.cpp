#include <array>
#include <memory>
#include <string_view>

#include "base/error.h"
#include "xml/document.h"

#include "sigad/exportar.h"
#include "sigad/maltesor.h"
#include "shell/write_back.h"

namespace qv::sigad {

namespace {

// A timetable that Maltesor wrote for SIGAD has the school's root and header but none of its
// lists: exported, it would replace every table of a good export by an empty one. It sits
// beside the school's file with a name much like it, so it is easily chosen by mistake.
void refuseAWrittenTimetable(shell::BuildContext& ctx) {
    static constexpr std::array<std::string_view, 6> kLists = {"materias", "profesores", "aulas",
                                                               "grupos",   "asignaturas", "solucion_horario"};
    const std::array<xml::Node, kLists.size()> found = ctx.doc.documentElement().firstChildren(kLists);
    if (!found.back()) return;
    for (std::size_t i = 0; i + 1 < found.size(); ++i)
        if (found[i]) return;
    throw Error("El archivo elegido es un horario que Maltesor escribió para SIGAD: tiene «solucion_horario» y "
                "ninguno de los datos del centro (materias, profesores, aulas, grupos, asignaturas). Elija el "
                "archivo que exportó de SIGAD. No se ha cambiado ninguna tabla.");
}

}  // namespace

std::vector<shell::Builder> buildersWith(const Regional& regional) {
    // Each builder makes its registry when it runs, so every run starts from empty ones; the
    // records the assignments look up are fresh for every run too.
    auto busquedas = std::make_shared<Busquedas>();
    return {
        shell::rootCheck("SIGAD", "centro"),
        refuseAWrittenTimetable,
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
