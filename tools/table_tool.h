// qv-tabla: prints an exchange table (dBase III to 7) as CSV in UTF-8 or as an aligned text
// table, or its layout.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace qv::tools {

// args without the program's name. Returns the exit status: 0 shown, 2 the table could not be
// read, 64 a usage error; messages go to err in Spanish.
int runTableTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace qv::tools
