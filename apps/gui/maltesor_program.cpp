#include "apps/gui/program.h"
#include "sigad/maltesor.h"

namespace qv::gui {

Program maltesor() { return fromShell(sigad::program()); }

}  // namespace qv::gui
