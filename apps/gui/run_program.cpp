#include <QApplication>
#include <QFont>

#include <string>
#include <vector>

#include "apps/gui/focus_style.h"
#include "apps/gui/spanish.h"
#include "apps/gui/tmform.h"

namespace qv::gui {

int runProgram(const shell::Program& program, int argc, char** argv) {
    // The arguments as given, before Qt takes out the ones it knows: the timetabler's count
    // of two must not change because an argument happens to look like a Qt option.
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    QApplication app(argc, argv);
    const QString title = QString::fromStdString(program.title);
    QApplication::setApplicationName(title);
    QApplication::setDesktopFileName(title.toLower());
    installSpanish(app);
    installFocusStyle();

    // The program ends with its main window, whatever the message boxes or the host do.
    QApplication::setQuitOnLastWindowClosed(false);
    TMForm form(program, shell::parseCommandLine(args));
    form.onClosed = [] { QCoreApplication::quit(); };
    form.show();
    return app.exec();
}

}  // namespace qv::gui
