#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <vector>

#include "apps/win32/services.h"
#include "apps/win32/text.h"

namespace qv::win32 {

std::optional<std::string> DialogPrompter::openFile(HWND owner, const FileRequest& request) {
    const std::wstring title = widen(request.title);
    const std::wstring startDir = widen(request.startDir);
    const std::wstring defExt = widen(request.defaultSuffix);
    // "Name\0pattern\0\0"
    std::wstring filter = widen(request.filterName);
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
    ofn.nMaxFile = DWORD(file.size());
    ofn.lpstrInitialDir = startDir.empty() ? nullptr : startDir.c_str();
    ofn.lpstrTitle = title.c_str();
    ofn.lpstrDefExt = defExt.empty() ? nullptr : defExt.c_str();
    // A typed name that does not exist is accepted: the run then reports the missing file.
    ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&ofn) || file[0] == L'\0') return std::nullopt;
    return narrow(file.data());
}

namespace {

using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog of the common controls 6, which the programs' manifest asks for; older
// systems have none.
TaskDialogIndirectFn taskDialog() {
    static TaskDialogIndirectFn fn = [] {
        HMODULE comctl = LoadLibraryW(L"comctl32.dll");
        return comctl ? reinterpret_cast<TaskDialogIndirectFn>(
                            reinterpret_cast<void*>(GetProcAddress(comctl, "TaskDialogIndirect")))
                      : nullptr;
    }();
    return fn;
}

}  // namespace

void DialogPrompter::message(HWND owner, const std::string& caption, const std::string& text,
                             const std::string& details) {
    const std::wstring wcaption = widen(caption);
    const std::wstring wtext = widen(text);
    if (!details.empty()) {
        const std::wstring wdetails = widen(details);
        if (TaskDialogIndirectFn fn = taskDialog()) {
            const TASKDIALOG_BUTTON ok{IDOK, L"Aceptar"};
            TASKDIALOGCONFIG config{};
            config.cbSize = sizeof config;
            config.hwndParent = owner;
            config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
            config.pszWindowTitle = wcaption.c_str();
            config.pszContent = wtext.c_str();
            config.pszExpandedInformation = wdetails.c_str();
            config.pszExpandedControlText = L"Ocultar detalles";
            config.pszCollapsedControlText = L"Mostrar detalles";
            config.cButtons = 1;
            config.pButtons = &ok;
            config.nDefaultButton = IDOK;
            if (SUCCEEDED(fn(&config, nullptr, nullptr, nullptr))) return;
        }
        // No task dialog: the details below the text.
        const std::wstring all = wtext + L"\r\n\r\n" + wdetails;
        MessageBoxW(owner, all.c_str(), wcaption.c_str(), MB_OK);
        return;
    }
    MessageBoxW(owner, wtext.c_str(), wcaption.c_str(), MB_OK);
}

bool DialogPrompter::messageOfferingPage(HWND owner, const std::string& caption, const std::string& text,
                                         const std::string& details, const std::string& pageButton) {
    constexpr int kPageButton = 100;
    const std::wstring wcaption = widen(caption);
    const std::wstring wtext = widen(text);
    const std::wstring wdetails = widen(details);
    const std::wstring wpage = widen(pageButton);
    if (TaskDialogIndirectFn fn = taskDialog()) {
        const TASKDIALOG_BUTTON buttons[] = {{kPageButton, wpage.c_str()}, {IDOK, L"Aceptar"}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = owner;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
        config.pszWindowTitle = wcaption.c_str();
        config.pszContent = wtext.c_str();
        if (!details.empty()) {
            config.pszExpandedInformation = wdetails.c_str();
            config.pszExpandedControlText = L"Ocultar detalles";
            config.pszCollapsedControlText = L"Mostrar detalles";
        }
        config.cButtons = 2;
        config.pButtons = buttons;
        // Enter accepts, as in every other message: the page opens only when asked for.
        config.nDefaultButton = IDOK;
        int pressed = 0;
        if (SUCCEEDED(fn(&config, &pressed, nullptr, nullptr))) return pressed == kPageButton;
    }
    // No task dialog: the details below the text, and the offer as a question.
    std::wstring all = wtext;
    if (!details.empty()) all += L"\r\n\r\n" + wdetails;
    all += widen("\r\n\r\n¿Abrir la página del horario en el navegador?");
    return MessageBoxW(owner, all.c_str(), wcaption.c_str(), MB_YESNO | MB_DEFBUTTON2) == IDYES;
}

void DialogPrompter::error(HWND owner, const std::string& caption, const std::string& text) {
    MessageBoxW(owner, widen(text).c_str(), widen(caption).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace qv::win32
