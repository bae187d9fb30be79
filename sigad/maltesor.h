// Maltesor: the SIGAD converter (root element centro).
#pragma once
#include <ctime>
#include <vector>

#include "shell/export_driver.h"
#include "shell/program.h"
#include "shell/session.h"
#include "sigad/regional.h"

namespace qv::sigad {

constexpr const char* kTitle = "Maltesor";

// The table builders in the order the export runs them: ExportarMaterias, ExportarProfesores,
// ExportarAulas, ExportarGrupos, ExportarAsignaturas. Each call gives fresh registries.
std::vector<shell::Builder> builders();

// What the import button does: the timetable in SOLUC written as a new centro file with solucion_horario.
shell::Outcome importar(shell::Session& session);
// The same with the regional settings and the clock given (the stamp fecha_exportacion is
// made from them); importar(session) passes the environment's settings and the current time.
shell::Outcome importar(shell::Session& session, const Regional& regional, std::time_t now);

// The window's texts, positions and behaviour, and the converter behind it.
shell::Program program();

}  // namespace qv::sigad
