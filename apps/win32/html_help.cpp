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

std::wstring fullPathOf(const std::wstring& file) {
    const DWORD needed = GetFullPathNameW(file.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return file;
    std::wstring full(needed, L'\0');
    const DWORD got = GetFullPathNameW(file.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return file;
    full.resize(got);
    return full;
}

std::wstring temporaryFolder() {
    wchar_t folder[MAX_PATH + 1] = {};
    const DWORD got = GetTempPathW(MAX_PATH + 1, folder);
    return got == 0 || got > MAX_PATH ? std::wstring() : std::wstring(folder, got);
}

}  // namespace

bool onNetwork(const std::wstring& file) {
    std::wstring full = fullPathOf(file);
    for (wchar_t& c : full)
        if (c == L'/') c = L'\\';
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) return true;
    if (full.rfind(L"\\\\?\\", 0) == 0) full = full.substr(4);
    if (full.rfind(L"\\\\", 0) == 0) return full.rfind(L"\\\\.\\", 0) != 0;  // \\server\share, not a device
    if (full.size() < 3 || full[1] != L':') return false;
    return GetDriveTypeW(full.substr(0, 3).c_str()) == DRIVE_REMOTE;
}

std::wstring viewableHelpFile(const std::wstring& file, bool remote, const std::wstring& temporaryFolder) {
    if (!remote || temporaryFolder.empty()) return file;
    std::wstring folder = temporaryFolder;
    if (folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    folder += L"Ferrondo y Maltesor - ayuda";
    CreateDirectoryW(folder.c_str(), nullptr);  // there already, or made now
    const std::size_t slash = file.find_last_of(L"\\/");
    const std::wstring copy = folder + L"\\" + (slash == std::wstring::npos ? file : file.substr(slash + 1));
    // The viewer of another converter may hold a copy open: it is then shown as it is.
    if (CopyFileW(file.c_str(), copy.c_str(), FALSE) || GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES)
        return copy;
    return file;
}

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
    const std::wstring given = widen(file);
    const std::wstring path = viewableHelpFile(given, onNetwork(given), temporaryFolder());
    if (context) {
        if (htmlHelp(owner, path.c_str(), kHelpContext, DWORD_PTR(*context)))
            return HelpShown::Yes;
        // A help file without that context still shows its contents.
    }
    return htmlHelp(owner, path.c_str(), kDisplayToc, 0) ? HelpShown::Yes : HelpShown::Refused;
}

}  // namespace qv::win32
