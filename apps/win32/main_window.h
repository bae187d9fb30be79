// The converters' main window on Windows: the two direction panels and the footer, the
// timetabler's mode (a frameless child of the timetabler's window, one run, the outcome in
// Quorvel.ini) and HTML Help. What it decides is shell::Form's; this draws and dispatches.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "apps/win32/services.h"
#include "shell/command_line.h"
#include "shell/form.h"
#include "shell/program.h"
#include "shell/window.h"

namespace qv::win32 {

// What the window talks to outside itself; an empty member gets the real one.
struct Services {
    std::shared_ptr<Prompter> prompter;
    std::shared_ptr<HelpViewer> help;
    std::string programPath;  // Quorvel.ini and the help file are looked up beside it
    std::string exchangeDir;  // the timetabler's exchange directory
    // Opens the timetable's page (a path) in the browser; false when nothing could.
    std::function<bool(const std::string&)> openPage;
};

// Control identifiers; the command of a button is its identifier.
enum ControlId : int {
    kExportPanel = 1,
    kImportPanel,
    kFooterPanel,
    kExportLabel,
    kImportLabel,
    kVersionLabel,
    kExportButton = 101,
    kImportButton,
    kCloseButton,
    kHelpButton,
};

class MainWindow : public shell::Window {
public:
    // Creates the window and its controls and, with two arguments, embeds it in the host.
    MainWindow(shell::Program program, const shell::CommandLine& commandLine,
               Services services = {});
    ~MainWindow() override;
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    HWND hwnd() const { return hwnd_; }
    HWND control(ControlId id) const;
    // The tooltip that tells why the direction buttons are off, once a completed run has
    // disabled them; null before.
    HWND disabledTip() const { return disabledTip_; }
    shell::Form& form() { return form_; }

    // Shows the window; the first time, once the window is on screen, Ferrondo starts the
    // requested run.
    void show();
    // For the message loop: F1 anywhere in the window, Enter on a button, and the keyboard
    // navigation between the controls. True when the message has been handled.
    bool preTranslate(MSG& msg);

    void showHelp(std::optional<int> context);
    // Whether the program's message loop ends when the window is destroyed.
    bool quitOnDestroy = true;

    // shell::Window
    std::optional<std::string> chooseFile() override;
    void showMessage(const std::string& text, const std::string& details) override;
    void showMessageOfferingPage(const std::string& text, const std::string& details,
                                 const std::string& page) override;
    void showError(const std::string& text) override;
    void setBusy(bool busy) override;
    void disableButtons() override;
    void close() override;

private:
    static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT handle(UINT msg, WPARAM wp, LPARAM lp);
    void createControls();
    void embed(HWND host);
    void placeAlone();
    void showPanels();
    void command(int id);
    void closing();

    Services services_;
    shell::Form form_;
    HWND hwnd_ = nullptr;
    HFONT labelFont_ = nullptr;
    HFONT uiFont_ = nullptr;
    HFONT boldFont_ = nullptr;
    HWND disabledTip_ = nullptr;
    std::wstring disabledTipText_;
    bool busy_ = false;
    bool closed_ = false;
    bool closeRequested_ = false;
};

// Program start for both converters: the window from the process's command line and the
// message loop until it closes.
int runProgram(const shell::Program& program);

}  // namespace qv::win32
