// The main window of both converters in Qt: two direction panels and a footer, the
// timetabler's mode (embedded, one run, result in Quorvel.ini) and help. What it decides is
// shell::Form's, as for the Win32 window; this draws and dispatches. The controls are named by
// their role (shell/program.h).
#pragma once
#include <functional>
#include <memory>
#include <optional>

#include <QUrl>
#include <QWidget>

#include "apps/gui/embedder.h"
#include "apps/gui/help_opener.h"
#include "apps/gui/program.h"
#include "apps/gui/prompter.h"
#include "shell/command_line.h"
#include "shell/form.h"
#include "shell/session.h"

class QLabel;
class QPushButton;

namespace qv::gui {

class GradientPanel;

// What the window talks to outside itself; an empty member gets the real one.
struct Services {
    std::shared_ptr<Prompter> prompter;
    std::shared_ptr<Embedder> embedder;
    std::shared_ptr<HelpOpener> help;
    QString programPath;  // Quorvel.ini and the help file are looked up beside it
    // Opens the timetable's page in the desktop's browser; false when nothing could.
    std::function<bool(const QUrl&)> openPage;
};

class TMForm : public QWidget {
public:
    // Builds the controls and, with two arguments, embeds the window in the host.
    TMForm(shell::Program program, const shell::CommandLine& commandLine, Services services = {},
           QWidget* parent = nullptr);
    ~TMForm() override;
    Q_DISABLE_COPY_MOVE(TMForm)

    // What the direction buttons and the help button do.
    void runExport();
    void runImport();
    void showHelpContents();
    void showHelpContext(int context);

    // Called when the window has closed. Closing the window ends the program, which the
    // toolkit would not notice by itself when the window is embedded in a foreign one.
    std::function<void()> onClosed;

    shell::Session& session() { return form_.session(); }
    const shell::Program& program() const { return form_.program(); }

protected:
    void showEvent(QShowEvent* event) override;   // starts the timetabler's run, once
    void closeEvent(QCloseEvent* event) override;  // writes Quorvel.ini in the timetabler's mode
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Bridge;
    void buildControls();
    void examineCommandLine();
    void openHelp(std::optional<int> context);
    QString dialogStartDir() const;
    void setBusy(bool busy);

    Services services_;
    std::unique_ptr<Bridge> bridge_;
    // What the window decides apart from its toolkit: the start in the timetabler's mode,
    // the panels, the runs and the outcome on closing.
    shell::Form form_;
    QString title_;  // of every message box
    bool busy_ = false;

    GradientPanel* footer_ = nullptr;
    GradientPanel* exportPanel_ = nullptr;
    GradientPanel* importPanel_ = nullptr;
    QLabel* versionLabel_ = nullptr;
    QLabel* exportLabel_ = nullptr;
    QLabel* importLabel_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* helpButton_ = nullptr;
};

// Program start for both converters: application title, the window, the message loop.
int runProgram(const shell::Program& program, int argc, char** argv);

}  // namespace qv::gui
