/*
 * Supplies the window description for ferrondo, exactly as ga::program() returns it.
 */
#include "apps/gui/program.h"
#include "gestion_aula/ferrondo.h"

namespace qv::gui {

shell::Program ferrondo() { return ga::program(); }

}  // namespace qv::gui
