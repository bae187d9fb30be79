// What sets Ferrondo's window apart from Maltesor's, for every window toolkit: texts, a few
// positions, the help file, how a run is started, what a completed run leaves enabled, and the
// converter itself. Texts are UTF-8.
#pragma once
#include <functional>
#include <string>

#include "shell/export_driver.h"
#include "shell/session.h"

namespace qv::shell {

struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct Point {
    int x = 0;
    int y = 0;
};

// The main window: its client area and the controls that stand at the same place in both
// programs, within the window or their panel.
//
// The controls are named by their role, in every toolkit. Older documents name them by kind and
// number; for whoever compares the two:
//   MForm      the window itself        Draw3D1    footer
//   Draw3D2    exportPanel              Label3     exportLabel     BExportar  exportButton
//   Draw3D3    importPanel              Label4     importLabel     BImportar  importButton
//   Label1     versionLabel             BClose     closeButton     Button1    helpButton
namespace layout {
constexpr int kClientWidth = 632;
constexpr int kClientHeight = 266;
constexpr Rect kExportLabel{24, 24, 265, 57};    // in the export panel
constexpr Rect kExportButton{96, 120, 89, 25};
constexpr Rect kImportPanel{316, 0, 317, 169};
constexpr Rect kImportLabel{8, 24, 305, 57};     // in the import panel
constexpr Rect kImportButton{96, 120, 89, 25};
constexpr Rect kFooterPanel{0, 168, 633, 97};
constexpr Rect kCloseButton{256, 32, 89, 25};    // in the footer
constexpr int kLabelPixelHeight = 16;            // Arial bold, the direction labels
}  // namespace layout

// The help context that F1 shows anywhere in the window.
constexpr int kHelpContext = 3;

struct Program {
    std::string title;        // application title and caption of every message box
    std::string caption;      // the main window's caption
    std::string exportText;   // the export panel's label
    std::string importText;   // the import panel's label
    std::string versionText;  // the red label in the footer
    std::string helpFile;     // looked up beside the program
    Rect exportPanel;
    Rect versionLabel;        // in the footer
    Rect helpButton;          // "F1 Ayuda", in the footer

    // Ferrondo centres itself on the screen; Maltesor stands at its design position.
    bool centreOnShow = false;
    Point designPosition;
    // Ferrondo starts the requested run by itself when shown in the timetabler's mode;
    // Maltesor shows only the requested panel and waits for its button.
    bool startRunOnShow = false;
    bool panelsByMode = false;
    // Ferrondo allows one completed conversion per start.
    bool disableAfterRun = false;
    // Ferrondo's dialog opens in the "sauce" folder of the exchange directory.
    bool dialogInSauce = false;

    BuilderFactory builders;
    std::function<Outcome(Session&)> importar;
};

}  // namespace qv::shell
