// The codes side by side: one CSV row per short code handed out by an export, with the name it
// stands for and, where the input has one, the input's own identifier, so that a user can tell
// which of two rooms called "ADM2" is which.
#pragma once
#include <string>

namespace qv::shell {

// Reads the code tables (ASIGNOMT, PROFT, AULAT, GRUPOST) of dir, those present, and writes
// csvPath whole or not at all: UTF-8 with a byte-order mark, so that spreadsheets take it for
// UTF-8, a header row, fields quoted where CSV needs it. Throws qv::Error in Spanish.
void writeCodesFile(const std::string& dir, const std::string& csvPath);

}  // namespace qv::shell
