#include <windows.h>

#include "apps/win32/services.h"
#include "apps/win32/text.h"

namespace qv::win32 {

namespace {

// From the HTML Help API; the header and its import library are not needed when the
// viewer is loaded at run time.
constexpr UINT kDisplayToc = 0x0001;   // HH_DISPLAY_TOC
constexpr UINT kHelpContext = 0x000F;  // HH_HELP_CONTEXT
constexpr UINT kCloseAll = 0x0012;     // HH_CLOSE_ALL
using HtmlHelpFn = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);

}  // namespace

HtmlHelpViewer::~HtmlHelpViewer() {
    if (htmlHelp_) reinterpret_cast<HtmlHelpFn>(htmlHelp_)(nullptr, nullptr, kCloseAll, 0);
    if (library_) FreeLibrary(library_);
}

HelpShown HtmlHelpViewer::open(HWND owner, const std::string& file, std::optional<int> context) {
    if (!tried_) {
        tried_ = true;
        library_ = LoadLibraryW(L"hhctrl.ocx");
        if (library_)
            htmlHelp_ = reinterpret_cast<void*>(GetProcAddress(library_, "HtmlHelpW"));
    }
    if (!htmlHelp_) return HelpShown::NoViewer;
    const auto htmlHelp = reinterpret_cast<HtmlHelpFn>(htmlHelp_);
    const std::wstring path = widen(file);
    if (context) {
        if (htmlHelp(owner, path.c_str(), kHelpContext, DWORD_PTR(*context)))
            return HelpShown::Yes;
        // A help file without that context still shows its contents.
    }
    return htmlHelp(owner, path.c_str(), kDisplayToc, 0) ? HelpShown::Yes : HelpShown::Refused;
}

}  // namespace qv::win32
