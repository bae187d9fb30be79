/*
 * Supplies the window description for maltesor, exactly as sigad::program() returns it.
 */
#include "apps/gui/program.h"
#include "sigad/maltesor.h"

namespace qv::gui {

shell::Program maltesor() { return sigad::program(); }

}  // namespace qv::gui
