// The exchange directory, where the converters and the timetabler meet.
#pragma once
#include <string>

namespace qv::tables {

// "C:\KTEMP" on Windows. Elsewhere the directory named by KTEMP when it is set, else
// $WINEPREFIX/drive_c/KTEMP (WINEPREFIX defaulting to ~/.wine), the folder that a Windows
// timetabler running under Wine sees as C:\KTEMP. Existing folders are matched without
// regard to letter case, as on Windows.
std::string defaultExchangeDirectory();

// The entry of dir whose name equals name without regard to letter case (the exact name
// first); empty when there is none. Returns the full path.
std::string findEntryNoCase(const std::string& dir, const std::string& name);

bool directoryExists(const std::string& path);
bool fileExists(const std::string& path);

// The message for a missing exchange directory (UTF-8).
std::string missingExchangeDirectoryMessage(const std::string& path);

}  // namespace qv::tables
