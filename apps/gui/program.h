// What sets Ferrondo's window apart from Maltesor's: texts, a few positions, the help file,
// how a run is started and what a completed run leaves enabled, and the converter itself.
#pragma once
#include <functional>

#include <QPoint>
#include <QRect>
#include <QString>

#include "shell/export_driver.h"
#include "shell/program.h"
#include "shell/session.h"

namespace qv::gui {

struct Program {
    QString title;        // application title and caption of every message box
    QString caption;      // the main window's caption
    QString exportText;   // exportLabel
    QString importText;   // importLabel
    QString versionText;  // versionLabel
    QString helpFile;     // looked up beside the program
    // Where the controls that differ between the two windows stand.
    QRect exportPanelAt;
    QRect versionLabelAt;
    QRect helpButtonAt;

    // Ferrondo centres itself on the screen; Maltesor stands at its design position.
    bool centreOnShow = false;
    QPoint designPosition;
    // Ferrondo starts the requested run by itself when shown in the timetabler's mode;
    // Maltesor shows only the requested panel and waits for its button.
    bool startRunOnShow = false;
    bool panelsByMode = false;
    // Ferrondo allows one completed conversion per start.
    bool disableAfterRun = false;
    // Ferrondo's dialog opens in the "sauce" folder of the exchange directory.
    bool dialogInSauce = false;

    shell::BuilderFactory builders;
    std::function<shell::Outcome(shell::Session&)> importar;
};

// The converter's own description, in Qt's types.
Program fromShell(const shell::Program& program);
Program ferrondo();
Program maltesor();

}  // namespace qv::gui
