// The exchange directory, where the converters and the timetabler meet.
#pragma once
#include <string>

namespace qv::tables {

// "C:\KTEMP" as the system in use sees it: on Windows KTEMP when it is set, else C:\KTEMP;
// elsewhere KTEMP when it is set, else $WINEPREFIX/drive_c/KTEMP (WINEPREFIX defaulting to
// ~/.wine), the folder that a Windows timetabler running under Wine sees as C:\KTEMP.
std::string defaultExchangeDirectory();

// The message for a missing exchange directory (UTF-8).
std::string missingExchangeDirectoryMessage(const std::string& path);

}  // namespace qv::tables
