/*
 * Asks the user for a file and shows messages with the Windows dialogs. Text arrives as narrow
 * strings and is widened for each call, and the chosen path is narrowed on the way back. Plain
 * messages and errors use MessageBoxW; those with details or a page button go to showReport.
 */
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "apps/win32/report_dialog.h"
#include "apps/win32/services.h"
#include "apps/win32/text.h"

namespace qv::win32 {

std::optional<std::string> DialogPrompter::openFile(HWND owner, const FileRequest& request) {
    const std::wstring title = widen(request.title);
    const std::wstring startDir = widen(request.startDir);
    const std::wstring defExt = widen(request.defaultSuffix);
    // "Name\0pattern\0\0"
    std::wstring filter = widen(request.filterName);
    // The nulls are pushed one by one because they are part of the value: the dialog reads pairs
    // of strings up to an empty one.
    filter.push_back(L'\0');
    filter += widen(request.pattern);
    filter.push_back(L'\0');
    filter.push_back(L'\0');
    // Room for a long path.
    std::vector<wchar_t> file(32768, L'\0');

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    // Counted in characters, not bytes.
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = startDir.empty() ? nullptr : startDir.c_str();
    ofn.lpstrTitle = title.c_str();
    // Added to a name typed without an extension: with "xml", "horario" becomes "horario.xml".
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    // A typed name that does not exist is accepted: the run then reports the missing file.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    // Cancelling and a failure of the dialog both give no file.
    if (!GetOpenFileNameW(&ofn) || file[0] == L'\0') return std::nullopt;
    return narrow(file.data());
}

void DialogPrompter::message(HWND owner, const std::string& caption, const std::string& text,
                             const std::string& details) {
    if (!details.empty()) {
        showReport(owner, caption, text, details);
        return;
    }
    MessageBoxW(owner, widen(text).c_str(), widen(caption).c_str(), MB_OK);
}

bool DialogPrompter::messageOfferingPage(HWND owner, const std::string& caption, const std::string& text,
                                         const std::string& details, const std::string& pageButton) {
    // Enter accepts, as in every other message: the page opens only when asked for.
    return showReport(owner, caption, text, details, pageButton) == kReportPageButton;
}

void DialogPrompter::error(HWND owner, const std::string& caption, const std::string& text) {
    MessageBoxW(owner, widen(text).c_str(), widen(caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace qv::win32
