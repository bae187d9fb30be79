#include "base/file.h"

#include <atomic>
#include <random>
#include <utility>
#include <vector>

#include "base/paths.h"

namespace qv::base {

// ---------------------------------------------------------------------------------------------
// File

File::~File() {
    if (isOpen()) platform().close(handle_);
}

File::File(File&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        if (isOpen()) platform().close(handle_);
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

std::error_code File::open(const std::string& path, OpenMode mode) {
    if (isOpen()) close();
    Handle opened = kNoHandle;
    std::error_code error = platform().open(path, mode, opened);
    if (!error) handle_ = opened;
    return error;
}

std::error_code File::close() {
    if (!isOpen()) return {};
    return platform().close(std::exchange(handle_, kNoHandle));
}

std::error_code File::read(void* data, std::size_t size, std::size_t& done) const {
    return platform().read(handle_, data, size, done);
}

std::error_code File::readExactlyAt(void* data, std::size_t size, std::uint64_t offset) const {
    std::size_t done = 0;
    std::error_code error = platform().readAt(handle_, data, size, offset, done);
    if (!error && done < size) error = std::make_error_code(std::errc::io_error);
    return error;
}

std::error_code File::write(const void* data, std::size_t size) { return platform().write(handle_, data, size); }

std::error_code File::writeAt(const void* data, std::size_t size, std::uint64_t offset) {
    return platform().writeAt(handle_, data, size, offset);
}

std::error_code File::size(std::uint64_t& bytes) const { return platform().fileSize(handle_, bytes); }
std::error_code File::flush() { return platform().flush(handle_); }
std::error_code File::lock(LockKind kind) { return platform().lock(handle_, kind); }

// ---------------------------------------------------------------------------------------------
// WriteBuffer

// A piece that does not fit in what is left: what is held goes first, and a piece as large as
// the buffer goes straight on.
void WriteBuffer::writePast(const void* data, std::size_t size) {
    flush();
    if (error_) return;
    if (size >= kSize) {
        error_ = send_(to_, data, size);
        if (!error_) sent_ += size;
        return;
    }
    std::memcpy(data_.get(), data, size);
    used_ = size;
}

std::error_code WriteBuffer::flush() {
    if (!error_ && used_ > 0) {
        error_ = send_(to_, data_.get(), used_);
        if (!error_) sent_ += used_;
    }
    used_ = 0;
    return error_;
}

// ---------------------------------------------------------------------------------------------
// AtomicFile

namespace {

std::string temporaryPrefix(const std::string& target) { return "." + fileNameOf(target) + ".tmp"; }

std::string uniqueEnding() {
    static std::atomic<unsigned> counter{0};
    static const unsigned long long seed = std::random_device{}();
    return std::to_string(seed % 1000000007ull) + "-" + std::to_string(counter++);
}

}  // namespace

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { abandon(); }

void AtomicFile::abandon() {
    file_.close();
    if (!tempPath_.empty()) platform().removeFile(tempPath_);
    tempPath_.clear();
}

std::error_code AtomicFile::create() {
    abandon();
    out_.reset();
    const std::string prefix = joinPath(directoryOf(target_), temporaryPrefix(target_));
    std::error_code error;
    // A name already taken is never opened: another one is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = prefix + uniqueEnding();
        error = file_.open(candidate, OpenMode::CreateNew);
        if (!error) {
            tempPath_ = candidate;
            break;
        }
        if (error != std::errc::file_exists) return error;
    }
    if (error) return error;
    // Where locks are not to be had, a run that cleans up may take a live file for abandoned:
    // the writer then fails and says so, which loses nothing.
    file_.lock(LockKind::Exclusive);
    // A file that is replaced keeps its permissions; where they cannot be copied the new file
    // has the ordinary ones, which is no reason to fail.
    if (fileExists(target_)) platform().copyPermissions(target_, file_.handle());
    return {};
}

std::error_code AtomicFile::send(void* self, const void* data, std::size_t size) {
    File& file = static_cast<AtomicFile*>(self)->file_;
    if (!file.isOpen()) return std::make_error_code(std::errc::bad_file_descriptor);  // not created
    return file.write(data, size);
}

std::error_code AtomicFile::commit() {
    std::error_code error = out_.flush();
    if (!error && !file_.isOpen()) error = std::make_error_code(std::errc::bad_file_descriptor);
    if (!error) error = file_.flush();
    if (const std::error_code closed = file_.close(); !error && closed) error = closed;
    if (!error) error = platform().rename(tempPath_, target_);
    if (error) {
        abandon();
        return error;
    }
    tempPath_.clear();
    // The rename is on the disk only once the folder is: without this a crash could still bring
    // back the old file after the caller was told the new one is there.
    return platform().flushDirectory(directoryOf(target_));
}

void removeAbandonedTemporaries(const std::string& target) {
    const std::string dir = directoryOf(target);
    const std::string prefix = temporaryPrefix(target);
    std::vector<std::string> names;
    if (platform().listDirectory(dir, names)) return;
    for (const std::string& name : names) {
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string path = joinPath(dir, name);
        if (platform().status(path).type != EntryType::File) continue;
        File file;
        if (file.open(path, OpenMode::Read)) continue;
        const std::error_code locked = file.lock(LockKind::Exclusive);
        if (locked == std::errc::resource_unavailable_try_again) continue;  // still being written
        file.close();
        platform().removeFile(path);
    }
}

}  // namespace qv::base
