// Both converters as their command-line programs run them, for tests that drive `runCli`.
#pragma once
#include "gestion_aula/ferrondo.h"
#include "shell/console.h"
#include "sigad/maltesor.h"

namespace qv::test {

inline const qv::shell::CliProgram kFerrondoCli{"ferrondo-cli", qv::ga::kTitle, "Gestión Aula", &qv::ga::builders,
                                                &qv::ga::importar};
inline const qv::shell::CliProgram kMaltesorCli{"maltesor-cli", qv::sigad::kTitle, "SIGAD",
                                                [] { return qv::sigad::builders(); },
                                                [](qv::shell::Session& s) { return qv::sigad::importar(s); }};

}  // namespace qv::test
