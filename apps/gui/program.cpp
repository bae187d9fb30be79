/*
 * Copies a converter's shell description into the window's Program, turning UTF-8 strings into
 * QString and rectangles and points into Qt's types; the flags, builders and importar pass through
 * as they are. The copy goes field by field, so a field added to the description needs its own
 * line here.
 */
#include "apps/gui/program.h"

namespace qv::gui {

namespace {

QRect rect(const shell::Rect& r) { return QRect(r.left, r.top, r.width, r.height); }

}  // namespace

Program fromShell(const shell::Program& s) {
    Program p;
    p.title = QString::fromStdString(s.title);
    p.caption = QString::fromStdString(s.caption);
    p.exportText = QString::fromStdString(s.exportText);
    p.importText = QString::fromStdString(s.importText);
    p.versionText = QString::fromStdString(s.versionText);
    p.helpFile = QString::fromStdString(s.helpFile);
    p.exportPanelAt = rect(s.exportPanel);
    p.versionLabelAt = rect(s.versionLabel);
    p.helpButtonAt = rect(s.helpButton);
    p.centreOnShow = s.centreOnShow;
    p.designPosition = QPoint(s.designPosition.x, s.designPosition.y);
    p.startRunOnShow = s.startRunOnShow;
    p.panelsByMode = s.panelsByMode;
    p.disableAfterRun = s.disableAfterRun;
    p.dialogInSauce = s.dialogInSauce;
    p.builders = s.builders;
    p.importar = s.importar;
    return p;
}

}  // namespace qv::gui
