// The INI editor on any bytes as an existing Quorvel.ini: the result written by the converters
// is set once and stays as it is when set again, whatever the file held before.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "shell/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    for (const char* value : {"1", "-1"}) {
        const std::string once = qv::shell::setIniValue(content, "Transformadores", "Transformado", value);
        const std::string twice = qv::shell::setIniValue(once, "Transformadores", "Transformado", value);
        if (once != twice) {
            std::fprintf(stderr, "editado otra vez, el archivo cambia\n");
            std::abort();
        }
    }
    return 0;
}
