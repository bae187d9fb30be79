// One program's state across its runs: the shared values, the window it talks to, the
// exchange directory and the report of the last run.
#pragma once
#include <exception>
#include <string>

#include "shell/report.h"
#include "shell/values.h"
#include "shell/window.h"

namespace qv::shell {

enum class Outcome {
    Completed,  // "Proceso finalizado" was shown
    Missing,    // the input was missing ("No existe archivo…")
    Failed,     // stopped on an error, shown with Window::showError
    Cancelled,  // the user cancelled the dialog of a run started alone: nothing done or shown
};

// The message for any exception that stops a run: its text, or what it means when it has none
// worth showing (out of memory, an exception of no known kind).
std::string failureMessage(const std::exception_ptr& failure);

// The details of a missing input: the file, or the SOLUC table in the exchange folder.
std::string missingFileDetails(const std::string& path);
std::string missingSolucDetails(const std::string& exchangeDir);

struct Session {
    Session(Window& w, std::string exchange) : window(w), exchangeDir(std::move(exchange)) {}

    Window& window;
    std::string exchangeDir;  // where the timetabler reads and writes its tables
    SharedValues values;
    Report report;            // of the last run
    std::string timetablePage;  // the page of the timetable that the last import wrote, if any
    bool disableAfterRun = false;  // Ferrondo: one completed conversion per start

    // Steps shared by both directions of both programs.
    // The dialog. A confirmed file becomes FicheroXML and the answer is true. A cancelled
    // dialog answers false and keeps FicheroXML, the next dialog's starting point; the run
    // then ends through cancelled().
    [[nodiscard]] bool chooseFile();
    // A cancelled dialog converts nothing, even when a file was chosen before: a user who
    // started a run by mistake cancels to keep the earlier work. Alone, the run just ends, with
    // no message and the result as it was. Started by the timetabler, the run ends as for a
    // missing input (the message, -1, the window closes), so that the timetabler learns that
    // nothing was converted.
    Outcome cancelled(const std::string& missingMessage);
    // "No existe archivo…": the message, -1 and close in the timetabler's mode. details says
    // which input is missing and where it was looked for.
    Outcome reportMissing(const std::string& message, const std::string& details = {});
    // The end of a completed run: cursor back, 1, "Proceso finalizado" with the report (and
    // the offer to open the timetable's page, when the run wrote one), buttons, close in the
    // timetabler's mode.
    Outcome finish();
    // A run stopped on an error: cursor back, the error box; ResultadoTransformacion stays.
    Outcome fail(const std::string& message);
};

}  // namespace qv::shell
