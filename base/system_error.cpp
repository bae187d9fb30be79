/*
 * Turns an error code into a Spanish message. Known values of the generic category get a sentence
 * of their own, and whatever finds no match falls through to a text that carries the bare number.
 */
#include "base/system_error.h"

#include <cerrno>

namespace qv::base {

std::string systemMessage(std::error_code error) {
    // A number has meaning only within its category: on Windows, 5 is access denied in the system
    // category but an input/output error in the generic one. Codes of other categories therefore
    // skip the table.
    if (error.category() == std::generic_category()) {
        switch (static_cast<std::errc>(error.value())) {
            case std::errc::no_such_file_or_directory: return "No existe el archivo o el directorio";
            case std::errc::permission_denied: return "Permiso denegado";
            case std::errc::operation_not_permitted: return "Operación no permitida";
            case std::errc::no_space_on_device: return "No queda espacio en el dispositivo";
            case std::errc::read_only_file_system: return "Sistema de archivos de solo lectura";
            case std::errc::is_a_directory: return "Es un directorio";
            case std::errc::not_a_directory: return "No es un directorio";
            case std::errc::file_exists: return "El archivo ya existe";
            case std::errc::directory_not_empty: return "El directorio no está vacío";
            case std::errc::io_error: return "Error de entrada/salida";
            // This is the limit of one process; the next case is the limit of the whole system.
            case std::errc::too_many_files_open: return "Demasiados archivos abiertos";
            case std::errc::too_many_files_open_in_system: return "Demasiados archivos abiertos en el sistema";
            case std::errc::filename_too_long: return "Nombre de archivo demasiado largo";
            case std::errc::file_too_large: return "Archivo demasiado grande";
            case std::errc::device_or_resource_busy: return "Dispositivo o recurso ocupado";
            // What a file's lock held elsewhere, or on Windows a file open elsewhere, gives.
            case std::errc::resource_unavailable_try_again: return "Otro programa tiene el archivo abierto o bloqueado";
            case std::errc::not_enough_memory: return "No hay memoria suficiente";
            case std::errc::cross_device_link: return "Enlace entre dispositivos no válido";
            case std::errc::invalid_argument: return "Argumento no válido";
            case std::errc::too_many_symbolic_link_levels: return "Demasiados niveles de enlaces simbólicos";
            case std::errc::operation_not_supported: return "Operación no admitida";
            case std::errc::no_lock_available: return "No hay bloqueos disponibles";
            default: break;
        }
#ifdef EDQUOT
        // std::errc has no member for this value, so it is compared by number, and only where the
        // platform defines the macro.
        if (error.value() == EDQUOT) return "Cuota de disco superada";
#endif
    }
    // The category is not named, so a system category code 5 gives "Error del sistema 5". A code
    // of zero, which means success, also ends here as "Error del sistema 0", so callers should
    // test for an error first.
    return "Error del sistema " + std::to_string(error.value());
}

}  // namespace qv::base
