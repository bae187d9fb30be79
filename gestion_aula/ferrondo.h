// Ferrondo: the Gestión Aula converter (root element datosGHC).
#pragma once
#include <vector>

#include "shell/export_driver.h"
#include "shell/program.h"
#include "shell/session.h"

namespace qv::ga {

constexpr const char* kTitle = "Ferrondo";

// The table builders in the order the export runs them: ExportarMaterias, ExportarTareas,
// ExportarProfesores, ExportarAulas, ExportarGrupos, ExportarSesiones, ExportarMarcosHorario.
// Each call gives fresh registries.
std::vector<shell::Builder> builders();

// What the import button does: the timetable in SOLUC written back into the Gestión Aula file.
shell::Outcome importar(shell::Session& session);

// The window's texts, positions and behaviour, and the converter behind it.
shell::Program program();

}  // namespace qv::ga
