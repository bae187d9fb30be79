/*
 * Fills in the shell::Program record of this converter: its texts, its window layout, how it
 * behaves when shown, and the callbacks that supply the table builders and the import.
 */
#include "gestion_aula/ferrondo.h"

namespace qv::ga {

shell::Program program() {
    shell::Program p;
    p.title = kTitle;
    p.caption = "Exportar e importar datos entre Quorvel y Gestión Aula ";
    p.exportText = "Transformar datos desde Gestión Aula hacia Quorvel ";
    p.importText = "Transformar datos desde Quorvel hacia Gestión Aula";
    p.versionText = "Ferrondo para QV13 V-1.1";
    p.helpFile = "GESTIONAULA.chm";
    p.exportPanel = {1, 0, 315, 169};
    p.versionLabel = {8, 72, 252, 13};
    p.helpButton = {512, 56, 75, 25};
    p.centreOnShow = true;
    // Form::shown heeds this only when the program was started with exactly two arguments.
    p.startRunOnShow = true;
    p.disableAfterRun = true;
    p.dialogInSauce = true;
    p.builders = [] { return builders(); };
    p.importar = [](shell::Session& s) { return importar(s); };
    return p;
}

}  // namespace qv::ga
