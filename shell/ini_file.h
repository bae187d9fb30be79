// The result handshake: Quorvel.ini beside the program, section "Transformadores",
// key "Transformado".
#pragma once
#include <string>

namespace qv::shell {

// Sets key=value in [section] of the INI file at path, creating the file, the section or the
// key as needed, and leaving every other byte of the file as it was (comments, blank lines,
// order, other sections, line endings). Section and key names compare without regard to
// letter case. The file is replaced atomically. Throws qv::Error when it cannot be written.
void writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value);

// The same edit on the bytes of a file (for tests and for writeIniValue). A file that begins
// with a UTF-16 byte-order mark is edited as UTF-16 text, as Windows edits it.
std::string setIniValue(const std::string& content, const std::string& section,
                        const std::string& key, const std::string& value);

// Quorvel.ini in the directory of the program file.
std::string resultFilePath(const std::string& programPath);

// Writes ResultadoTransformacion as the timetabler reads it.
void writeResult(const std::string& programPath, int resultado);

}  // namespace qv::shell
