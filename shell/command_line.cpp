/*
 * Turns the arguments into a CommandLine and reports bad input in the result itself. A count other
 * than two returns early with Mode::None, and an unreadable handle leaves its message in
 * handleError. The mode is set before the handle is read, so it survives a bad handle.
 */
#include "shell/command_line.h"

#include <cctype>

namespace qv::shell {

bool parseHexHandle(const std::string& text, std::uint64_t& value) {
    if (text.empty()) return false;
    std::uint64_t result = 0;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        unsigned digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return false;
        // Tested before the shift: fifteen F digits equal the limit and a sixteenth still fits,
        // but a seventeenth is refused. Leading zeros never count.
        if (result > (UINT64_MAX >> 4)) return false;  // would not fit in 64 bits
        result = (result << 4) | digit;
    }
    value = result;
    return true;
}

Mode directionOf(const std::string& word) {
    std::string lower = word;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "exportar") return Mode::Exportar;
    if (lower == "importar") return Mode::Importar;
    return Mode::Other;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    line.argumentCount = static_cast<int>(args.size());
    if (args.size() != 2) return line;

    line.mode = directionOf(args[0]);

    std::uint64_t handle = 0;
    if (parseHexHandle(args[1], handle)) {
        line.handle = handle;
    } else {
        line.handleError = "'$" + args[1] + "' no es un valor entero válido";
    }
    return line;
}

}  // namespace qv::shell
