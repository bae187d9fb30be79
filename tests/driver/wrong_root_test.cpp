// A file of the other school system (or of none, or a timetable written back) given to a
// converter's export: refused with what it is, and the previous export left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "gestion_aula/ferrondo.h"
#include "shell/console.h"
#include "sigad/maltesor.h"
#include "support/cli_programs.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

const std::string kData = QV_TEST_DATA_DIR;

const qv::shell::CliProgram& kFerrondo = qv::test::kFerrondoCli;
const qv::shell::CliProgram& kMaltesor = qv::test::kMaltesorCli;

// Maps each file name in the folder, without descending into subfolders, to its whole content.
// Being a sorted map, two snapshots compare equal whatever order the directory is listed in, and a
// file added, removed or changed makes them differ.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = readFile(e.path().string());
    return files;
}

TEST(WrongRoot, ExportStopsAndTheEarlierExportStays) {
    struct Case {
        const char* what;
        const qv::shell::CliProgram* program;
        std::string goodFile;
        std::string wrongContent;
        // Only a part of the message, so that the text around it, which the test does not fix, may
        // vary.
        const char* says;
    };
    // The first four cases fail on the root's name, which must match exactly: letter case counts,
    // and so does a prefix, even with its namespace declared. The last has the right root,
    // «centro», and is refused for what it contains.
    const Case cases[] = {
        {"a SIGAD file given to Ferrondo", &kFerrondo, kData + "/ga_small_school.xml",
         readFile(kData + "/sigad_small_school.xml"),
         "no es un archivo XML de Gestión Aula: su elemento raíz es «centro» y debería ser «datosGHC»."},
        {"a Gestión Aula file given to Maltesor", &kMaltesor, kData + "/sigad_small_school.xml",
         readFile(kData + "/ga_small_school.xml"),
         "no es un archivo XML de SIGAD: su elemento raíz es «datosGHC» y debería ser «centro»."},
        {"a root of letter case other than datosGHC", &kFerrondo, kData + "/ga_small_school.xml",
         "<DatosGHC><materias/></DatosGHC>", "su elemento raíz es «DatosGHC» y debería ser «datosGHC»."},
        {"a prefixed root", &kMaltesor, kData + "/sigad_small_school.xml", "<s:centro xmlns:s=\"urn:x\"/>",
         "su elemento raíz es «s:centro» y debería ser «centro»."},
        // Beside the school's file, with a name much like it: its tables would all be empty.
        {"a timetable Maltesor wrote for SIGAD", &kMaltesor, kData + "/sigad_small_school.xml",
         "<centro codigo_interno=\"1\" nombre=\"IES\" curso=\"2026\" fecha_exportacion=\"1/9/26\" "
         "version=\"1\"><solucion_horario><dsolucion casig=\"M01\" dia=\"1\" hora=\"1\"/>"
         "</solucion_horario></centro>",
         "es un horario que Maltesor escribió para SIGAD: tiene «solucion_horario» y ninguno de los datos del "
         "centro"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir ktemp, folder;
        std::ostringstream out, err;
        // A good export has to fill the exchange directory first, since the test is about keeping
        // its tables. ASSERT leaves the whole test here, as the checks below would mean nothing
        // without them.
        ASSERT_EQ(qv::shell::runCli(*c.program, {"exportar", c.goodFile, "--ktemp", ktemp.str()}, out, err),
                  qv::shell::kExitCompleted)
            << err.str();
        const auto before = snapshot(ktemp.path());
        // Two empty snapshots would compare equal and prove nothing.
        ASSERT_FALSE(before.empty());

        const std::string wrong = folder.write("otro.xml", c.wrongContent);
        // Both orders run on the same directory and are compared with the same snapshot, so a
        // change made by the first would show in the second as well.
        for (const char* order : {"exportar", "comprobar"}) {
            SCOPED_TRACE(order);
            std::ostringstream out2, err2;
            EXPECT_EQ(qv::shell::runCli(*c.program, {order, wrong, "--ktemp", ktemp.str()}, out2, err2),
                      qv::shell::kExitFailed);
            EXPECT_NE(err2.str().find(c.says), std::string::npos) << err2.str();
            // The closing words of a completed run must not appear beside the error.
            EXPECT_EQ(out2.str().find("Proceso finalizado"), std::string::npos) << out2.str();
            EXPECT_EQ(snapshot(ktemp.path()), before);
        }
    }
}

}  // namespace
