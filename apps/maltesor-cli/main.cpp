// maltesor-cli: SIGAD files to and from the timetabler's exchange tables.
#include <iostream>

#include "base/platform.h"
#include "shell/console.h"
#include "sigad/maltesor.h"

// Converts between SIGAD files and the exchange tables from the command line: it describes the
// converter in a CliProgram, lets runCli do the work on the UTF-8 arguments and standard streams,
// and returns its status as the exit code.
int main(int argc, char** argv) {
    qv::base::useUtf8Console();
    const qv::shell::CliProgram program{"maltesor-cli", qv::sigad::kTitle, "SIGAD",
                                        [] { return qv::sigad::builders(); },
                                        [](qv::shell::Session& s) { return qv::sigad::importar(s); }};
    std::unique_ptr<qv::xml::Document> document;
    const int status = qv::shell::runCli(program, qv::base::programArguments(argc, argv), std::cout,
                                         std::cerr, &document);
    // The document is declared in main so that it outlives runCli, which is given its address.
    qv::shell::leaveToExit(std::move(document));
    return status;
}
