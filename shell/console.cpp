#include "shell/console.h"

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/system_error.h"
#include "base/text.h"
#include "shell/codes_file.h"
#include "shell/command_line.h"
#include "shell/write_back.h"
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
    os << "Uso: " << p.name << " exportar FICHERO [--ktemp DIRECTORIO] [--codigos CODIGOS.csv]\n"
       << "     " << p.name << " comprobar FICHERO [--codigos CODIGOS.csv]\n"
       << "     " << p.name << " importar FICHERO [--ktemp DIRECTORIO]\n"
       << "     " << p.name << " --help\n\n"
       << "exportar  convierte el archivo XML de " << p.school
       << " en las tablas de intercambio de Quorvel.\n"
       << "comprobar hace la exportación entera en una carpeta temporal, sin tocar el directorio\n"
       << "          de intercambio, y muestra su informe o el error en que se detendría.\n"
       << "importar  escribe el horario que Quorvel dejó en SOLUC como un archivo XML de "
       << p.school << ",\n"
       << "          junto al archivo elegido, con el nombre \"ResultadoQuorvel\" + su nombre, y a su\n"
       << "          lado la página del horario (.html) para verlo antes de cargarlo.\n\n"
       << "--ktemp   el directorio de intercambio (por omisión: " << base::defaultExchangeDirectoryHint()
       << ").\n"
       << "--codigos escribe un CSV (UTF-8) con una fila por código corto repartido: tabla,\n"
       << "          código, nombre y el identificador del archivo de entrada (SIGAD).\n\n"
       << "Estado de salida: 0 proceso finalizado, 1 falta el archivo de entrada,\n"
       << "2 el proceso se detuvo por un error, 64 uso incorrecto.\n";
}

// A folder of its own under the system's temporary folder, removed with its content at the end.
// A run killed before its end (Ctrl+C during a long check) cannot remove its folder: each holds
// its file kLockName locked while its run lives, and the next run removes the folders whose lock
// is free, so that the tables of a large school do not pile up in the temporary folder (which
// Windows never empties).
class TemporaryFolder {
public:
    TemporaryFolder() {
        base::Platform& system = base::platform();
        std::string parent;
        for (const char* name : {"TMPDIR", "TEMP", "TMP"})
            if (auto value = system.environment(name); value && !value->empty() && base::directoryExists(*value)) {
                parent = *value;
                break;
            }
        if (parent.empty()) parent = "/tmp";
        removeAbandoned(parent);
        std::random_device rd;
        std::error_code error;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = base::joinPath(parent, kPrefix + std::to_string(rd()));
            error = system.makeDirectory(candidate);
            if (!error) {
                path_ = candidate;
                break;
            }
            if (error != std::errc::file_exists) break;
        }
        if (path_.empty())
            throw Error("No se puede crear una carpeta temporal en " + base::quoted(parent) + ": " +
                        base::systemMessage(error) + ".");
        // Without the lock the folder would look abandoned to another run: none is better.
        error = lock_.open(base::joinPath(path_, kLockName), base::OpenMode::CreateNew);
        if (!error) error = lock_.lock(base::LockKind::Exclusive);
        if (error && error != std::errc::operation_not_supported) {
            lock_.close();
            base::removeTree(path_);
            throw Error("No se puede crear una carpeta temporal en " + base::quoted(parent) + ": " +
                        base::systemMessage(error) + ".");
        }
    }
    ~TemporaryFolder() {
        lock_.close();  // Windows removes no open file
        base::removeTree(path_);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    static constexpr const char* kPrefix = "qv-comprobar-";
    static constexpr const char* kLockName = ".qv-en-uso";

    // The folders of earlier runs whose lock nobody holds. One without its lock file is left: it
    // may be another run's, made a moment ago.
    static void removeAbandoned(const std::string& parent) {
        std::vector<std::string> names;
        if (base::platform().listDirectory(parent, names)) return;
        for (const std::string& name : names) {
            if (name.rfind(kPrefix, 0) != 0) continue;
            const std::string folder = base::joinPath(parent, name);
            base::File lock;
            if (lock.open(base::joinPath(folder, kLockName), base::OpenMode::Read)) continue;
            if (lock.lock(base::LockKind::Exclusive)) continue;  // in use, or locks unknown here
            lock.close();
            base::removeTree(folder);
        }
    }

    std::string path_;
    base::File lock_;
};

// comprobar: the whole export into a temporary folder; the exchange directory is not touched,
// nor even looked for.
int comprobar(const CliProgram& program, const std::string& path, const std::optional<std::string>& codes,
              std::ostream& out, std::ostream& err) {
    if (!base::fileExists(path)) {
        err << "No existe archivo\n";
        return kExitMissing;
    }
    xml::Document doc;
    const xml::LoadResult loaded = doc.load(path);
    if (!loaded.ok) {
        err << forTerminal(invalidXmlMessage(loaded)) << '\n';
        return kExitFailed;
    }
    Report report;
    try {
        TemporaryFolder folder;
        try {
            runBuilders(doc, folder.path(), program.builders(), report);
        } catch (...) {
            if (!report.empty()) out << report.render() << '\n';
            err << "La exportación se detendría con este error:\n"
                << forTerminal(failureMessage(std::current_exception())) << '\n';
            return kExitFailed;
        }
        out << "La exportación se completaría.\n";
        if (!report.empty()) out << report.render() << '\n';
        if (codes) writeCodesFile(folder.path(), *codes);
    } catch (...) {
        err << forTerminal(failureMessage(std::current_exception())) << '\n';
        return kExitFailed;
    }
    return kExitCompleted;
}

}  // namespace

void ConsoleWindow::showMessage(const std::string& text, const std::string& details) {
    out_ << forTerminal(text) << '\n';
    if (!details.empty()) out_ << forTerminal(details) << (details.back() == '\n' ? "" : "\n");
}

void ConsoleWindow::showMessageOfferingPage(const std::string& text, const std::string& details,
                                            const std::string& page) {
    showMessage(text, details);
    out_ << "Horario: " << page << '\n';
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
    std::optional<std::string> codes;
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
        } else if (a == "--codigos") {
            if (i + 1 >= args.size()) {
                err << program.name << ": falta el archivo tras --codigos\n";
                usage(program, err);
                return kExitUsage;
            }
            codes = args[++i];
        } else if (a.rfind("--codigos=", 0) == 0) {
            codes = a.substr(10);
        } else if (a.size() > 1 && a[0] == '-' ) {
            err << program.name << ": opción desconocida «" << a << "»\n";
            usage(program, err);
            return kExitUsage;
        } else {
            positional.push_back(a);
        }
    }
    const bool check = !positional.empty() && base::equalNoCase(positional[0], "comprobar");
    const Mode direction = positional.empty() ? Mode::None : directionOf(positional[0]);
    if (positional.size() != 2 || (!check && direction != Mode::Exportar && direction != Mode::Importar)) {
        err << program.name << ": se esperan una orden (exportar, comprobar o importar) y un FICHERO\n";
        usage(program, err);
        return kExitUsage;
    }
    if (codes && direction == Mode::Importar) {
        err << program.name << ": --codigos va con exportar o comprobar, no con importar\n";
        usage(program, err);
        return kExitUsage;
    }
    // The drivers report every failure of a run themselves; this catches what happens around
    // one (finding the exchange directory, say, or memory running out while the input is
    // read), so that nothing escapes to the terminal bare.
    try {
        if (check) return comprobar(program, positional[1], codes, out, err);
        ConsoleWindow window(positional[1], out, err);
        Session session(window, ktemp ? *ktemp : tables::defaultExchangeDirectory());
        session.disableAfterRun = false;
        // The codes file is asked for beside the export: it is written from the new tables
        // before they replace the old ones, and without it the run is no success.
        StagedTables writeCodes;
        if (codes) writeCodes = [&](const std::string& folder) { writeCodesFile(folder, *codes); };
        Outcome outcome = direction == Mode::Exportar ? exportar(session, program.builders, writeCodes)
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
