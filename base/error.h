// The error that stops a run. Its message is Spanish, UTF-8, ready to show to the user.
#pragma once
#include <stdexcept>
#include <string>

namespace qv {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A text that is not the number a value or a field asks for. The run that read it from the
// input says where, so that the user can find it in a file of thousands of elements.
class ValueError : public Error {
public:
    using Error::Error;
};

}  // namespace qv
