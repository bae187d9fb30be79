// Running a built program through the shell, for the tests that drive the programs themselves.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace qv::test {

// The exit status of `command`, its output thrown away; -1 when it did not exit by itself.
inline int runQuietly(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace qv::test
