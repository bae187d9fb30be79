// One program's state across its runs: the shared values, the window it talks to, the
// exchange directory and the report of the last run.
#pragma once
#include <string>

#include "shell/report.h"
#include "shell/values.h"
#include "shell/window.h"

namespace qv::shell {

enum class Outcome {
    Completed,  // "Proceso finalizado" was shown
    Missing,    // the input was missing ("No existe archivo…")
    Failed,     // stopped on an error, shown with Window::showError
};

struct Session {
    Session(Window& w, std::string exchange) : window(w), exchangeDir(std::move(exchange)) {}

    Window& window;
    std::string exchangeDir;  // where the timetabler reads and writes its tables
    SharedValues values;
    Report report;            // of the last run
    bool disableAfterRun = false;  // Ferrondo: one completed conversion per start

    // Steps shared by both directions of both programs.
    // The dialog: a confirmed file becomes FicheroXML; a cancelled one keeps it.
    void chooseFile();
    // "No existe archivo…": the message, -1 and close in the timetabler's mode.
    Outcome reportMissing(const std::string& message);
    // The end of a completed run: cursor back, 1, "Proceso finalizado" with the report,
    // buttons, close in the timetabler's mode.
    Outcome finish();
    // A run stopped on an error: cursor back, the error box; ResultadoTransformacion stays.
    Outcome fail(const std::string& message);
};

}  // namespace qv::shell
