// A platform for tests that numbers every call that changes a file or waits for the disk (a
// step), and at chosen steps either fails that call alone or crashes: from the crash on every
// call fails without effect, as if the process had died there, except that files are still
// closed, as the system closes a dead process's files and releases its locks. A second process
// can die for real instead (`killAt`). Put in place with base::ScopedPlatform.
#pragma once
#include <unistd.h>

#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "base/platform.h"

namespace qv::test {

class StepPlatform : public base::ForwardingPlatform {
public:
    struct Step {
        std::string operation;  // "open", "write", "rename", … as in FaultPlatform
        std::string path;       // empty for calls on an open file
    };

    // Fails the call of each step given (1 = the first) with `error`; the rest go through.
    void failAt(std::set<int> steps, std::error_code error = std::make_error_code(std::errc::no_space_on_device)) {
        fail_ = std::move(steps);
        error_ = error;
    }
    // Step `step` and every later one fail without effect.
    void crashAt(int step) { crash_ = step; }
    // The process ends at once, before step `step` is done (in a child process only).
    void killAt(int step) { kill_ = step; }

    const std::vector<Step>& steps() const { return steps_; }
    bool crashed() const { return crash_ > 0 && static_cast<int>(steps_.size()) >= crash_; }
    // Whether a failure or the crash was reached.
    bool hit() const { return hit_; }

    std::error_code open(const std::string& path, base::OpenMode mode, base::Handle& handle) override {
        if (auto e = step("open", path)) return e;
        return ForwardingPlatform::open(path, mode, handle);
    }
    std::error_code read(base::Handle handle, void* data, std::size_t size, std::size_t& done) override {
        done = 0;
        if (crashed()) return dead();
        return ForwardingPlatform::read(handle, data, size, done);
    }
    std::error_code readAt(base::Handle handle, void* data, std::size_t size, std::uint64_t offset,
                           std::size_t& done) override {
        done = 0;
        if (crashed()) return dead();
        return ForwardingPlatform::readAt(handle, data, size, offset, done);
    }
    std::error_code write(base::Handle handle, const void* data, std::size_t size) override {
        if (auto e = step("write", {})) return e;
        return ForwardingPlatform::write(handle, data, size);
    }
    std::error_code writeAt(base::Handle handle, const void* data, std::size_t size, std::uint64_t offset) override {
        if (auto e = step("writeAt", {})) return e;
        return ForwardingPlatform::writeAt(handle, data, size, offset);
    }
    std::error_code fileSize(base::Handle handle, std::uint64_t& size) override {
        if (crashed()) return dead();
        return ForwardingPlatform::fileSize(handle, size);
    }
    std::error_code flush(base::Handle handle) override {
        if (auto e = step("flush", {})) return e;
        return ForwardingPlatform::flush(handle);
    }
    std::error_code close(base::Handle handle) override {
        // Closed whatever is reported, as a system that fails close does, and as a dead
        // process's files are.
        const std::error_code real = ForwardingPlatform::close(handle);
        if (auto e = step("close", {})) return e;
        return real;
    }
    std::error_code lock(base::Handle handle, base::LockKind kind) override {
        if (auto e = step("lock", {})) return e;
        return ForwardingPlatform::lock(handle, kind);
    }
    std::error_code copyPermissions(const std::string& path, base::Handle handle) override {
        if (auto e = step("copyPermissions", path)) return e;
        return ForwardingPlatform::copyPermissions(path, handle);
    }
    base::EntryStatus status(const std::string& path) override {
        if (crashed()) return {};
        return ForwardingPlatform::status(path);
    }
    std::error_code listDirectory(const std::string& path, std::vector<std::string>& names) override {
        names.clear();
        if (crashed()) return dead();
        return ForwardingPlatform::listDirectory(path, names);
    }
    std::error_code rename(const std::string& from, const std::string& to) override {
        if (auto e = step("rename", to)) return e;
        return ForwardingPlatform::rename(from, to);
    }
    std::error_code removeFile(const std::string& path) override {
        if (auto e = step("removeFile", path)) return e;
        return ForwardingPlatform::removeFile(path);
    }
    std::error_code makeDirectory(const std::string& path) override {
        if (auto e = step("makeDirectory", path)) return e;
        return ForwardingPlatform::makeDirectory(path);
    }
    std::error_code removeDirectory(const std::string& path) override {
        if (auto e = step("removeDirectory", path)) return e;
        return ForwardingPlatform::removeDirectory(path);
    }
    std::error_code flushDirectory(const std::string& path) override {
        if (auto e = step("flushDirectory", path)) return e;
        return ForwardingPlatform::flushDirectory(path);
    }

private:
    static std::error_code dead() { return std::make_error_code(std::errc::io_error); }

    std::error_code step(const char* operation, const std::string& path) {
        if (crashed()) {
            steps_.push_back({operation, path});
            return dead();
        }
        steps_.push_back({operation, path});
        const int number = static_cast<int>(steps_.size());
        if (number == kill_) ::_exit(9);
        if (number == crash_) {
            hit_ = true;
            return dead();
        }
        if (fail_.count(number)) {
            hit_ = true;
            return error_;
        }
        return {};
    }

    std::vector<Step> steps_;
    std::set<int> fail_;
    std::error_code error_;
    int crash_ = 0;
    int kill_ = 0;
    bool hit_ = false;
};

}  // namespace qv::test
