// comprobar (the export into a temporary folder) and --codigos (the codes side by side), on the
// real builders of both converters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "base/file.h"
#include "gestion_aula/ferrondo.h"
#include "shell/console.h"
#include "sigad/maltesor.h"
#include "support/environment.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

namespace fs = std::filesystem;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

const std::string kData = QV_TEST_DATA_DIR;

const qv::shell::CliProgram kFerrondo{"ferrondo-cli", qv::ga::kTitle, "Gestión Aula", &qv::ga::builders,
                                      [](qv::shell::Session&) { return qv::shell::Outcome::Failed; }};
const qv::shell::CliProgram kMaltesor{"maltesor-cli", qv::sigad::kTitle, "SIGAD", [] { return qv::sigad::builders(); },
                                      [](qv::shell::Session&) { return qv::shell::Outcome::Failed; }};

// Every file under a folder with its content, to tell whether anything changed.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        files[fs::relative(e.path(), dir).string()] = e.is_regular_file() ? readFile(e.path().string()) : "<carpeta>";
    return files;
}

class Comprobar : public ::testing::Test {
protected:
    TempDir ktemp, input, temporary, output;
    std::ostringstream out, err;

    void SetUp() override {
        // The old tables of an earlier export, which comprobar must leave as they are.
        ktemp.write("ASIGNOMT.DBF", "viejas materias");
        ktemp.write("PROFT.DBF", "viejos profesores");
        ktemp.write("PROFT.MDX", "su índice");
        // Where comprobar makes its folder, to see that it goes when the run ends.
        qv::test::setEnvironment("TMPDIR", temporary.str());
        qv::test::setEnvironment("KTEMP", ktemp.str());
    }
    void TearDown() override {
        qv::test::setEnvironment("TMPDIR", std::nullopt);
        qv::test::setEnvironment("KTEMP", std::nullopt);
    }
    int run(const qv::shell::CliProgram& program, std::vector<std::string> args) {
        out.str("");
        err.str("");
        return qv::shell::runCli(program, args, out, err);
    }
};

TEST_F(Comprobar, ACompleteExportIsReportedAndTheExchangeDirectoryStaysByteIdentical) {
    const auto before = snapshot(ktemp.path());
    struct Case {
        const qv::shell::CliProgram* program;
        std::string file;
        const char* lastTable;
    } cases[] = {{&kFerrondo, kData + "/ga_small_school.xml", "DIASHORAST"},
                 {&kMaltesor, kData + "/sigad_small_school.xml", "ASIGT"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program->name);
        for (const std::vector<std::string>& extra :
             {std::vector<std::string>{}, {"--ktemp", ktemp.str()}, {"--codigos", output.file("c.csv")}}) {
            std::vector<std::string> args{"comprobar", c.file};
            args.insert(args.end(), extra.begin(), extra.end());
            EXPECT_EQ(run(*c.program, args), 0) << err.str();
            EXPECT_EQ(out.str().rfind("La exportación se completaría.\n", 0), 0u) << out.str();
            EXPECT_NE(out.str().find("ASIGNOMT: "), std::string::npos) << out.str();
            EXPECT_NE(out.str().find(std::string(c.lastTable) + ": "), std::string::npos) << out.str();
            EXPECT_EQ(out.str().find("Proceso finalizado"), std::string::npos);
            EXPECT_EQ(snapshot(ktemp.path()), before);
            EXPECT_TRUE(fs::is_empty(temporary.path()));
        }
    }
    // Even a missing exchange directory does not matter to a check.
    qv::test::setEnvironment("KTEMP", ktemp.file("no-existe"));
    EXPECT_EQ(run(kMaltesor, {"COMPROBAR", kData + "/sigad_small_school.xml"}), 0) << err.str();
}

// A check killed before its end (Ctrl+C) leaves its folder: the next one removes every folder of
// a check whose lock nobody holds, and nothing else.
TEST_F(Comprobar, TheFoldersOfKilledChecksAreRemovedByTheNext) {
    const auto folderWithLock = [this](const std::string& name) {
        fs::create_directory(temporary.path() / name);
        temporary.write(name + "/.qv-en-uso", "");
        temporary.write(name + "/ASIGT.DBF", "tablas de una comprobación matada");
    };
    folderWithLock("qv-comprobar-11");  // killed
    folderWithLock("qv-comprobar-12");  // still running: its lock is held
    fs::create_directory(temporary.path() / "qv-comprobar-13");  // made a moment ago, no lock yet
    folderWithLock("otro-programa");
    qv::base::File held;
    ASSERT_FALSE(held.open(temporary.file("qv-comprobar-12/.qv-en-uso"), qv::base::OpenMode::Read));
    ASSERT_FALSE(held.lock(qv::base::LockKind::Exclusive));

    EXPECT_EQ(run(kMaltesor, {"comprobar", kData + "/sigad_small_school.xml"}), 0) << err.str();
    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(temporary.path())) left.insert(e.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"qv-comprobar-12", "qv-comprobar-13", "otro-programa"}));
    EXPECT_TRUE(fs::exists(temporary.file("qv-comprobar-12/ASIGT.DBF")));
    held.close();
    fs::remove_all(temporary.path() / "qv-comprobar-12");
    fs::remove_all(temporary.path() / "qv-comprobar-13");
    fs::remove_all(temporary.path() / "otro-programa");
}

TEST_F(Comprobar, WhereTheExportWouldStopItSaysSoAndChangesNothing) {
    std::string school = readFile(kData + "/sigad_small_school.xml");
    const std::string gym = "capacidad_alumnos=\"\"";
    ASSERT_NE(school.find(gym), std::string::npos);
    school.replace(school.find(gym), gym.size(), "capacidad_alumnos=\"muchos\"");
    const std::string bad = input.write("mal.xml", school);
    const auto before = snapshot(ktemp.path());

    EXPECT_EQ(run(kMaltesor, {"comprobar", bad, "--codigos", output.file("c.csv")}), 2);
    EXPECT_EQ(err.str(),
              "La exportación se detendría con este error:\n"
              "'muchos' no es un valor entero válido para el campo 'MAXALUM', en daula nº 2 (línea 17).\n");
    // What was done before the stop is still told.
    EXPECT_NE(out.str().find("PROFT: 3 registros escritos"), std::string::npos) << out.str();
    EXPECT_FALSE(fs::exists(output.file("c.csv")));
    EXPECT_EQ(snapshot(ktemp.path()), before);
    EXPECT_TRUE(fs::is_empty(temporary.path()));

    EXPECT_EQ(run(kMaltesor, {"comprobar", input.file("falta.xml")}), 1);
    EXPECT_EQ(err.str(), "No existe archivo\n");
    EXPECT_EQ(run(kFerrondo, {"comprobar", input.write("roto.xml", "<datosGHC><materias>")}), 2);
    EXPECT_NE(err.str().find("El archivo XML «" + input.file("roto.xml") + "» no es válido (línea 1"), std::string::npos) << err.str();
    EXPECT_EQ(snapshot(ktemp.path()), before);
}

TEST_F(Comprobar, CodesFileHasOneRowPerCodeWithNameAndIdentifier) {
    const std::string csv = output.file("codigos.csv");
    ASSERT_EQ(run(kMaltesor, {"exportar", kData + "/sigad_small_school.xml", "--codigos", csv}), 0) << err.str();
    const std::string sigad = readFile(csv);
    EXPECT_EQ(sigad.rfind("\xEF\xBB\xBFtabla,c\xC3\xB3""digo,nombre,identificador\r\n", 0), 0u) << sigad;
    // Each SIGAD code beside the input's own identifier; the second "jgarcia" was numbered.
    for (const char* row : {"PROFT,JGARCIA,", "PROFT,jgarcia1,", "GRUPOST,", "AULAT,"})
        EXPECT_NE(sigad.find(row), std::string::npos) << row << "\n" << sigad;
    EXPECT_NE(sigad.find(",2001\r\n"), std::string::npos) << sigad;
    EXPECT_NE(sigad.find(",2003\r\n"), std::string::npos) << sigad;
    EXPECT_NE(sigad.find(",3002\r\n"), std::string::npos) << sigad;
    EXPECT_NE(sigad.find(",4003\r\n"), std::string::npos) << sigad;
    EXPECT_NE(sigad.find("ASIGNOMT,MAT,Matem\xC3\xA1ticas,1002\r\n"), std::string::npos) << sigad;

    // What comprobar writes is what exportar writes.
    const std::string checked = output.file("comprobado.csv");
    ASSERT_EQ(run(kMaltesor, {"comprobar", kData + "/sigad_small_school.xml", "--codigos", checked}), 0);
    EXPECT_EQ(readFile(checked), sigad);

    // Gestión Aula has no identifiers of its own; its names with a comma are quoted.
    ASSERT_EQ(run(kFerrondo, {"exportar", kData + "/ga_small_school.xml", "--codigos=" + csv}), 0) << err.str();
    const std::string ga = readFile(csv);
    EXPECT_NE(ga.find("ASIGNOMT,Matem\xC3\xA1tica,Matem\xC3\xA1ticas,\r\n"), std::string::npos) << ga;
    EXPECT_NE(ga.find("ASIGNOMT,Matem\xC3\xA1tic1,Matem\xC3\xA1ticas II,\r\n"), std::string::npos) << ga;
    EXPECT_NE(ga.find("PROFT,GARC\xC3\x8D""A,\"Garc\xC3\xAD""a L\xC3\xB3pez, Mar\xC3\xAD""a \xC3\x81ngeles\",\r\n"),
              std::string::npos)
        << ga;
    EXPECT_NE(ga.find("PROFT,garc\xC3\xAD""a1,"), std::string::npos) << ga;
    // As many rows as the code tables hold records.
    std::size_t records = 0;
    for (const char* table : {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST"}) {
        qv::tables::Table t;
        t.open(ktemp.str(), table);
        for (t.first(); !t.eof(); t.next()) ++records;
    }
    std::size_t rows = 0;
    for (std::size_t p = 0; (p = ga.find("\r\n", p)) != std::string::npos; p += 2) ++rows;
    EXPECT_EQ(rows, records + 1);  // the header
}

TEST_F(Comprobar, CodesFileErrors) {
    EXPECT_EQ(run(kMaltesor, {"importar", kData + "/sigad_small_school.xml", "--codigos", output.file("c.csv")}), 64);
    EXPECT_NE(err.str().find("--codigos va con exportar o comprobar"), std::string::npos) << err.str();
    EXPECT_EQ(run(kMaltesor, {"comprobar", kData + "/sigad_small_school.xml", "--codigos"}), 64);
    EXPECT_NE(err.str().find("falta el archivo tras --codigos"), std::string::npos) << err.str();

    // The file asked for cannot be written: the run is no success, said so before anything is
    // replaced, and the tables stay as they were.
    const std::string nowhere = output.file("no-existe/c.csv");
    const auto before = snapshot(ktemp.path());
    EXPECT_EQ(run(kMaltesor, {"exportar", kData + "/sigad_small_school.xml", "--codigos", nowhere}), 2);
    EXPECT_EQ(out.str().find("Proceso finalizado"), std::string::npos) << out.str();
    auto after = snapshot(ktemp.path());
    after.erase(".qv-lock");  // the lock file of the run stays, empty, for the next one
    EXPECT_EQ(after, before);
    EXPECT_EQ(err.str().rfind("No se puede escribir el archivo de códigos «" + nowhere + "»: ", 0), 0u) << err.str();
    EXPECT_EQ(run(kMaltesor, {"comprobar", kData + "/sigad_small_school.xml", "--codigos", nowhere}), 2);
    EXPECT_EQ(err.str().rfind("No se puede escribir el archivo de códigos «" + nowhere + "»: ", 0), 0u) << err.str();
    EXPECT_TRUE(fs::is_empty(temporary.path()));
}

}  // namespace

// Every kind of change an export makes, on one small school per converter, line for line as
// comprobar and exportar print it: each kind's count, then its lines, each element by its number
// among its kind and its line in the file. A "?" is named where the input holds its character
// (an attribute converted after others were read included), and not for an element passed over.
TEST_F(Comprobar, TheReportNamesEveryChangeWithItsPlaceInTheInput) {
    const std::string long86 =
        "Pérez Martínez de la Fuente y Sánchez-Villalobos, Luis María de los Ángeles del Carmen";
    struct Case {
        const qv::shell::CliProgram* program;
        const char* file;
        std::string report;
    } const cases[] = {
        {&kFerrondo, "ga_report.xml",
         "ASIGNOMT: 2 registros escritos\n"
         "PROFT: 2 registros escritos\n"
         "AULAT: 0 registros escritos\n"
         "GRUPOST: 0 registros escritos\n"
         "ASIGT: 1 registro escrito\n"
         "DIASHORAST: 0 registros escritos\n"
         "Omitidos: 2\n"
         "  materia nº 3 (línea 7): la materia «Lengua» está repetida\n"
         "  sesion nº 1 (línea 20, sesión 7): la materia «Latín \xE7\x8E\x8B» no está en ASIGNOMT\n"
         "Códigos cambiados para que no se repitan: 1\n"
         "  PROFT: «perez» → «perez1», «Pérez Martínez de la Fuente y Sánchez-Villalobos, Luis María de los "
         "Ángeles del …»\n"
         "Textos cortados a la anchura de su campo: 1\n"
         "  PROFT, NOMBRE del registro 2 («perez1»): 80 de 86 caracteres, «" + long86 + "»\n"
         "Caracteres que Windows-1252 no tiene, escritos como «?»: 1\n"
         "  U+738B «\xE7\x8E\x8B» en «materia» (línea 6)\n"},
        {&kMaltesor, "sigad_report.xml",
         "ASIGNOMT: 3 registros escritos\n"
         "PROFT: 1 registro escrito\n"
         "AULAT: 0 registros escritos\n"
         "GRUPOST: 0 registros escritos\n"
         "ASIGT: 1 registro escrito\n"
         "Omitidos: 2\n"
         "  dmaterias nº 3 (línea 7, codigo '9'): la abreviatura 'GUAR' es igual al código de actividad\n"
         "  dasignatura nº 2 (línea 14): le falta el atributo 'nhoras'\n"
         "Incompletos: 1\n"
         "  dasignatura nº 1 (línea 13): el grupo '4王' no se encuentra (CGRUP vacío)\n"
         "Códigos cambiados para que no se repitan: 1\n"
         "  ASIGNOMT: «MAT» → «MAT1», «Matemáticas ?»\n"
         "Textos cortados a la anchura de su campo: 1\n"
         "  PROFT, DEPART del registro 1 («LPEREZ»): 40 de 55 caracteres, "
         "«Departamento de Lengua Castellana y Literatura Española»\n"
         "Caracteres que Windows-1252 no tiene, escritos como «?»: 2\n"
         "  U+738B «\xE7\x8E\x8B» en el atributo «nombre» de «dmaterias» (línea 6)\n"
         "  U+738B «\xE7\x8E\x8B» en el atributo «cgrupo» de «dasignatura» (línea 13)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(run(*c.program, {"comprobar", kData + "/" + c.file}), 0) << err.str();
        EXPECT_EQ(out.str(), "La exportación se completaría.\n" + c.report);
        ASSERT_EQ(run(*c.program, {"exportar", kData + "/" + c.file}), 0) << err.str();
        EXPECT_EQ(out.str(), "Proceso finalizado\nTablas escritas en la carpeta de intercambio «" + ktemp.str() +
                                 "».\n" + c.report);
    }
}
