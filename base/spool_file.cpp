/*
 * Passes bytes through a WriteBuffer into an unnamed temporary file and reads them back by offset.
 * create() supplies the handle that send(), the buffer's callback, looks up at each call.
 * readBack() keeps its own position and changes no member, so it can run repeatedly.
 */
#include "base/spool_file.h"

#include <algorithm>
#include <vector>

namespace qv::base {

SpoolFile::~SpoolFile() {
    if (handle_ != kNoHandle) platform().close(handle_);
}

std::error_code SpoolFile::create() {
    if (handle_ != kNoHandle) return std::make_error_code(std::errc::file_exists);
    Handle opened = kNoHandle;
    if (const std::error_code error = platform().openTemporary(opened)) {
        // Kept in the buffer too, so a caller who ignores this result still meets the error in
        // finish() and readBack().
        out_.fail(error);
        return error;
    }
    handle_ = opened;
    return {};
}

std::error_code SpoolFile::send(void* self, const void* data, std::size_t size) {
    const Handle handle = static_cast<SpoolFile*>(self)->handle_;
    if (handle == kNoHandle) return std::make_error_code(std::errc::bad_file_descriptor);
    return platform().write(handle, data, size);
}

std::error_code SpoolFile::finish() {
    out_.flush();
    // An empty buffer gives flush() nothing to send, so a missing create() is caught here.
    if (handle_ == kNoHandle) out_.fail(std::make_error_code(std::errc::bad_file_descriptor));
    return out_.error();
}

std::error_code SpoolFile::readBack(const std::function<void(std::string_view)>& sink) const {
    if (out_.error()) return out_.error();
    // What is still buffered was never written: finish() is the caller's, and a copy without
    // its end is worse than none.
    if (handle_ == kNoHandle || out_.held() != 0) return std::make_error_code(std::errc::bad_file_descriptor);
    const std::uint64_t written = out_.sent();
    // With nothing written the piece is empty, the loop is skipped and `sink` is not called.
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(WriteBuffer::kSize, written)));
    for (std::uint64_t at = 0; at < written;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), written - at));
        std::size_t done = 0;
        if (const std::error_code failed = platform().readAt(handle_, piece.data(), want, at, done)) return failed;
        // The end came before `written`; without this return `at` would stop advancing and the
        // loop would not end.
        if (done == 0) return std::make_error_code(std::errc::io_error);
        sink(std::string_view(piece.data(), done));
        at += done;
    }
    return {};
}

}  // namespace qv::base
