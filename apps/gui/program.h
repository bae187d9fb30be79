// Which converter a window is: the converters' own descriptions (shell/program.h), which say
// what sets Ferrondo's window apart from Maltesor's. The window converts their texts and places
// to Qt's types where it draws them.
#pragma once
#include "shell/program.h"

namespace qv::gui {

shell::Program ferrondo();
shell::Program maltesor();

}  // namespace qv::gui
