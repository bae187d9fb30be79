// The main window of both converters: two direction panels and a footer, the timetabler's
// mode (embedded, one run, result in Quorvel.ini) and help.
// The controls are named by their role (shell/program.h).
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
    TMForm(Program program, const shell::CommandLine& commandLine, Services services = {},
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

    shell::Session& session() { return *session_; }
    const Program& program() const { return program_; }

protected:
    void showEvent(QShowEvent* event) override;   // starts the timetabler's run, once
    void closeEvent(QCloseEvent* event) override;  // writes Quorvel.ini in the timetabler's mode
    void keyPressEvent(QKeyEvent* event) override;

private:
    class Bridge;
    void buildControls();
    void examineCommandLine(const shell::CommandLine& commandLine);
    void startRequestedRun();
    template <class Run>
    void guarded(Run run);
    void openHelp(std::optional<int> context);
    QString dialogStartDir() const;
    void setBusy(bool busy);

    Program program_;
    shell::CommandLine commandLine_;
    Services services_;
    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<shell::Session> session_;
    bool embedded_ = false;
    bool shownOnce_ = false;
    bool running_ = false;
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
int runProgram(const Program& program, int argc, char** argv);

}  // namespace qv::gui
