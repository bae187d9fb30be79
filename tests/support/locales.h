// Names of locales with a full stop and with a comma as decimal separator, as the system
// names them.
#pragma once
#include <clocale>
#include <string>

namespace qv::test {

#ifdef _WIN32
inline constexpr const char* kPointLocale = "en-US";
inline constexpr const char* kCommaLocale = "es-ES";
#else
inline constexpr const char* kPointLocale = "C.UTF-8";
inline constexpr const char* kCommaLocale = "es_ES.UTF-8";
#endif

// The C library's numbers follow `name` (LC_NUMERIC) until the end of the scope, as in a
// window program that runs with the user's locale. Whether the system has it: `active()`.
class ScopedNumericLocale {
public:
    explicit ScopedNumericLocale(const char* name) : before_(std::setlocale(LC_NUMERIC, nullptr)) {
        active_ = std::setlocale(LC_NUMERIC, name) != nullptr;
    }
    ~ScopedNumericLocale() { std::setlocale(LC_NUMERIC, before_.c_str()); }
    ScopedNumericLocale(const ScopedNumericLocale&) = delete;
    ScopedNumericLocale& operator=(const ScopedNumericLocale&) = delete;

    bool active() const { return active_; }

private:
    std::string before_;
    bool active_ = false;
};

}  // namespace qv::test
