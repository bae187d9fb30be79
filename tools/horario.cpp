// qv-horario: the timetable of a result file written earlier, as an HTML page beside it.
//
//     qv-horario FICHERO [--origen ENTRADA] [--salida F.html]
//
// FICHERO is a "ResultadoQuorvel…" file of either converter; ENTRADA the school's file it was
// made from (by default the file of the same name without "ResultadoQuorvel", beside it).
#include <iostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/platform.h"
#include "base/text.h"
#include "shell/timetable_view.h"

namespace {

int usage() {
    std::cerr << "Uso: qv-horario FICHERO [--origen ENTRADA] [--salida F.html]\n";
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    qv::base::useUtf8Console();
    const std::vector<std::string> args = qv::base::programArguments(argc, argv);
    std::string result, input, output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if ((arg == "--origen" || arg == "--salida") && i + 1 < args.size()) {
            (arg == "--origen" ? input : output) = args[++i];
        } else if (arg.rfind("--", 0) == 0 || !result.empty()) {
            return usage();
        } else {
            result = arg;
        }
    }
    if (result.empty()) return usage();
    if (input.empty()) {
        input = qv::shell::timetableInputOf(result);
        if (input.empty()) {
            std::cerr << "El nombre de " << qv::base::quoted(result)
                      << " no empieza por ResultadoQuorvel: indique el archivo de origen con --origen.\n";
            return 64;
        }
    }
    if (output.empty()) output = qv::shell::timetableViewPath(result);
    if (output == result || output == input) {
        std::cerr << "La página no puede sustituir a " << qv::base::quoted(output) << ".\n";
        return 64;
    }
    std::string warning;
    try {
        warning = qv::shell::writeTimetableViewFiles(output, result, input, {}, false);
    } catch (const qv::Error& e) {
        std::cerr << e.what() << "\n";
        return 2;
    }
    std::cout << "Horario: " << output << "\n";
    if (!warning.empty()) std::cout << warning << "\n";
    return 0;
}
