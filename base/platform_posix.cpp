// The platform seam on POSIX systems (Linux here).
#include "base/platform.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <dirent.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/cp1252.h"
#include "base/paths.h"

namespace qv::base {

namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

int fdOf(Handle handle) { return static_cast<int>(handle); }

// The existing entry matched without regard to case, or the name as given when none is.
std::string childNoCase(const std::string& dir, const std::string& name) {
    std::string found = findEntryNoCase(dir, name);
    return found.empty() ? joinPath(dir, name) : found;
}

// A locale_t that frees itself.
class LocaleHandle {
public:
    LocaleHandle(int mask, const std::string& name) : loc_(newlocale(mask, name.c_str(), locale_t(0))) {}
    ~LocaleHandle() {
        if (loc_ != locale_t(0)) freelocale(loc_);
    }
    LocaleHandle(const LocaleHandle&) = delete;
    LocaleHandle& operator=(const LocaleHandle&) = delete;
    bool valid() const { return loc_ != locale_t(0); }
    locale_t get() const { return loc_; }

private:
    locale_t loc_;
};

// An item of a locale's data. Read with nl_langinfo in the locale made current for the call,
// not with nl_langinfo_l: in a statically linked program (the command-line ones) glibc's
// nl_langinfo_l gives the C locale's data whatever locale it is handed, so a Spanish user's
// comma and day/month order were lost there and nowhere else.
std::string langinfo(nl_item item, locale_t loc) {
    const locale_t before = uselocale(loc);
    const char* value = nl_langinfo(item);
    std::string text = value ? value : "";
    uselocale(before);
    return text;
}

bool isUtf8Codeset(const std::string& codeset) {
    std::string s;
    for (const char c : codeset)
        if (c != '-' && c != '_') s += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s == "utf8";
}

class PosixPlatform final : public Platform {
public:
    PosixPlatform() {
        // Past a file-size limit (ulimit -f) the system kills the process with SIGXFSZ, before
        // any message and with its temporary files left behind. Ignored, the write fails with
        // EFBIG instead, which a run reports and cleans up after like any full disk.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    std::error_code open(const std::string& path, OpenMode mode, Handle& handle) override {
        int flags = O_CLOEXEC;
        switch (mode) {
            case OpenMode::Read: flags |= O_RDONLY; break;
            case OpenMode::ReadWrite: flags |= O_RDWR; break;
            case OpenMode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
            case OpenMode::Replace: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
        }
        const int fd = ::open(path.c_str(), flags, 0666);
        if (fd < 0) return lastError();
        // A folder opens for reading here but is no file to read.
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(fd);
            return std::make_error_code(std::errc::is_a_directory);
        }
        handle = fd;
        return {};
    }

    std::error_code read(Handle handle, void* data, std::size_t size, std::size_t& done) override {
        done = 0;
        char* p = static_cast<char*>(data);
        while (done < size) {
            const ssize_t n = ::read(fdOf(handle), p + done, size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return {};
    }

    std::error_code readAt(Handle handle, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t& done) override {
        done = 0;
        char* p = static_cast<char*>(data);
        while (done < size) {
            const ssize_t n = ::pread(fdOf(handle), p + done, size - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            if (n == 0) break;
            done += static_cast<std::size_t>(n);
        }
        return {};
    }

    std::error_code write(Handle handle, const void* data, std::size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::write(fdOf(handle), p, size);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            p += n;
            size -= static_cast<std::size_t>(n);
        }
        return {};
    }

    std::error_code writeAt(Handle handle, const void* data, std::size_t size, std::uint64_t offset) override {
        const char* p = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t n = ::pwrite(fdOf(handle), p, size, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return lastError();
            p += n;
            size -= static_cast<std::size_t>(n);
            offset += static_cast<std::uint64_t>(n);
        }
        return {};
    }

    std::error_code fileSize(Handle handle, std::uint64_t& size) override {
        struct stat info {};
        if (::fstat(fdOf(handle), &info) != 0) return lastError();
        size = static_cast<std::uint64_t>(info.st_size);
        return {};
    }

    std::error_code flush(Handle handle) override {
        return ::fsync(fdOf(handle)) == 0 ? std::error_code() : lastError();
    }

    std::error_code close(Handle handle) override {
        return ::close(fdOf(handle)) == 0 ? std::error_code() : lastError();
    }

    std::error_code lock(Handle handle, LockKind kind) override {
        const int how = (kind == LockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
        while (::flock(fdOf(handle), how) != 0) {
            if (errno == EINTR) continue;
            if (errno == EWOULDBLOCK) return std::make_error_code(std::errc::resource_unavailable_try_again);
            if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
                return std::make_error_code(std::errc::operation_not_supported);
            return lastError();
        }
        return {};
    }

    std::error_code copyPermissions(const std::string& path, Handle handle) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return lastError();
        return ::fchmod(fdOf(handle), info.st_mode & 07777) == 0 ? std::error_code() : lastError();
    }

    std::error_code openTemporary(Handle& handle) override {
        std::string folder = "/tmp";
        if (const char* chosen = std::getenv("TMPDIR"); chosen && *chosen) folder = chosen;
#ifdef O_TMPFILE
        // A file that never has a name: nothing to remove even if the program dies at once.
        if (const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600); fd >= 0) {
            handle = fd;
            return {};
        }
#endif
        // File systems without such files: a name, removed at once; the open file stays.
        std::string name = joinPath(folder, "qv-XXXXXX");
        const int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return lastError();
        ::unlink(name.c_str());
        handle = fd;
        return {};
    }

    EntryStatus status(const std::string& path) override {
        struct stat info {};
        EntryStatus out;
        if (::stat(path.c_str(), &info) != 0) return out;
        out.type = S_ISREG(info.st_mode)   ? EntryType::File
                   : S_ISDIR(info.st_mode) ? EntryType::Directory
                                           : EntryType::Other;
        out.size = static_cast<std::uint64_t>(info.st_size);
        out.written = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        return out;
    }

    std::string linkTarget(const std::string& path) override {
        namespace fs = std::filesystem;
        // Link by link, so that a link to a file not made yet still leads to where the file
        // belongs (resolving the whole path would stop at the link itself). A loop of links
        // leads nowhere: the path itself is the answer then.
        fs::path at = path;
        for (int hops = 0; hops < 40; ++hops) {
            std::error_code error;
            if (!fs::is_symlink(at, error)) return at.string();
            const fs::path next = fs::read_symlink(at, error);
            if (error) return path;
            at = next.is_absolute() ? next : at.parent_path() / next;
        }
        return path;
    }

    std::error_code listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        DIR* d = ::opendir(path.c_str());
        if (!d) return lastError();
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
        return {};
    }

    std::error_code rename(const std::string& from, const std::string& to) override {
        // Windows replaces no read-only file, whoever asks: a result or a table that the user
        // made read-only to keep it is kept here too, not replaced on one system and kept on
        // the other. A file without any write permission is what read-only is here.
        struct stat target {};
        if (::stat(to.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
            (target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return std::make_error_code(std::errc::permission_denied);
        return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
    }

    std::error_code removeFile(const std::string& path) override {
        return ::unlink(path.c_str()) == 0 ? std::error_code() : lastError();
    }

    std::error_code makeDirectory(const std::string& path) override {
        return ::mkdir(path.c_str(), 0777) == 0 ? std::error_code() : lastError();
    }

    std::error_code removeDirectory(const std::string& path) override {
        return ::rmdir(path.c_str()) == 0 ? std::error_code() : lastError();
    }

    std::error_code flushDirectory(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return lastError();
        std::error_code error;
        // Some file systems cannot flush a folder (EINVAL); they have nothing to flush then.
        if (::fsync(fd) != 0 && errno != EINVAL) error = lastError();
        ::close(fd);
        return error;
    }

    std::optional<std::string> environment(const std::string& name) override {
        const char* value = std::getenv(name.c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    }

    // The directory named by KTEMP when it is set, else $WINEPREFIX/drive_c/KTEMP (WINEPREFIX
    // defaulting to ~/.wine): the folder that a Windows timetabler running under Wine sees as
    // C:\KTEMP. Existing folders are matched without regard to letter case, as on Windows.
    std::string defaultExchangeDirectory() override {
        if (auto ktemp = environment("KTEMP"); ktemp && !ktemp->empty()) return *ktemp;
        std::string prefix;
        if (auto wine = environment("WINEPREFIX"); wine && !wine->empty())
            prefix = *wine;
        else
            prefix = joinPath(homeDirectory(), ".wine");
        return childNoCase(childNoCase(prefix, "drive_c"), "KTEMP");
    }

    std::string currentDirectory() override {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        return error ? std::string() : here.string();
    }

    std::string programDirectory() override {
        std::error_code error;
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::string(".") : self.parent_path().string();
    }

    std::tm localTime(std::time_t when) override {
        std::tm local{};
        ::localtime_r(&when, &local);
        return local;
    }

    // Named: that locale. Unnamed: the locales that the environment names, each category from
    // the variable that governs it (LC_ALL, then LC_NUMERIC or LC_TIME, then LANG), as
    // setlocale(LC_ALL, "") would choose them, but looked up explicitly, never through the
    // process's global locale, which a GUI toolkit may have set. A name the system does not
    // know leaves the neutral settings in place.
    std::optional<RegionalSettings> regionalSettings(const std::string& locale) override {
        if (!locale.empty()) return namedSettings(locale);
        RegionalSettings settings;
        if (auto numeric = namedSettings(environmentLocaleName("LC_NUMERIC")))
            settings.decimalSeparator = numeric->decimalSeparator;
        if (auto time = namedSettings(environmentLocaleName("LC_TIME"))) {
            settings.dateFormat = time->dateFormat;
            settings.timeFormat = time->timeFormat;
            settings.timeLocale = time->timeLocale;
        }
        return settings;
    }

    std::string formatTimestamp(std::time_t when, const RegionalSettings& settings) override {
        const std::tm local = localTime(when);
        LocaleHandle named(LC_ALL_MASK, settings.timeLocale.empty() ? "C" : settings.timeLocale);
        LocaleHandle plainC(LC_ALL_MASK, "C");
        const locale_t loc = named.valid() ? named.get() : plainC.get();
        const std::string format = (settings.dateFormat.empty() ? "%d/%m/%Y" : settings.dateFormat) + " " +
                                   (settings.timeFormat.empty() ? "%H:%M:%S" : settings.timeFormat);
        char buf[512];
        const std::size_t len = strftime_l(buf, sizeof buf, format.c_str(), &local, loc);
        std::string text(buf, len);
        // Names of days and months come in the locale's own encoding; the converters speak 8-bit.
        if (isUtf8Codeset(langinfo(CODESET, loc))) text = utf8ToCp1252(text);
        return text;
    }

private:
    std::optional<RegionalSettings> namedSettings(const std::string& name) {
        LocaleHandle loc(LC_ALL_MASK, name);
        if (!loc.valid()) return std::nullopt;
        // The C locale is no region's: a machine where no language was set (a server, a
        // container, a task run by the system). Its dates are American (12/15/26), which a
        // Spanish school system would read day for month; the neutral settings stand instead.
        if (isPlainC(name)) return RegionalSettings{};
        RegionalSettings r;
        const std::string radix = langinfo(RADIXCHAR, loc.get());
        // A multi-byte separator (none exists in practice) cannot stand in an 8-bit text.
        r.decimalSeparator = radix.size() == 1 ? radix[0] : '.';
        const std::string d = langinfo(D_FMT, loc.get());
        const std::string t = langinfo(T_FMT, loc.get());
        r.dateFormat = d.empty() ? "%d/%m/%Y" : d;
        r.timeFormat = t.empty() ? "%H:%M:%S" : t;
        r.timeLocale = name;
        return r;
    }

    static bool isPlainC(const std::string& name) {
        const std::string language = name.substr(0, name.find('.'));
        return language == "C" || language == "POSIX";
    }

    std::string environmentLocaleName(const char* categoryVariable) {
        for (const char* var : {"LC_ALL", categoryVariable, "LANG"}) {
            if (auto value = environment(var); value && !value->empty()) return *value;
        }
        return "C";
    }

    std::string homeDirectory() {
        if (auto home = environment("HOME"); home && !home->empty()) return *home;
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
        return ".";
    }
};

}  // namespace

bool isPathSeparator(char c) { return c == '/'; }

std::vector<std::string> programArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void useUtf8Console() {}

const char* defaultExchangeDirectoryHint() {
    return "la variable KTEMP, o\n"
           "          $WINEPREFIX/drive_c/KTEMP, el C:\\KTEMP que ve Quorvel bajo Wine";
}

Platform& systemPlatform() {
    static PosixPlatform instance;
    return instance;
}

}  // namespace qv::base
