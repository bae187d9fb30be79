#include "base/spool_file.h"

#include <algorithm>
#include <vector>

namespace qv::base {

namespace {

// Callers hand over a few bytes at a time; the file takes them in pieces of this size.
constexpr std::size_t kChunk = std::size_t{1} << 16;

}  // namespace

SpoolFile::~SpoolFile() {
    if (handle_ != kNoHandle) platform().close(handle_);
}

std::error_code SpoolFile::create() {
    if (handle_ != kNoHandle) return std::make_error_code(std::errc::file_exists);
    Handle opened = kNoHandle;
    error_ = platform().openTemporary(opened);
    if (!error_) handle_ = opened;
    return error_;
}

void SpoolFile::write(const void* data, std::size_t size) {
    if (error_) return;
    buffer_.append(static_cast<const char*>(data), size);
    if (buffer_.size() >= kChunk) writeBuffer();
}

void SpoolFile::writeBuffer() {
    if (!error_ && !buffer_.empty()) {
        if (handle_ == kNoHandle) error_ = std::make_error_code(std::errc::bad_file_descriptor);
        else error_ = platform().write(handle_, buffer_.data(), buffer_.size());
        if (!error_) written_ += buffer_.size();
    }
    buffer_.clear();
}

std::error_code SpoolFile::finish() {
    writeBuffer();
    if (!error_ && handle_ == kNoHandle) error_ = std::make_error_code(std::errc::bad_file_descriptor);
    return error_;
}

std::error_code SpoolFile::readBack(const std::function<void(std::string_view)>& sink) const {
    if (error_) return error_;
    // What is still buffered was never written: finish() is the caller's, and a copy without
    // its end is worse than none.
    if (handle_ == kNoHandle || !buffer_.empty()) return std::make_error_code(std::errc::bad_file_descriptor);
    std::vector<char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, written_)));
    for (std::uint64_t at = 0; at < written_;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), written_ - at));
        std::size_t done = 0;
        if (const std::error_code failed = platform().readAt(handle_, piece.data(), want, at, done)) return failed;
        if (done == 0) return std::make_error_code(std::errc::io_error);
        sink(std::string_view(piece.data(), done));
        at += done;
    }
    return {};
}

}  // namespace qv::base
