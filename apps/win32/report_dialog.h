// The message with a run's report: the report in a box of its own size (its longest line
// unwrapped, up to most of the screen; about twenty lines, scrolling beyond), which the user
// can make larger. A message box or a task dialog wraps a long line and grows past the screen
// with a long report.
#pragma once
#include <windows.h>

#include <string>

namespace qv::win32 {

// The button that offers the timetable's page, when there is one.
inline constexpr int kReportPageButton = 100;

// Shows `text` above `report` (UTF-8, lines ended by "\n" or "\r\n") with "Aceptar" and, when
// `pageButton` is not empty, a button of that caption before it. Returns IDOK, or
// kReportPageButton when that was pressed. Enter and Escape give IDOK.
int showReport(HWND owner, const std::string& caption, const std::string& text,
               const std::string& report, const std::string& pageButton = {});

}  // namespace qv::win32
