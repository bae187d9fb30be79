// The error that stops a run. Its message is Spanish, UTF-8, ready to show to the user.
#pragma once
#include <stdexcept>
#include <string>

namespace qv {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace qv
