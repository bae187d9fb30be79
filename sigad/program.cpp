#include "sigad/maltesor.h"

namespace qv::sigad {

shell::Program program() {
    shell::Program p;
    p.title = kTitle;
    p.caption = "Exportar e importar datos entre Quorvel y SIGAD";
    p.exportText = "Transformar datos desde SIGAD hacia Quorvel ";
    p.importText = "Transformar datos desde Quorvel hacia SIGAD";
    p.versionText = "Maltesor para QV13 V-1.0";
    p.helpFile = "SIGAD.chm";
    p.exportPanel = {0, 0, 315, 169};
    p.versionLabel = {8, 72, 225, 13};
    p.helpButton = {48, 40, 75, 25};
    p.designPosition = {194, 167};
    p.panelsByMode = true;
    // Each run gets fresh registries and table objects, so the buttons stay enabled.
    p.builders = [] { return builders(); };
    p.importar = [](shell::Session& s) { return importar(s); };
    return p;
}

}  // namespace qv::sigad
