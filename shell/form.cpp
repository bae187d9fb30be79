/*
 * Holds the window's logic apart from any toolkit: the caller passes in sizes and a host test, and
 * gets back positions, panels and messages. start decides whether to embed in the host's window,
 * shown may begin a run by itself, and closing writes the result for the timetabler. Both
 * conversions go through guarded, so one runs at a time and a failure ends up in the session.
 * start must come before panels and position, which depend on what it sets.
 */
#include "shell/form.h"

#include <cstdio>
#include <exception>

#include "base/paths.h"
#include "shell/ini_file.h"
#include "tables/exchange_dir.h"

namespace qv::shell {

namespace {

std::string hex(std::uint64_t value) {
    // A 64-bit value takes at most 16 hexadecimal digits, so the buffer has room for them and the
    // final zero.
    char text[24];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// Fills one half of the result: the path when the file is found, otherwise the message for the
// user. The name matches in any letter case.
HelpFile findHelpFile(const std::string& programPath, const std::string& name) {
    const std::string dir = base::directoryOf(programPath);
    const std::string found = base::findEntryNoCase(dir, name);
    if (found.empty() || !base::fileExists(found))
        return {{}, "No se encuentra el archivo de ayuda «" + name + "» en la carpeta «" + dir + "»."};
    return {found, {}};
}

std::string helpViewerMissing(const std::string& path) {
    return "No se puede abrir el archivo de ayuda «" + path +
           "»: no hay ningún programa que muestre archivos de ayuda compilados (.chm).";
}

// Empty when there is no such entry or when it is a file and not a folder.
std::string sauceFolder(const std::string& exchangeDir) {
    const std::string sauce = base::findEntryNoCase(exchangeDir, "sauce");
    if (sauce.empty() || !base::directoryExists(sauce)) return {};
    return sauce;
}

std::string noSuchHostMessage(std::uint64_t handle) {
    return "No existe ninguna ventana con el identificador " + hex(handle) +
           ". El programa se abre en su propia ventana.";
}

std::string buttonsDoneHint(const std::string& program) {
    return "La conversión ya está hecha: " + program +
           " hace una sola conversión cada vez que se abre. Para convertir otra vez, cierre esta "
           "ventana con «Salir» y vuelva a abrir " + program + ".";
}

Form::Form(Program program, CommandLine commandLine, Window& window, std::string exchangeDir,
           std::string programPath)
    : program_(std::move(program)), commandLine_(std::move(commandLine)),
      programPath_(std::move(programPath)),
      session_(std::make_unique<Session>(window, std::move(exchangeDir))) {
    session_->disableAfterRun = program_.disableAfterRun;
    // The value that closing writes when nothing replaces it beforehand.
    session_->values.ResultadoTransformacion = kResultadoInicial;
}

Form::Start Form::start(const std::function<bool(std::uint64_t)>& hostExists) {
    Start start;
    if (!commandLine_.fromTimetabler()) return start;
    // An unreadable handle returns before NumParametros is set, yet shown still runs the requested
    // mode, since it looks at the argument count alone.
    if (!commandLine_.handleError.empty()) {
        start.message = commandLine_.handleError;
        return start;
    }
    if (!commandLine_.handleRead()) return start;
    // Set before the host is looked up, so it stays 2 even when that window does not exist and the
    // program opens on its own.
    session_->values.NumParametros = 2;
    if (!hostExists(commandLine_.handle)) {
        start.message = noSuchHostMessage(commandLine_.handle);
        return start;
    }
    start.embed = true;
    embedded_ = true;
    return start;
}

Form::Panels Form::panels() const {
    if (!session_->values.timetablerMode() || !program_.panelsByMode) return Panels::Both;
    if (commandLine_.mode == Mode::Importar) return Panels::ImportOnly;
    if (commandLine_.mode == Mode::Exportar) return Panels::ExportOnly;
    return Panels::Both;
}

// Centring wins over embedding, and embedding over the design position. A window 600 wide on a
// screen 1920 wide starts at 660; one wider than the screen gets a negative coordinate.
Point Form::position(int screenWidth, int screenHeight, int windowWidth, int windowHeight) const {
    // Embedded, Ferrondo's centred coordinates count from the host's top-left corner.
    if (program_.centreOnShow)
        return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
    if (embedded_) return {0, 0};
    return program_.designPosition;
}

void Form::shown() {
    if (shownOnce_) return;
    // Set before the run begins, so that the window being shown again during it does not start
    // another.
    shownOnce_ = true;
    // The count of arguments decides, not the embedding: an unreadable handle still runs.
    if (!program_.startRunOnShow || !commandLine_.fromTimetabler()) return;
    // A mode word that is neither of the two starts nothing, and the window waits for a button.
    if (commandLine_.mode == Mode::Importar)
        importar();
    else if (commandLine_.mode == Mode::Exportar)
        exportar();
}

template <class Run>
void Form::guarded(Run run) {
    // A run shows modal dialogs, during which the window still receives clicks: it must not
    // start a second run meanwhile.
    if (running_) return;
    // Both directions share this flag, so an import also cannot begin while an export has a dialog
    // open.
    running_ = true;
    try {
        run();
    } catch (...) {
        // Out of memory included: a message in the user's words, never the library's own.
        session_->fail(shell::failureMessage(std::current_exception()));
    }
    running_ = false;
}

void Form::exportar() {
    guarded([this] { shell::exportar(*session_, program_.builders); });
}

void Form::importar() {
    guarded([this] { program_.importar(*session_); });
}

// Returns the error text when the result cannot be written, and an empty string both on success
// and when there is no timetabler to write for.
std::string Form::closing() {
    if (!session_->values.timetablerMode()) return {};
    try {
        writeResult(programPath_, session_->values.ResultadoTransformacion);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Empty when the program does not ask for the folder or the exchange directory has none.
std::string Form::dialogStartDir() const {
    return program_.dialogInSauce ? sauceFolder(session_->exchangeDir) : std::string();
}

}  // namespace qv::shell
