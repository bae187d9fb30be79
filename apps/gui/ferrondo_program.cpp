#include "apps/gui/program.h"
#include "gestion_aula/ferrondo.h"

namespace qv::gui {

Program ferrondo() { return fromShell(ga::program()); }

}  // namespace qv::gui
