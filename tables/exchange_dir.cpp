#include "tables/exchange_dir.h"

#include "base/platform.h"
#include "base/text.h"

namespace qv::tables {

std::string defaultExchangeDirectory() { return base::platform().defaultExchangeDirectory(); }

std::string missingExchangeDirectoryMessage(const std::string& path) {
    return "No existe el directorio de intercambio " + base::quoted(path) + ".";
}

}  // namespace qv::tables
