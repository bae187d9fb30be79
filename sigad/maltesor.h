// Maltesor: the SIGAD converter (root element centro).
#pragma once
#include <vector>

#include "shell/export_driver.h"
#include "shell/session.h"

namespace qv::sigad {

constexpr const char* kTitle = "Maltesor";

// The table builders in the order the export runs them: ExportarMaterias, ExportarProfesores,
// ExportarAulas, ExportarGrupos, ExportarAsignaturas. Each call gives fresh registries.
std::vector<shell::Builder> builders();

// BImportarClick: the timetable in SOLUC written as a new centro file with solucion_horario.
shell::Outcome importar(shell::Session& session);

}  // namespace qv::sigad
