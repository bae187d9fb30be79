#include "apps/gui/program.h"
#include "sigad/maltesor.h"

namespace qv::gui {

Program maltesor() {
    Program p;
    p.title = QString::fromUtf8(sigad::kTitle);
    p.caption = QStringLiteral("Exportar e importar datos entre Quorvel y SIGAD");
    p.exportText = QStringLiteral("Transformar datos desde SIGAD hacia Quorvel ");
    p.importText = QStringLiteral("Transformar datos desde Quorvel hacia SIGAD");
    p.versionText = QStringLiteral("Maltesor para QV13 V-1.0");
    p.helpFile = QStringLiteral("SIGAD.chm");
    p.exportPanelAt = QRect(0, 0, 315, 169);
    p.versionLabelAt = QRect(8, 72, 225, 13);
    p.helpButtonAt = QRect(48, 40, 75, 25);
    p.designPosition = QPoint(194, 167);
    p.panelsByMode = true;
    // Each run gets fresh registries and table objects, so the buttons stay enabled.
    p.builders = [] { return sigad::builders(); };
    p.importar = [](shell::Session& s) { return sigad::importar(s); };
    return p;
}

}  // namespace qv::gui
