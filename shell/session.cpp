/*
 * Holds the endings that a run can take and the wording for input that is missing. In the
 * timetabler's mode finish() and reportMissing() also close the window, each after setting
 * ResultadoTransformacion. fail() does neither, so the window stays open in both modes.
 */
#include "shell/session.h"

#include <new>

#include "base/paths.h"
#include "base/text.h"

namespace qv::shell {

std::string failureMessage(const std::exception_ptr& failure) {
    try {
        // Rethrowing lets the catch clauses sort the failure by type, so the pointer must not be
        // null. bad_alloc has to come before std::exception, its base, or its own message would
        // not be reached.
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "No hay memoria suficiente para terminar el proceso.";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "El proceso se ha detenido por un error inesperado.";
    }
}

std::string missingFileDetails(const std::string& path) {
    return "No existe el archivo " + base::quoted(base::fullPath(path)) + ".";
}

std::string missingSolucDetails(const std::string& exchangeDir) {
    return "No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio " +
           base::quoted(base::fullPath(exchangeDir)) + ".";
}

namespace {
constexpr const char* kProcesoFinalizado = "Proceso finalizado";
constexpr const char* kNothingChosen = "No se ha elegido ningún archivo: no se ha transformado nada.";
}

bool Session::chooseFile() {
    auto chosen = window.chooseFile();
    if (!chosen) return false;
    values.FicheroXML = *chosen;
    return true;
}

Outcome Session::cancelled(const std::string& missingMessage) {
    // In this mode the caller gets Outcome::Missing, not Cancelled, because the run ends through
    // reportMissing().
    if (values.timetablerMode()) return reportMissing(missingMessage, kNothingChosen);
    return Outcome::Cancelled;
}

Outcome Session::reportMissing(const std::string& message, const std::string& details) {
    window.showMessage(message, details);
    if (values.timetablerMode()) {
        values.ResultadoTransformacion = kResultadoSinEntrada;
        window.close();
    }
    return Outcome::Missing;
}

Outcome Session::finish() {
    // The busy state ends before the message, so that the box does not come up under a busy
    // cursor.
    window.setBusy(false);
    values.ResultadoTransformacion = kResultadoCompletado;
    if (timetablePage.empty())
        window.showMessage(kProcesoFinalizado, report.render());
    else
        window.showMessageOfferingPage(kProcesoFinalizado, report.render(), timetablePage);
    // Only a completed run gets here, so one that failed or was cancelled leaves the buttons
    // enabled for another try.
    if (disableAfterRun) window.disableButtons();
    if (values.timetablerMode()) window.close();
    return Outcome::Completed;
}

Outcome Session::fail(const std::string& message) {
    window.setBusy(false);
    window.showError(message);
    return Outcome::Failed;
}

}  // namespace qv::shell
