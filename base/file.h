// Files through the platform seam: `File` owns an open file, `AtomicFile` writes a file that
// appears whole or not at all.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/platform.h"

namespace qv::base {

// An open file, closed when the object goes (a failure to close then goes unreported: call
// close() where it matters).
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::error_code open(const std::string& path, OpenMode mode);
    std::error_code close();
    bool isOpen() const { return handle_ != kNoHandle; }
    Handle handle() const { return handle_; }

    std::error_code read(void* data, std::size_t size, std::size_t& done) const;
    // Exactly `size` bytes at `offset`: a file that ends before gives errc::io_error.
    std::error_code readExactlyAt(void* data, std::size_t size, std::uint64_t offset) const;
    std::error_code write(const void* data, std::size_t size);
    std::error_code writeAt(const void* data, std::size_t size, std::uint64_t offset);
    std::error_code size(std::uint64_t& bytes) const;
    std::error_code flush();
    std::error_code lock(LockKind kind);

private:
    Handle handle_ = kNoHandle;
};

// Bytes gathered into pieces of kSize before they are sent on: the files written here are
// handed a few bytes at a time, by the million, and each small piece is copied without a call.
// The first failure is kept, and what comes after it is dropped.
class WriteBuffer {
public:
    static constexpr std::size_t kSize = std::size_t{1} << 16;
    // Sends `size` bytes on to `to`.
    using Send = std::error_code (*)(void* to, const void* data, std::size_t size);

    WriteBuffer(Send send, void* to) : send_(send), to_(to), data_(std::make_unique<char[]>(kSize)) {}

    void write(const void* data, std::size_t size) {
        if (size <= kSize - used_) {
            std::memcpy(data_.get() + used_, data, size);
            used_ += size;
            return;
        }
        writePast(data, size);
    }
    // Sends what is held: the first failure of any step, or none.
    std::error_code flush();
    // A failure of the owner's own (the file could not be made): nothing is sent after it.
    void fail(std::error_code error) {
        if (!error_) error_ = error;
    }
    // Empty and without failure, for another file.
    void reset() {
        used_ = 0;
        sent_ = 0;
        error_.clear();
    }

    const std::error_code& error() const { return error_; }
    std::size_t held() const { return used_; }
    std::uint64_t sent() const { return sent_; }

private:
    void writePast(const void* data, std::size_t size);

    Send send_;
    void* to_;
    std::unique_ptr<char[]> data_;  // kSize bytes
    std::size_t used_ = 0;
    std::uint64_t sent_ = 0;
    std::error_code error_;
};

// A file written beside its target under a temporary name and put in the target's place only
// when complete and on the disk: a reader sees the old file or the new one, never a part, and
// a failure at any step leaves the old file as it was. The file keeps the permissions of the
// one it replaces. Dropped without commit(), the temporary file goes.
class AtomicFile {
public:
    explicit AtomicFile(std::string target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file ("." + the target's name + ".tmp" + a unique ending), locked
    // while it is written (see removeAbandonedTemporaries).
    std::error_code create();
    // Buffered; the first failure is kept and reported by commit().
    void write(const void* data, std::size_t size) { out_.write(data, size); }
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Writes what is buffered, flushes the file to disk, closes it, renames it over the target
    // and flushes the folder.
    std::error_code commit();

    const std::string& target() const { return target_; }
    const std::string& temporaryPath() const { return tempPath_; }

private:
    static std::error_code send(void* self, const void* data, std::size_t size);
    void abandon();

    std::string target_;
    std::string tempPath_;
    File file_;
    WriteBuffer out_{&AtomicFile::send, this};
};

// Removes the temporary files that writers of `target` killed half-way left beside it. A
// writer holds its temporary file locked while it writes, so one still being written is left
// alone. Failures are not reported: what stays is tried again the next time.
void removeAbandonedTemporaries(const std::string& target);

}  // namespace qv::base
