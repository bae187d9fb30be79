// The command line with which the timetabler starts a converter: the mode and its window
// handle in hexadecimal. Any count of arguments other than two means the program runs alone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qv::shell {

enum class Mode { None, Exportar, Importar, Other };

struct CommandLine {
    int argumentCount = 0;         // arguments after the program name
    Mode mode = Mode::None;        // meaningful only with exactly two arguments
    std::uint64_t handle = 0;      // the host's window (an X11 window id on Linux)
    std::string handleError;       // "'$…' no es un valor entero válido" when unreadable (UTF-8)

    // The timetabler started the program: exactly two arguments, whatever they say.
    bool fromTimetabler() const { return argumentCount == 2; }
    // ... and its window's handle was read: the program takes the timetabler's mode.
    bool handleRead() const { return fromTimetabler() && handleError.empty(); }
};

// The direction word in any letter case ("EXPORTAR", "Importar"); Other for any other word.
Mode directionOf(const std::string& word);

// args excludes the program name.
CommandLine parseCommandLine(const std::vector<std::string>& args);

// "$" + text read as a hexadecimal integer, as the handle is. False when it is not one.
bool parseHexHandle(const std::string& text, std::uint64_t& value);

}  // namespace qv::shell
