// Files named relative to the current folder, as on a command line: the report and the
// messages name them in full, so that the user finds them from anywhere.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "support/cli_programs.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

namespace fs = std::filesystem;

namespace {

// Runs in `dir` for as long as it lives, then where it ran before.
class InFolder {
public:
    explicit InFolder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
    ~InFolder() { fs::current_path(before_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    fs::path before_;
};

// The timetabler's solution with no placement.
void writeEmptySoluc(const std::string& dir) {
    qv::tables::Layout soluc;
    for (const char* field : {"ASIG", "PROF", "CODGRUPO", "AULA", "TAREA"})
        soluc.push_back({field, qv::tables::Kind::Text, 4});
    for (const char* field : {"DIA", "HORA", "SESIONES"}) soluc.push_back({field, qv::tables::Kind::Real, 0});
    qv::tables::createTable(dir, "SOLUC", soluc);
}

TEST(RelativePaths, TheReportAndTheMissingInputsNameTheirPathsInFull) {
    qv::test::TempDir work;
    fs::create_directories(work.path() / "KTEMP");
    fs::create_directories(work.path() / "datos");
    fs::copy_file(fs::path(QV_TEST_DATA_DIR) / "ga_small_school.xml", work.path() / "datos" / "centro.xml");
    const InFolder in(work.path());
    const std::string here = fs::current_path().string();

    struct Case {
        const char* what;
        const qv::shell::CliProgram* program;
        std::vector<std::string> args;
        bool withSoluc;
        int status;
        std::string said;  // lines of the output, in turn
        std::string saidLast = {};  // and one of its last lines
    } const cases[] = {
        {"export", &qv::test::kFerrondoCli, {"exportar", "datos/centro.xml", "--ktemp", "./KTEMP"}, false, 0,
         "Proceso finalizado\nTablas escritas en la carpeta de intercambio «" + here + "/KTEMP».\n"},
        {"import", &qv::test::kFerrondoCli, {"importar", "./datos/centro.xml", "--ktemp", "KTEMP"}, true, 0,
         "Proceso finalizado\nArchivo escrito: «" + here + "/datos/ResultadoQuorvelcentro.xml».\n",
         "\nHorario: " + here + "/datos/ResultadoQuorvelcentro.html\n"},
        {"missing file", &qv::test::kFerrondoCli, {"exportar", "datos/falta.xml", "--ktemp", "KTEMP"}, false, 1,
         "No existe archivo\nNo existe el archivo «" + here + "/datos/falta.xml».\n"},
        {"missing file and solution", &qv::test::kMaltesorCli, {"importar", "falta.xml", "--ktemp", "KTEMP"},
         false, 1,
         "No existe archivo XML o Solución.\nNo existe el archivo «" + here + "/falta.xml».\n"
         "No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «" + here +
             "/KTEMP».\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(work.path() / "KTEMP" / "SOLUC.DBF");
        if (c.withSoluc) writeEmptySoluc("KTEMP");
        std::ostringstream out, err;
        EXPECT_EQ(qv::shell::runCli(*c.program, c.args, out, err), c.status) << err.str();
        EXPECT_NE(out.str().find(c.said), std::string::npos) << out.str();
        EXPECT_NE(out.str().find(c.saidLast), std::string::npos) << out.str();
    }
}

}  // namespace
