/*
 * Reads the command line, opens the one table it names and prints its records or its layout. Wrong
 * arguments end in the usage text and status 64 before any file is touched; once the table is
 * being opened, failures arrive as exceptions and become a message and status 2. Everything goes
 * through the two streams given.
 */
#include "tools/table_tool.h"

#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/text.h"
#include "tables/dbf.h"
#include "tables/table_print.h"

namespace qv::tools {

namespace {

const char* const kUsage =
    "Uso: qv-tabla [--formato csv|texto] [--estructura] TABLA.DBF\n"
    "  --formato csv    los registros en CSV (UTF-8, con una fila de cabecera)\n"
    "  --formato texto  los registros en una tabla alineada (por omisión)\n"
    "  --estructura     los campos de la tabla (nombre, tipo, ancho, decimales) en lugar de los registros\n";

int usage(std::ostream& err, const std::string& message) {
    err << message << "\n" << kUsage;
    return 64;
}

// The text must be longer than the ending, so a file called just ".dbf" keeps its name and is not
// cut to nothing.
bool endsWithNoCase(const std::string& s, std::string_view tail) {
    return s.size() > tail.size() && base::equalNoCase(std::string_view(s).substr(s.size() - tail.size()), tail);
}

}  // namespace

int runTableTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    tables::PrintFormat format = tables::PrintFormat::Text;
    bool layout = false;
    std::string path;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--formato") {
            if (i + 1 == args.size()) return usage(err, "Falta el formato tras --formato (csv o texto).");
            const std::string& f = args[++i];
            if (f == "csv") format = tables::PrintFormat::Csv;
            else if (f == "texto") format = tables::PrintFormat::Text;
            else return usage(err, "Formato desconocido: " + base::quoted(f) + " (csv o texto).");
        } else if (a == "--estructura") {
            layout = true;
        } else if (a == "--ayuda" || a == "-h" || a == "--help") {
            out << kUsage;
            // Asking for help ends the run at once, whatever follows it, and goes to the normal
            // output as a success.
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is not an option and goes on as the table's name.
            return usage(err, "Opción desconocida: " + base::quoted(a) + ".");
        } else if (!path.empty()) {
            return usage(err, "Sobra el argumento " + base::quoted(a) + ": se muestra una sola tabla.");
        } else {
            path = a;
        }
    }
    if (path.empty()) return usage(err, "Falta la tabla que mostrar.");

    const std::string dir = base::directoryOf(path);
    std::string name = base::fileNameOf(path);
    // The table is opened by folder and bare name, so "ALUMNOS.DBF" and "alumnos" both work.
    if (endsWithNoCase(name, ".dbf")) name.resize(name.size() - 4);
    if (!base::directoryExists(dir)) {
        err << "No existe la carpeta " << base::quoted(dir) << ".\n";
        return 2;
    }
    try {
        tables::Table table;
        table.open(dir, name, tables::Table::Mode::Shared);
        if (layout) {
            // The level is told by the file's first byte, read here on its own. If that fails it
            // stays 0 and the layout is printed all the same.
            unsigned char version = 0;
            base::File file;
            if (!file.open(tables::findTableFile(dir, name), base::OpenMode::Read))
                (void)file.readExactlyAt(&version, 1, 0);
            tables::printLayout(table, tables::dbaseLevelName(version), format, out);
        } else {
            tables::printRecords(table, format, out);
        }
        // Flushed before the check, so that a write error still held in the buffer counts.
        out.flush();
        if (!out) {
            err << "No se pudo escribir la salida.\n";
            return 2;
        }
    } catch (const std::exception& e) {
        err << e.what() << "\n";
        return 2;
    }
    return 0;
}

}  // namespace qv::tools
