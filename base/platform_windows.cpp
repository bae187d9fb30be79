// The platform seam on Windows. Paths are UTF-8 inside the converters and UTF-16 at the system
// (the ...W functions); a path too long for the old limit goes to the system with the long-path
// prefix (\\?\). Failures are mapped to the generic error codes that the POSIX side gives, so the
// Spanish messages are the same on both systems.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <knownfolders.h>
#include <objbase.h>   // CoTaskMemFree
#include <shellapi.h>  // CommandLineToArgvW
#include <shlobj.h>    // SHGetKnownFolderPath

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cwchar>

#include "base/cp1252.h"
#include "base/paths.h"
#include "base/platform.h"

namespace qv::base {

namespace {

std::wstring toWide(const std::string& text) {
    if (text.empty()) return {};
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

std::string fromWide(const wchar_t* text, std::size_t size) {
    if (size == 0) return {};
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(size), out.data(), n, nullptr, nullptr);
    return out;
}

std::string fromWide(const std::wstring& text) { return fromWide(text.data(), text.size()); }

// Text of the user's code page for the converters' 8-bit world, through UTF-8.
std::string wideToCp1252(const std::wstring& text) { return utf8ToCp1252(fromWide(text)); }

// Below this length every call takes the path as it is (CreateDirectoryW has the lowest limit,
// MAX_PATH less room for a 8.3 name); above it the full path goes with the \\?\ prefix, which
// turns the limit off but also the system's tidying of the path, so the path is made full and
// tidy first.
constexpr std::size_t kShortPathLimit = 248;

// The path made full and tidy by the system ('/' read as '\\'); empty when it cannot.
std::wstring fullPathOf(std::wstring wide) {
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return {};
    std::wstring full(needed, L'\0');
    const DWORD got = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (got == 0 || got >= needed) return {};
    full.resize(got);
    return full;
}

std::wstring systemPath(const std::string& path) {
    const std::wstring wide = toWide(path);
    if (wide.size() < kShortPathLimit || wide.rfind(L"\\\\?\\", 0) == 0) return wide;
    const std::wstring full = fullPathOf(wide);
    if (full.empty()) return wide;
    if (full.rfind(L"\\\\?\\", 0) == 0) return full;
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);  // \\server\share
    return L"\\\\?\\" + full;
}

// A path that the system gave back, without the prefix for long paths where it is not needed.
std::string userPath(std::wstring path) {
    if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) path = L"\\\\" + path.substr(8);
    else if (path.rfind(L"\\\\?\\", 0) == 0) path = path.substr(4);
    return fromWide(path);
}

std::errc mapError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_UNIT:
        case ERROR_NO_MORE_FILES: return std::errc::no_such_file_or_directory;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_CANNOT_MAKE:
        case ERROR_FAIL_I24:
        case ERROR_PRIVILEGE_NOT_HELD: return std::errc::permission_denied;
        case ERROR_WRITE_PROTECT: return std::errc::read_only_file_system;
        // Another program has the file open without sharing it, or holds a lock on it.
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_SHARING_BUFFER_EXCEEDED: return std::errc::resource_unavailable_try_again;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return std::errc::file_exists;
        case ERROR_DIR_NOT_EMPTY: return std::errc::directory_not_empty;
        case ERROR_DIRECTORY: return std::errc::not_a_directory;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return std::errc::no_space_on_device;
        case ERROR_FILENAME_EXCED_RANGE: return std::errc::filename_too_long;
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_INVALID_PARAMETER:
        case ERROR_NEGATIVE_SEEK: return std::errc::invalid_argument;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return std::errc::not_enough_memory;
        case ERROR_TOO_MANY_OPEN_FILES: return std::errc::too_many_files_open;
        case ERROR_NOT_SAME_DEVICE: return std::errc::cross_device_link;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION:
        case ERROR_CALL_NOT_IMPLEMENTED: return std::errc::operation_not_supported;
        case ERROR_INVALID_HANDLE: return std::errc::bad_file_descriptor;
        case ERROR_BUSY:
        case ERROR_PATH_BUSY:
        case ERROR_BUSY_DRIVE: return std::errc::device_or_resource_busy;
        case ERROR_CANT_RESOLVE_FILENAME: return std::errc::too_many_symbolic_link_levels;
        case ERROR_FILE_TOO_LARGE: return std::errc::file_too_large;
        default: return std::errc::io_error;
    }
}

std::error_code errorOf(DWORD code) { return std::make_error_code(mapError(code)); }
std::error_code lastError() { return errorOf(::GetLastError()); }

HANDLE handleOf(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

// One of the system's own folders; empty when it has none.
std::wstring knownFolder(const KNOWNFOLDERID& id) {
    PWSTR found = nullptr;
    std::wstring folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &found)) && found) folder = found;
    ::CoTaskMemFree(found);
    return folder;
}

// How long a rename waits for a file held open elsewhere to be let go: long enough for a virus
// scanner's look at a file just written, short enough that a file left open in another program
// is said at once.
constexpr ULONGLONG kHeldOpenPatienceMs = 2000;

// Whether another handle keeps the existing file at `path` from being replaced: it cannot be
// opened for deletion with every kind of sharing allowed.
bool heldOpen(const std::string& path) {
    const HANDLE h = ::CreateFileW(systemPath(path).c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                   FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

// One call of ReadFile or WriteFile takes at most this many bytes.
constexpr std::size_t kMaxTransfer = 1u << 30;

OVERLAPPED at(std::uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

// Locks are taken on one byte far beyond any table's data: they keep other lockers out, as
// flock does on POSIX, and never stop anyone's reading or writing of the data itself.
constexpr std::uint64_t kLockOffset = std::uint64_t{1} << 62;

class WindowsPlatform final : public Platform {
public:
    std::error_code open(const std::string& path, OpenMode mode, Handle& handle) override {
        DWORD access = GENERIC_READ;
        DWORD disposition = OPEN_EXISTING;
        switch (mode) {
            case OpenMode::Read: break;
            case OpenMode::ReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
            case OpenMode::CreateNew: access = GENERIC_WRITE; disposition = CREATE_NEW; break;
            case OpenMode::Replace: access = GENERIC_WRITE; disposition = CREATE_ALWAYS; break;
        }
        // Shared for everything, renaming included, as files are on POSIX: who may use a table
        // is decided by the locks.
        const HANDLE h = ::CreateFileW(systemPath(path).c_str(), access,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            // A folder cannot be opened as a file; say so, as POSIX does.
            if (code == ERROR_ACCESS_DENIED && status(path).type == EntryType::Directory)
                return std::make_error_code(std::errc::is_a_directory);
            return errorOf(code);
        }
        handle = reinterpret_cast<Handle>(h);
        return {};
    }

    std::error_code read(Handle handle, void* data, std::size_t size, std::size_t& done) override {
        done = 0;
        char* p = static_cast<char*>(data);
        while (done < size) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
            if (!::ReadFile(handleOf(handle), p + done, want, &got, nullptr)) {
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                return lastError();
            }
            if (got == 0) break;
            done += got;
        }
        return {};
    }

    std::error_code readAt(Handle handle, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t& done) override {
        done = 0;
        char* p = static_cast<char*>(data);
        while (done < size) {
            DWORD got = 0;
            const DWORD want = static_cast<DWORD>(std::min(size - done, kMaxTransfer));
            OVERLAPPED where = at(offset + done);
            if (!::ReadFile(handleOf(handle), p + done, want, &got, &where)) {
                if (::GetLastError() == ERROR_HANDLE_EOF) break;
                return lastError();
            }
            if (got == 0) break;
            done += got;
        }
        return {};
    }

    std::error_code write(Handle handle, const void* data, std::size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            DWORD put = 0;
            const DWORD want = static_cast<DWORD>(std::min(size, kMaxTransfer));
            if (!::WriteFile(handleOf(handle), p, want, &put, nullptr)) return lastError();
            if (put == 0) return std::make_error_code(std::errc::io_error);
            p += put;
            size -= put;
        }
        return {};
    }

    std::error_code writeAt(Handle handle, const void* data, std::size_t size, std::uint64_t offset) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            DWORD put = 0;
            const DWORD want = static_cast<DWORD>(std::min(size, kMaxTransfer));
            OVERLAPPED where = at(offset);
            if (!::WriteFile(handleOf(handle), p, want, &put, &where)) return lastError();
            if (put == 0) return std::make_error_code(std::errc::io_error);
            p += put;
            size -= put;
            offset += put;
        }
        return {};
    }

    std::error_code fileSize(Handle handle, std::uint64_t& size) override {
        LARGE_INTEGER value{};
        if (!::GetFileSizeEx(handleOf(handle), &value)) return lastError();
        size = static_cast<std::uint64_t>(value.QuadPart);
        return {};
    }

    std::error_code flush(Handle handle) override {
        if (::FlushFileBuffers(handleOf(handle))) return {};
        // A file open only for reading has nothing of ours to flush.
        if (::GetLastError() == ERROR_ACCESS_DENIED) return {};
        return lastError();
    }

    std::error_code close(Handle handle) override {
        // The lock goes with the handle, but not always at once: released first, so that the
        // next one to ask finds the table free.
        OVERLAPPED where = at(kLockOffset);
        ::UnlockFileEx(handleOf(handle), 0, 1, 0, &where);
        return ::CloseHandle(handleOf(handle)) ? std::error_code() : lastError();
    }

    std::error_code lock(Handle handle, LockKind kind) override {
        DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
        if (kind == LockKind::Exclusive) flags |= LOCKFILE_EXCLUSIVE_LOCK;
        OVERLAPPED where = at(kLockOffset);
        if (::LockFileEx(handleOf(handle), flags, 0, 1, 0, &where)) return {};
        const DWORD code = ::GetLastError();
        if (code == ERROR_LOCK_VIOLATION || code == ERROR_SHARING_VIOLATION || code == ERROR_IO_PENDING)
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        if (code == ERROR_NOT_SUPPORTED || code == ERROR_INVALID_FUNCTION || code == ERROR_CALL_NOT_IMPLEMENTED)
            return std::make_error_code(std::errc::operation_not_supported);
        return errorOf(code);
    }

    // A new file on Windows takes its access rights from its folder, which is what the file it
    // replaces had too: nothing to copy.
    std::error_code copyPermissions(const std::string&, Handle) override { return {}; }

    std::error_code openTemporary(Handle& handle) override {
        const DWORD needed = ::GetTempPathW(0, nullptr);
        if (needed == 0) return lastError();
        std::wstring folder(needed, L'\0');
        const DWORD got = ::GetTempPathW(needed, folder.data());
        if (got == 0 || got >= needed) return lastError();
        folder.resize(got);
        // The system removes the file when its last handle closes, a killed program's too.
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::wstring name = folder + L"qv-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                                      std::to_wstring(counter++) + L"-" + std::to_wstring(::GetTickCount()) + L".tmp";
            const HANDLE h = ::CreateFileW(systemPath(fromWide(name)).c_str(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                           FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
            if (h != INVALID_HANDLE_VALUE) {
                handle = reinterpret_cast<Handle>(h);
                return {};
            }
            if (const DWORD code = ::GetLastError(); code != ERROR_FILE_EXISTS && code != ERROR_ALREADY_EXISTS)
                return errorOf(code);
        }
        return std::make_error_code(std::errc::file_exists);
    }

    EntryStatus status(const std::string& path) override {
        EntryStatus out;
        if (path.empty()) return out;
        WIN32_FILE_ATTRIBUTE_DATA data{};
        if (!::GetFileAttributesExW(systemPath(path).c_str(), GetFileExInfoStandard, &data)) return out;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return followedStatus(path);
        out.type = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryType::Directory
                   : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)  ? EntryType::Other
                                                                      : EntryType::File;
        out.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        out.written = nanosecondsSince1970(data.ftLastWriteTime);
        return out;
    }

    std::string linkTarget(const std::string& path) override {
        const DWORD attributes = ::GetFileAttributesW(systemPath(path).c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return path;
        const HANDLE h = ::CreateFileW(systemPath(path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return path;
        std::wstring target(MAX_PATH, L'\0');
        DWORD got = ::GetFinalPathNameByHandleW(h, target.data(), static_cast<DWORD>(target.size()), 0);
        if (got >= target.size()) {
            target.assign(got + 1, L'\0');
            got = ::GetFinalPathNameByHandleW(h, target.data(), static_cast<DWORD>(target.size()), 0);
        }
        ::CloseHandle(h);
        if (got == 0 || got >= target.size()) return path;
        target.resize(got);
        return userPath(target);
    }

    std::error_code listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        std::wstring pattern = systemPath(path);
        if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
        pattern += L'*';
        WIN32_FIND_DATAW entry{};
        const HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                               nullptr, 0);
        if (find == INVALID_HANDLE_VALUE) {
            const DWORD code = ::GetLastError();
            // An existing folder with no entries at all (a drive's root can be one).
            if (code == ERROR_FILE_NOT_FOUND) return {};
            if (code == ERROR_PATH_NOT_FOUND && status(path).type == EntryType::File)
                return std::make_error_code(std::errc::not_a_directory);
            return errorOf(code);
        }
        do {
            const std::string name = fromWide(entry.cFileName, std::wcslen(entry.cFileName));
            if (name != "." && name != "..") names.push_back(name);
        } while (::FindNextFileW(find, &entry));
        const DWORD code = ::GetLastError();
        ::FindClose(find);
        return code == ERROR_NO_MORE_FILES ? std::error_code() : errorOf(code);
    }

    std::error_code rename(const std::string& from, const std::string& to) override {
        // Windows replaces no read-only file; Wine does. Checked here, so that a result the user
        // made read-only to keep it is kept wherever the program runs.
        const DWORD attributes = ::GetFileAttributesW(systemPath(to).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
            !(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return errorOf(ERROR_ACCESS_DENIED);
        // In one step and on the disk before it returns.
        // A file just written is often opened for a moment by a virus scanner or an indexer:
        // a refusal because of a file held open is tried again for a while before it stands.
        const ULONGLONG deadline = ::GetTickCount64() + kHeldOpenPatienceMs;
        for (;;) {
            if (::MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
                return {};
            DWORD code = ::GetLastError();
            // Replacing a file that another program holds open (a result open in the school's
            // program or a spreadsheet) is refused as "access denied": said as what it is,
            // which the user can mend by closing it there.
            if (code == ERROR_ACCESS_DENIED && heldOpen(to)) code = ERROR_SHARING_VIOLATION;
            if (code != ERROR_SHARING_VIOLATION || ::GetTickCount64() >= deadline) return errorOf(code);
            ::Sleep(50);
        }
    }

    std::error_code removeFile(const std::string& path) override {
        return ::DeleteFileW(systemPath(path).c_str()) ? std::error_code() : lastError();
    }

    std::error_code makeDirectory(const std::string& path) override {
        return ::CreateDirectoryW(systemPath(path).c_str(), nullptr) ? std::error_code() : lastError();
    }

    std::error_code removeDirectory(const std::string& path) override {
        return ::RemoveDirectoryW(systemPath(path).c_str()) ? std::error_code() : lastError();
    }

    // Windows keeps a folder's entries in its journal and MOVEFILE_WRITE_THROUGH has waited for
    // the rename; a folder cannot be flushed like a file there. Only its presence is checked.
    std::error_code flushDirectory(const std::string& path) override {
        switch (status(path).type) {
            case EntryType::Directory: return {};
            case EntryType::None: return std::make_error_code(std::errc::no_such_file_or_directory);
            default: return std::make_error_code(std::errc::not_a_directory);
        }
    }

    std::optional<std::string> environment(const std::string& name) override {
        const std::wstring wideName = toWide(name);
        ::SetLastError(ERROR_SUCCESS);
        DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
        if (needed == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        std::wstring value(needed, L'\0');
        const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
        if (got == 0 || got >= needed) return std::nullopt;
        value.resize(got);
        return fromWide(value);
    }

    std::string defaultExchangeDirectory() override {
        if (auto ktemp = environment("KTEMP"); ktemp && !ktemp->empty()) return *ktemp;
        return "C:\\KTEMP";
    }

    std::string currentDirectory() override {
        const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
        if (size == 0) return {};
        std::wstring here(size, L'\0');
        const DWORD got = ::GetCurrentDirectoryW(size, here.data());
        if (got == 0 || got >= size) return {};
        here.resize(got);
        return fromWide(here);
    }

    std::string virtualStore(const std::string& path) override {
        std::wstring tidy = fullPathOf(toWide(path));
        if (tidy.rfind(L"\\\\?\\", 0) == 0) tidy = tidy.substr(4);
        // Only a folder on a drive, "X:\...", has a copy: the copy repeats the path after the drive.
        if (tidy.size() < 3 || tidy[1] != L':' || tidy[2] != L'\\') return {};
        bool redirected = false;
        for (const KNOWNFOLDERID* protectedFolder :
             {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_Windows, &FOLDERID_ProgramData}) {
            const std::wstring root = knownFolder(*protectedFolder);
            if (!root.empty() && tidy.size() > root.size() && tidy[root.size()] == L'\\' &&
                ::CompareStringOrdinal(tidy.c_str(), static_cast<int>(root.size()), root.c_str(),
                                       static_cast<int>(root.size()), TRUE) == CSTR_EQUAL) {
                redirected = true;
                break;
            }
        }
        const std::wstring local = knownFolder(FOLDERID_LocalAppData);
        if (!redirected || local.empty()) return {};
        return fromWide(local + L"\\VirtualStore" + tidy.substr(2));
    }

    std::string programDirectory() override {
        std::wstring self(MAX_PATH, L'\0');
        for (;;) {
            const DWORD got = ::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
            if (got == 0) return ".";
            if (got < self.size()) {
                self.resize(got);
                break;
            }
            self.resize(self.size() * 2);  // cut short: try again with more room
        }
        return directoryOf(userPath(self));
    }

    std::tm localTime(std::time_t when) override {
        std::tm local{};
        ::localtime_s(&local, &when);
        return local;
    }

    // The user's settings, or a named locale's ("es-ES"), as the regional settings of Windows
    // give them: decimal separator, short date, long time.
    std::optional<RegionalSettings> regionalSettings(const std::string& locale) override {
        std::wstring name;
        if (!locale.empty()) {
            name = toWide(locale);
            if (!::IsValidLocaleName(name.c_str())) return std::nullopt;
        } else {
            wchar_t user[LOCALE_NAME_MAX_LENGTH];
            const int n = ::GetUserDefaultLocaleName(user, LOCALE_NAME_MAX_LENGTH);
            // The user's settings may differ from the defaults of the locale they are based on.
            if (n <= 1) return RegionalSettings{};
            name.assign(user, static_cast<std::size_t>(n - 1));
        }
        const wchar_t* localeName = locale.empty() ? LOCALE_NAME_USER_DEFAULT : name.c_str();
        RegionalSettings settings;
        const std::wstring decimal = localeInfo(localeName, LOCALE_SDECIMAL);
        // A separator of more than one character, or one outside Windows-1252, cannot stand in
        // the converters' 8-bit text.
        const std::string separator = wideToCp1252(decimal);
        settings.decimalSeparator = separator.size() == 1 && separator != "?" ? separator[0] : '.';
        settings.dateFormat = fromWide(localeInfo(localeName, LOCALE_SSHORTDATE));
        settings.timeFormat = fromWide(localeInfo(localeName, LOCALE_STIMEFORMAT));
        settings.timeLocale = fromWide(name);
        return settings;
    }

    std::string formatTimestamp(std::time_t when, const RegionalSettings& settings) override {
        const std::tm local = localTime(when);
        SYSTEMTIME st{};
        st.wYear = static_cast<WORD>(local.tm_year + 1900);
        st.wMonth = static_cast<WORD>(local.tm_mon + 1);
        st.wDay = static_cast<WORD>(local.tm_mday);
        st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
        st.wHour = static_cast<WORD>(local.tm_hour);
        st.wMinute = static_cast<WORD>(local.tm_min);
        st.wSecond = static_cast<WORD>(local.tm_sec);
        // Without a locale of their own, the pictures print in the neutral one.
        const std::wstring name = toWide(settings.timeLocale);
        const wchar_t* localeName = settings.timeLocale.empty() ? LOCALE_NAME_INVARIANT : name.c_str();
        const std::wstring datePicture = toWide(settings.dateFormat.empty() ? "dd/MM/yyyy" : settings.dateFormat);
        const std::wstring timePicture = toWide(settings.timeFormat.empty() ? "HH:mm:ss" : settings.timeFormat);
        wchar_t date[256];
        wchar_t time[256];
        const int dateLength = ::GetDateFormatEx(localeName, 0, &st, datePicture.c_str(), date, 256, nullptr);
        const int timeLength = ::GetTimeFormatEx(localeName, 0, &st, timePicture.c_str(), time, 256);
        std::wstring text;
        if (dateLength > 0) text.append(date, static_cast<std::size_t>(dateLength - 1));
        text += L' ';
        if (timeLength > 0) text.append(time, static_cast<std::size_t>(timeLength - 1));
        return wideToCp1252(text);
    }

private:
    // A file time (100-nanosecond steps since 1601) as the seam gives times.
    static std::int64_t nanosecondsSince1970(const FILETIME& time) {
        const auto steps = static_cast<std::int64_t>((static_cast<std::uint64_t>(time.dwHighDateTime) << 32) |
                                                     time.dwLowDateTime);
        if (steps == 0) return 0;
        constexpr std::int64_t kStepsFrom1601To1970 = 116444736000000000;
        return (steps - kStepsFrom1601To1970) * 100;
    }

    // The status of what a link leads to; none when it leads nowhere.
    EntryStatus followedStatus(const std::string& path) {
        EntryStatus out;
        const HANDLE h = ::CreateFileW(systemPath(path).c_str(), 0,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return out;
        BY_HANDLE_FILE_INFORMATION info{};
        if (::GetFileInformationByHandle(h, &info)) {
            out.type = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? EntryType::Directory : EntryType::File;
            out.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
            out.written = nanosecondsSince1970(info.ftLastWriteTime);
        }
        ::CloseHandle(h);
        return out;
    }

    static std::wstring localeInfo(const wchar_t* locale, LCTYPE what) {
        wchar_t buffer[128];
        const int n = ::GetLocaleInfoEx(locale, what, buffer, 128);
        return n > 0 ? std::wstring(buffer, static_cast<std::size_t>(n - 1)) : std::wstring();
    }
};

}  // namespace

bool isPathSeparator(char c) { return c == '/' || c == '\\'; }

std::vector<std::string> programArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(fromWide(wide[i], std::wcslen(wide[i])));
    ::LocalFree(wide);
    return arguments;
}

namespace {
UINT consoleCodePageBefore = 0;
}  // namespace

void useUtf8Console() {
    if (consoleCodePageBefore != 0) return;
    consoleCodePageBefore = ::GetConsoleOutputCP();
    if (consoleCodePageBefore == 0 || !::SetConsoleOutputCP(CP_UTF8)) {
        consoleCodePageBefore = 0;  // no console: output goes to a file or a pipe as it is
        return;
    }
    std::atexit([] { ::SetConsoleOutputCP(consoleCodePageBefore); });
}

const char* defaultExchangeDirectoryHint() { return "la variable KTEMP, o C:\\KTEMP"; }

Platform& systemPlatform() {
    static WindowsPlatform instance;
    return instance;
}

}  // namespace qv::base
