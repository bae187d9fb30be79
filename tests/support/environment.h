// Sets or clears an environment variable for one test and puts back what was there.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>

namespace qv::test {

inline void setEnvironment(const std::string& name, const std::optional<std::string>& value) {
#ifdef _WIN32
    // An empty value removes the variable on Windows; the tests that need an empty one are
    // about POSIX behaviour.
    _putenv_s(name.c_str(), value ? value->c_str() : "");
#else
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
#endif
}

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setEnvironment(name_, value ? std::optional<std::string>(value) : std::nullopt);
    }
    ~ScopedEnv() { setEnvironment(name_, old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace qv::test
