// A builder's own list of codes: the registry and the allocator of a table whose codes no
// other builder shares. Empty at the builder's start, letter case ignored, gone at its end.
#pragma once
#include <string>

#include "tables/codes.h"

namespace qv::tables {

class LocalCodes {
public:
    explicit LocalCodes(CodeVariant variant) : allocator_(registry_, variant) {}
    LocalCodes(const LocalCodes&) = delete;  // the allocator refers to the registry beside it
    LocalCodes& operator=(const LocalCodes&) = delete;
    ~LocalCodes() = default;

    std::string allocate(const std::string& candidate) { return allocator_.allocate(candidate); }
    const CodeAllocator& allocator() const { return allocator_; }

private:
    Registry registry_{Registry::Compare::IgnoreCase};
    CodeAllocator allocator_;
};

}  // namespace qv::tables
