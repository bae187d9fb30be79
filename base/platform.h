// Everything the converters ask of the operating system: files, locks, folders, the
// environment. One implementation per system (platform_posix.cpp here); the rest of the code
// reaches the system only through `platform()`.
//
// Paths are UTF-8. Failures come back as std::error_code values of the generic category
// (std::errc), whatever the system, so callers and messages need to know only one set; the
// Spanish text of one is `systemMessage` (base/system_error.h).
//
// Tests put an implementation of their own in place with `ScopedPlatform`, usually one derived
// from `ForwardingPlatform` that fails or records a chosen call and passes the rest on to the
// real one: faults are injected without touching the code under test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace qv::base {

// An open file as the system knows it: a descriptor or a handle, held in an integer wide enough
// for either. Owned by `File` (base/file.h) everywhere but in the implementations.
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;

enum class OpenMode {
    Read,       // an existing file, for reading
    ReadWrite,  // an existing file, for reading and writing
    CreateNew,  // a new file for writing; fails with file_exists when there is one already
    Replace,    // a file for writing, created or emptied
};

enum class LockKind { Shared, Exclusive };

enum class EntryType { None, File, Directory, Other };

struct EntryStatus {
    EntryType type = EntryType::None;
    std::uint64_t size = 0;
    // When its content was last written, in nanoseconds since 1970-01-01 UTC on every system;
    // 0 where the system does not say.
    std::int64_t written = 0;
};

// The regional settings that numbers and the time stamp of an export follow. The formats are in
// the system's own language for them (strftime's on POSIX, the date and time pictures of Windows'
// regional settings on Windows) and are only ever handed back to `formatTimestamp`; empty ones
// mean day/month/four-digit year and 24-hour time with seconds.
struct RegionalSettings {
    char decimalSeparator = '.';
    std::string dateFormat;  // the short date format
    std::string timeFormat;  // the long time format
    // The locale whose names of days and months and whose AM/PM marks the formats print; empty
    // for the neutral one.
    std::string timeLocale;
};

class Platform {
public:
    virtual ~Platform() = default;

    // Files. Reading and writing go on until all is done or an error stops it; a read that meets
    // the end of the file first reports how much it got through `done`.
    virtual std::error_code open(const std::string& path, OpenMode mode, Handle& handle) = 0;
    virtual std::error_code read(Handle handle, void* data, std::size_t size, std::size_t& done) = 0;
    virtual std::error_code readAt(Handle handle, void* data, std::size_t size, std::uint64_t offset,
                                   std::size_t& done) = 0;
    virtual std::error_code write(Handle handle, const void* data, std::size_t size) = 0;
    virtual std::error_code writeAt(Handle handle, const void* data, std::size_t size,
                                    std::uint64_t offset) = 0;
    virtual std::error_code fileSize(Handle handle, std::uint64_t& size) = 0;
    // Everything written so far reaches the disk before this returns.
    virtual std::error_code flush(Handle handle) = 0;
    virtual std::error_code close(Handle handle) = 0;
    // Non-blocking: a lock that another holder keeps gives errc::resource_unavailable_try_again;
    // a file system without locks gives errc::operation_not_supported.
    virtual std::error_code lock(Handle handle, LockKind kind) = 0;
    // Gives the open file the permissions of the file at `path`, where the system has them.
    virtual std::error_code copyPermissions(const std::string& path, Handle handle) = 0;
    // A new, empty file for reading and writing in the system's folder for temporary files, with
    // no name that leads to it: the system removes it when it is closed or the program ends,
    // however it ends, so nothing is ever left behind.
    virtual std::error_code openTemporary(Handle& handle) = 0;

    // Paths.
    virtual EntryStatus status(const std::string& path) = 0;  // links followed
    // The file a symbolic link finally leads to; the path itself when it is no link.
    virtual std::string linkTarget(const std::string& path) = 0;
    // The names in a folder, without "." and "..", in the system's order.
    virtual std::error_code listDirectory(const std::string& path, std::vector<std::string>& names) = 0;
    // Puts `from` in the place of `to`, replacing a file there, in one step.
    virtual std::error_code rename(const std::string& from, const std::string& to) = 0;
    virtual std::error_code removeFile(const std::string& path) = 0;
    // Fails with file_exists when something has the name already.
    virtual std::error_code makeDirectory(const std::string& path) = 0;
    virtual std::error_code removeDirectory(const std::string& path) = 0;  // an empty one
    // The folder's entries (names created, renamed or removed) reach the disk.
    virtual std::error_code flushDirectory(const std::string& path) = 0;

    // The process.
    virtual std::optional<std::string> environment(const std::string& name) = 0;
    // Where the timetabler and the converters exchange tables when nothing else is said.
    virtual std::string defaultExchangeDirectory() = 0;
    // The folder of the running program, for files that live beside it.
    virtual std::string programDirectory() = 0;
    // The process's current folder, against which relative paths are read; empty when the
    // system cannot tell, and a path is then shown as it was given.
    virtual std::string currentDirectory() { return {}; }
    // Where Windows keeps the user's own copy of a file in a protected folder (Program Files,
    // Windows, ProgramData) for the programs it redirects, those made before its user account
    // control (32 bits, no manifest): they write the copy instead of the file and, once it
    // exists, read it instead. Empty for other folders and on other systems.
    virtual std::string virtualStore(const std::string&) { return {}; }

    // Time and regional settings.
    // The local calendar time of `when` in the user's time zone.
    virtual std::tm localTime(std::time_t when) = 0;
    // The settings of the named locale, or the user's own when the name is empty; nullopt when
    // the system knows no locale of that name.
    virtual std::optional<RegionalSettings> regionalSettings(const std::string& locale) = 0;
    // The local date of `when` in the settings' date format, a blank, and its local time in
    // their time format, as Windows-1252 text.
    virtual std::string formatTimestamp(std::time_t when, const RegionalSettings& settings) = 0;
};

// The system's own implementation.
Platform& systemPlatform();

// The implementation in use: the system's, unless a test has put another in place.
Platform& platform();

// The arguments of a command-line program after its own name, in UTF-8. On Windows they come
// from the wide command line: `argv` there holds them in the ANSI code page, in which a folder
// or file name with other letters is lost and the program would not find the file it was given.
std::vector<std::string> programArguments(int argc, char** argv);

// Lets the console show the UTF-8 text the programs write (on Windows the console would take it
// for its own code page and garble every accent); the console's own setting comes back when the
// program ends. Nothing to do elsewhere.
void useUtf8Console();

// Where the exchange directory is when none is given, as the programs' usage text says it
// (Spanish, UTF-8, one or two lines of at most 80 columns after a 10-column indent).
const char* defaultExchangeDirectoryHint();

// Puts `replacement` in place for as long as the object lives, then the one before it.
class ScopedPlatform {
public:
    explicit ScopedPlatform(Platform& replacement);
    ~ScopedPlatform();
    ScopedPlatform(const ScopedPlatform&) = delete;
    ScopedPlatform& operator=(const ScopedPlatform&) = delete;

private:
    Platform* previous_;
};

// Passes every call on to another implementation (the one in use when it was made, unless
// given): a test overrides only the calls it fails or watches.
class ForwardingPlatform : public Platform {
public:
    ForwardingPlatform() : next_(platform()) {}
    explicit ForwardingPlatform(Platform& next) : next_(next) {}

    std::error_code open(const std::string& path, OpenMode mode, Handle& handle) override {
        return next_.open(path, mode, handle);
    }
    std::error_code read(Handle handle, void* data, std::size_t size, std::size_t& done) override {
        return next_.read(handle, data, size, done);
    }
    std::error_code readAt(Handle handle, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t& done) override {
        return next_.readAt(handle, data, size, offset, done);
    }
    std::error_code write(Handle handle, const void* data, std::size_t size) override {
        return next_.write(handle, data, size);
    }
    std::error_code writeAt(Handle handle, const void* data, std::size_t size, std::uint64_t offset) override {
        return next_.writeAt(handle, data, size, offset);
    }
    std::error_code fileSize(Handle handle, std::uint64_t& size) override { return next_.fileSize(handle, size); }
    std::error_code flush(Handle handle) override { return next_.flush(handle); }
    std::error_code close(Handle handle) override { return next_.close(handle); }
    std::error_code lock(Handle handle, LockKind kind) override { return next_.lock(handle, kind); }
    std::error_code copyPermissions(const std::string& path, Handle handle) override {
        return next_.copyPermissions(path, handle);
    }
    std::error_code openTemporary(Handle& handle) override { return next_.openTemporary(handle); }
    EntryStatus status(const std::string& path) override { return next_.status(path); }
    std::string linkTarget(const std::string& path) override { return next_.linkTarget(path); }
    std::error_code listDirectory(const std::string& path, std::vector<std::string>& names) override {
        return next_.listDirectory(path, names);
    }
    std::error_code rename(const std::string& from, const std::string& to) override {
        return next_.rename(from, to);
    }
    std::error_code removeFile(const std::string& path) override { return next_.removeFile(path); }
    std::error_code makeDirectory(const std::string& path) override { return next_.makeDirectory(path); }
    std::error_code removeDirectory(const std::string& path) override { return next_.removeDirectory(path); }
    std::error_code flushDirectory(const std::string& path) override { return next_.flushDirectory(path); }
    std::optional<std::string> environment(const std::string& name) override { return next_.environment(name); }
    std::string defaultExchangeDirectory() override { return next_.defaultExchangeDirectory(); }
    std::string programDirectory() override { return next_.programDirectory(); }
    std::string currentDirectory() override { return next_.currentDirectory(); }
    std::string virtualStore(const std::string& path) override { return next_.virtualStore(path); }
    std::tm localTime(std::time_t when) override { return next_.localTime(when); }
    std::optional<RegionalSettings> regionalSettings(const std::string& locale) override {
        return next_.regionalSettings(locale);
    }
    std::string formatTimestamp(std::time_t when, const RegionalSettings& settings) override {
        return next_.formatTimestamp(when, settings);
    }

private:
    Platform& next_;
};

}  // namespace qv::base
