// A platform for tests: passes every call on to the real one, records the file operations in
// order, and fails the one chosen with the error chosen. Put in place with base::ScopedPlatform.
#pragma once
#include <string>
#include <system_error>
#include <vector>

#include "base/platform.h"

namespace qv::test {

class FaultPlatform : public base::ForwardingPlatform {
public:
    // The operations as recorded: "open", "openTemporary", "readAt", "write", "writeAt", "flush",
    // "close", "rename", "removeFile", "makeDirectory", "removeDirectory", "flushDirectory",
    // "lock".
    struct Call {
        std::string operation;
        std::string path;  // empty for calls on an open file
    };

    // Fails the `occurrence`-th call (1 = the first) of `operation` with `error`.
    void failOn(std::string operation, int occurrence = 1,
                std::error_code error = std::make_error_code(std::errc::no_space_on_device)) {
        failOperation_ = std::move(operation);
        failOccurrence_ = occurrence;
        failError_ = error;
        seen_ = 0;
    }
    const std::vector<Call>& calls() const { return calls_; }
    bool failed() const { return failedOnce_; }

    std::error_code open(const std::string& path, base::OpenMode mode, base::Handle& handle) override {
        if (auto e = check("open", path)) return e;
        return ForwardingPlatform::open(path, mode, handle);
    }
    std::error_code openTemporary(base::Handle& handle) override {
        if (auto e = check("openTemporary", {})) return e;
        return ForwardingPlatform::openTemporary(handle);
    }
    std::error_code readAt(base::Handle handle, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t& done) override {
        done = 0;
        if (auto e = check("readAt", {})) return e;
        return ForwardingPlatform::readAt(handle, data, size, offset, done);
    }
    std::error_code write(base::Handle handle, const void* data, std::size_t size) override {
        if (auto e = check("write", {})) return e;
        return ForwardingPlatform::write(handle, data, size);
    }
    std::error_code writeAt(base::Handle handle, const void* data, std::size_t size, std::uint64_t offset) override {
        if (auto e = check("writeAt", {})) return e;
        return ForwardingPlatform::writeAt(handle, data, size, offset);
    }
    std::error_code flush(base::Handle handle) override {
        if (auto e = check("flush", {})) return e;
        return ForwardingPlatform::flush(handle);
    }
    std::error_code close(base::Handle handle) override {
        // The file is closed whatever is reported, as a system that fails close does.
        std::error_code real = ForwardingPlatform::close(handle);
        if (auto e = check("close", {})) return e;
        return real;
    }
    std::error_code lock(base::Handle handle, base::LockKind kind) override {
        if (auto e = check("lock", {})) return e;
        return ForwardingPlatform::lock(handle, kind);
    }
    std::error_code rename(const std::string& from, const std::string& to) override {
        if (auto e = check("rename", to)) return e;
        return ForwardingPlatform::rename(from, to);
    }
    std::error_code removeFile(const std::string& path) override {
        if (auto e = check("removeFile", path)) return e;
        return ForwardingPlatform::removeFile(path);
    }
    std::error_code makeDirectory(const std::string& path) override {
        if (auto e = check("makeDirectory", path)) return e;
        return ForwardingPlatform::makeDirectory(path);
    }
    std::error_code removeDirectory(const std::string& path) override {
        if (auto e = check("removeDirectory", path)) return e;
        return ForwardingPlatform::removeDirectory(path);
    }
    std::error_code flushDirectory(const std::string& path) override {
        if (auto e = check("flushDirectory", path)) return e;
        return ForwardingPlatform::flushDirectory(path);
    }

private:
    std::error_code check(const char* operation, const std::string& path) {
        calls_.push_back({operation, path});
        if (operation != failOperation_ || ++seen_ != failOccurrence_) return {};
        failedOnce_ = true;
        return failError_;
    }

    std::vector<Call> calls_;
    std::string failOperation_;
    int failOccurrence_ = 0;
    int seen_ = 0;
    std::error_code failError_;
    bool failedOnce_ = false;
};

}  // namespace qv::test
