// A file for data too large to be held in memory that is written once and then read back, as
// often as needed, from its start. It lives in the system's folder for temporary files under
// no name: the system removes it when it is closed or the program ends, however it ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>

#include "base/file.h"
#include "base/platform.h"

namespace qv::base {

class SpoolFile {
public:
    SpoolFile() = default;
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    std::error_code create();
    // Buffered; the first failure is kept, and what comes after it is dropped.
    void write(const void* data, std::size_t size) { out_.write(data, size); }
    void write(std::string_view text) { write(text.data(), text.size()); }
    // Writes out what is buffered: the first failure of any write, or none.
    std::error_code finish();
    // Gives `sink` everything written (finish() first), from the start, a piece at a time. A
    // failed read, and a file shorter than what was written, are failures.
    std::error_code readBack(const std::function<void(std::string_view)>& sink) const;

    // The bytes written, those still buffered included.
    std::uint64_t size() const { return out_.sent() + out_.held(); }

private:
    static std::error_code send(void* self, const void* data, std::size_t size);

    Handle handle_ = kNoHandle;
    WriteBuffer out_{&SpoolFile::send, this};
};

}  // namespace qv::base
