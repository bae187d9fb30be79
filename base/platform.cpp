/*
 * One process-wide pointer selects the platform in use; null stands for the system's own.
 */
#include "base/platform.h"

#include <atomic>

namespace qv::base {

namespace {

std::atomic<Platform*> current{nullptr};

}  // namespace

Platform& platform() {
    Platform* p = current.load(std::memory_order_acquire);
    return p ? *p : systemPlatform();
}

ScopedPlatform::ScopedPlatform(Platform& replacement) : previous_(current.load()) {
    current.store(&replacement, std::memory_order_release);
}

// Nested replacements must end in reverse order, since each restores what it found.
ScopedPlatform::~ScopedPlatform() { current.store(previous_, std::memory_order_release); }

}  // namespace qv::base
