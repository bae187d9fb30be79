// What the fuzz targets share: a folder of their own for the life of the process, files
// written whole, and the programs as the command line runs them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gestion_aula/ferrondo.h"
#include "shell/console.h"
#include "sigad/maltesor.h"
#include "xml/document.h"

namespace qv::fuzz {

// A folder made once per process under the system's temporary folder. libFuzzer ends a process
// with exit, so the folders of finished runs are left for the script to remove.
inline const std::string& workFolder() {
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data())) std::abort();
        return pattern;
    }();
    return folder;
}

inline std::string inWork(const std::string& name) { return workFolder() + "/" + name; }

inline void writeWhole(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) std::abort();
}

inline std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline const shell::CliProgram& ferrondo() {
    static const shell::CliProgram program{"ferrondo-cli", ga::kTitle, "Gestión Aula", &ga::builders, &ga::importar};
    return program;
}

inline const shell::CliProgram& maltesor() {
    static const shell::CliProgram program{"maltesor-cli", sigad::kTitle, "SIGAD", [] { return sigad::builders(); },
                                           [](shell::Session& s) { return sigad::importar(s); }};
    return program;
}

// Runs a program as its command line would. Any exit status but completed, missing input and
// stopped on an error is a fault; so is anything that escapes.
inline int runProgram(const shell::CliProgram& program, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = shell::runCli(program, args, out, err);
    if (status != shell::kExitCompleted && status != shell::kExitMissing && status != shell::kExitFailed) {
        std::fprintf(stderr, "estado de salida inesperado %d\n%s\n", status, err.str().c_str());
        std::abort();
    }
    if (status == shell::kExitFailed && err.str().empty()) {
        std::fprintf(stderr, "un error sin mensaje\n");
        std::abort();
    }
    return status;
}

}  // namespace qv::fuzz
