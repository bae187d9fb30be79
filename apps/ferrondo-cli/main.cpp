// ferrondo-cli: Gestión Aula files to and from the timetabler's exchange tables.
#include <iostream>

#include "gestion_aula/ferrondo.h"
#include "base/platform.h"
#include "shell/console.h"

// Runs the Gestión Aula converter from a terminal: the console is set to UTF-8 first, then runCli
// does the work and its result becomes the exit status.
int main(int argc, char** argv) {
    qv::base::useUtf8Console();
    const qv::shell::CliProgram program{"ferrondo-cli", qv::ga::kTitle, "Gestión Aula",
                                        &qv::ga::builders, &qv::ga::importar};
    // Owned here, so the document outlives runCli and is handed on once the status is known.
    std::unique_ptr<qv::xml::Document> document;
    const int status = qv::shell::runCli(program, qv::base::programArguments(argc, argv), std::cout,
                                         std::cerr, &document);
    qv::shell::leaveToExit(std::move(document));
    return status;
}
