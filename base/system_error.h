// The system's reason for a failure, in Spanish, for messages to the user.
#pragma once
#include <string>
#include <system_error>

namespace qv::base {

// "No existe el archivo o el directorio", "Permiso denegado", … for the generic error codes
// that the platform seam reports; "Error del sistema N" for others.
std::string systemMessage(std::error_code error);

}  // namespace qv::base
