#include "shell/console.h"

#include <ostream>

#include "shell/command_line.h"
#include "tables/exchange_dir.h"

namespace qv::shell {

namespace {

// The messages carry Windows line breaks, as the message boxes want them.
std::string forTerminal(std::string text) {
    std::string::size_type pos = 0;
    while ((pos = text.find("\r\n", pos)) != std::string::npos) text.erase(pos, 1);
    return text;
}

void usage(const CliProgram& p, std::ostream& os) {
    os << "Uso: " << p.name << " exportar FICHERO [--ktemp DIRECTORIO]\n"
       << "     " << p.name << " importar FICHERO [--ktemp DIRECTORIO]\n"
       << "     " << p.name << " --help\n\n"
       << "exportar  convierte el archivo XML de " << p.school
       << " en las tablas de intercambio de Quorvel.\n"
       << "importar  escribe el horario que Quorvel dejó en SOLUC como un archivo XML de "
       << p.school << ",\n"
       << "          junto al archivo elegido, con el nombre \"ResultadoQuorvel\" + su nombre.\n\n"
       << "--ktemp   el directorio de intercambio (por omisión: la variable KTEMP, o\n"
       << "          $WINEPREFIX/drive_c/KTEMP, el C:\\KTEMP que ve Quorvel bajo Wine).\n\n"
       << "Estado de salida: 0 proceso finalizado, 1 falta el archivo de entrada,\n"
       << "2 el proceso se detuvo por un error, 64 uso incorrecto.\n";
}

}  // namespace

void ConsoleWindow::showMessage(const std::string& text, const std::string& details) {
    out_ << forTerminal(text) << '\n';
    if (!details.empty()) out_ << forTerminal(details) << (details.back() == '\n' ? "" : "\n");
}

void ConsoleWindow::showError(const std::string& text) { err_ << forTerminal(text) << '\n'; }

int exitStatus(Outcome outcome) {
    switch (outcome) {
        case Outcome::Completed: return kExitCompleted;
        case Outcome::Missing:
        case Outcome::Cancelled: return kExitMissing;
        case Outcome::Failed: break;
    }
    return kExitFailed;
}

int runCli(const CliProgram& program, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err, std::unique_ptr<xml::Document>* document) {
    std::vector<std::string> positional;
    std::optional<std::string> ktemp;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            usage(program, out);
            return kExitCompleted;
        }
        if (a == "--ktemp") {
            if (i + 1 >= args.size()) {
                err << program.name << ": falta el directorio tras --ktemp\n";
                usage(program, err);
                return kExitUsage;
            }
            ktemp = args[++i];
        } else if (a.rfind("--ktemp=", 0) == 0) {
            ktemp = a.substr(8);
        } else if (a.size() > 1 && a[0] == '-' ) {
            err << program.name << ": opción desconocida «" << a << "»\n";
            usage(program, err);
            return kExitUsage;
        } else {
            positional.push_back(a);
        }
    }
    const Mode direction = positional.empty() ? Mode::None : directionOf(positional[0]);
    if (positional.size() != 2 || (direction != Mode::Exportar && direction != Mode::Importar)) {
        err << program.name << ": se esperan una dirección (exportar o importar) y un FICHERO\n";
        usage(program, err);
        return kExitUsage;
    }

    // The drivers report every failure of a run themselves; this catches what happens around
    // one (finding the exchange directory, say), so that nothing escapes to the terminal bare.
    try {
        ConsoleWindow window(positional[1], out, err);
        Session session(window, ktemp ? *ktemp : tables::defaultExchangeDirectory());
        session.disableAfterRun = false;
        Outcome outcome = direction == Mode::Exportar ? exportar(session, program.builders)
                                                      : program.importar(session);
        if (document) *document = std::move(session.values.DocXML);
        return exitStatus(outcome);
    } catch (...) {
        err << forTerminal(failureMessage(std::current_exception())) << '\n';
        return kExitFailed;
    }
}

void leaveToExit(std::unique_ptr<xml::Document> document) {
    // Never destroyed: what it holds stays reachable to the very end, leak checkers included.
    static auto* const left = new std::vector<xml::Document*>;
    if (document) left->push_back(document.release());
}

}  // namespace qv::shell
