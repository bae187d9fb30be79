// The behaviour of the converters' main window that does not depend on a window toolkit: what
// the command line makes of the window, where it stands, the runs, the result handshake on
// closing, and where the help file and the dialog's folder are. A front end draws the
// controls, passes their events here and implements shell::Window for the runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "shell/command_line.h"
#include "shell/program.h"
#include "shell/session.h"
#include "shell/window.h"

namespace qv::shell {

// The help file beside the program: its path, or the message for the user when it is missing.
struct HelpFile {
    std::string path;
    std::string problem;  // UTF-8; empty when path names an existing file
};
HelpFile findHelpFile(const std::string& programPath, const std::string& name);
// The message when no viewer could show an existing help file (UTF-8).
std::string helpViewerMissing(const std::string& path);

// The "sauce" folder of the exchange directory, where Ferrondo's dialog starts; empty when
// there is none.
std::string sauceFolder(const std::string& exchangeDir);

// The message when the handle of the command line names no window (UTF-8).
std::string noSuchHostMessage(std::uint64_t handle);

// The tooltip of the direction buttons once a completed run has disabled them (UTF-8): why they
// are off and what to do to convert again. program: the program's title.
std::string buttonsDoneHint(const std::string& program);

class Form {
public:
    // programPath: the program file; Quorvel.ini and the help file are looked up beside it.
    Form(Program program, CommandLine commandLine, Window& window, std::string exchangeDir,
         std::string programPath);

    // At creation: what to do about the timetabler's window.
    struct Start {
        bool embed = false;   // make the window a frameless child of commandLine().handle
        std::string message;  // to show first when not empty (UTF-8)
    };
    // hostExists tells whether a window with the given handle exists. An unreadable handle
    // leaves the window alone (nothing written to Quorvel.ini); a handle that names no window
    // keeps the timetabler's mode, so the timetabler still learns the outcome.
    Start start(const std::function<bool(std::uint64_t)>& hostExists);

    enum class Panels { Both, ExportOnly, ImportOnly };
    // In the timetabler's mode (embedded or not) Maltesor shows only the requested direction,
    // filling the window.
    Panels panels() const;
    // The window's top-left corner, on the screen or, embedded, in the host's client area.
    Point position(int screenWidth, int screenHeight, int windowWidth, int windowHeight) const;
    bool embedded() const { return embedded_; }

    // The first time the window is shown: Ferrondo starts the requested run.
    void shown();
    void exportar();  // the export panel's button
    void importar();  // the import panel's button
    bool running() const { return running_; }

    // The window is closing: in the timetabler's mode the outcome goes to Quorvel.ini. Returns
    // the message for the user when that failed, else empty.
    std::string closing();

    HelpFile helpFile() const { return findHelpFile(programPath_, program_.helpFile); }
    // The folder in which the open-file dialog starts; empty for the dialog's own choice.
    std::string dialogStartDir() const;

    Session& session() { return *session_; }
    const Session& session() const { return *session_; }
    const Program& program() const { return program_; }
    const CommandLine& commandLine() const { return commandLine_; }

private:
    template <class Run>
    void guarded(Run run);

    Program program_;
    CommandLine commandLine_;
    std::string programPath_;
    std::unique_ptr<Session> session_;
    bool embedded_ = false;
    bool shownOnce_ = false;
    bool running_ = false;
};

}  // namespace qv::shell
