#include "apps/gui/program.h"
#include "gestion_aula/ferrondo.h"

namespace qv::gui {

Program ferrondo() {
    Program p;
    p.title = QString::fromUtf8(ga::kTitle);
    p.caption = QStringLiteral("Exportar e importar datos entre Quorvel y Gestión Aula ");
    p.exportText = QStringLiteral("Transformar datos desde Gestión Aula hacia Quorvel ");
    p.importText = QStringLiteral("Transformar datos desde Quorvel hacia Gestión Aula");
    p.versionText = QStringLiteral("Ferrondo para QV13 V-1.1");
    p.helpFile = QStringLiteral("GESTIONAULA.chm");
    p.exportPanelAt = QRect(1, 0, 315, 169);
    p.versionLabelAt = QRect(8, 72, 252, 13);
    p.helpButtonAt = QRect(512, 56, 75, 25);
    p.centreOnShow = true;
    p.startRunOnShow = true;
    p.disableAfterRun = true;
    p.dialogInSauce = true;
    p.builders = [] { return ga::builders(); };
    p.importar = [](shell::Session& s) { return ga::importar(s); };
    return p;
}

}  // namespace qv::gui
