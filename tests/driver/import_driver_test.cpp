// The import driver's flows with a write-back of our own: what every write-back gets from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>

#include "base/error.h"
#include "base/platform.h"
#include "shell/console.h"
#include "shell/import_driver.h"
#include "support/fake_window.h"
#include "support/fault_platform.h"
#include "support/step_platform.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/exchange_dir.h"

namespace fs = std::filesystem;
using qv::shell::Outcome;
using qv::test::FakeWindow;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

const qv::tables::Layout kLayout = {{"NOMBRE", qv::tables::Kind::Text, 20}};

class ImportDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        input = folder.write("escuela.xml", "<raiz><item/></raiz>");
        for (const char* table : {"SOLUC", "UNO", "DOS"}) qv::tables::createTable(ktemp.str(), table, kLayout);
        writeBack.reminder = "Recuerde";
        writeBack.missingMessage = "No existe archivo XML.";
        writeBack.school = "Prueba";
        writeBack.rootName = "raiz";
        writeBack.tables = {"SOLUC", "UNO", "DOS"};
        writeBack.prepare = [](qv::xml::Document& doc, qv::shell::ExchangeTables&, qv::shell::Report&) {
            qv::xml::Node salida = doc.createElement("salida");
            doc.documentElement().appendChild(salida);
            return salida;
        };
        writeBack.write = [](qv::xml::ElementWriter& content, qv::shell::ExchangeTables& tables,
                             qv::shell::Report&) {
            content.start("tablas");
            content.attribute("soluc", static_cast<long long>(tables["SOLUC"].recordCount()));
            content.end();
        };
    }

    Outcome run() {
        window.answers.push_back(input);
        qv::shell::Session session(window, ktemp.str());
        session.values.NumParametros = 2;
        const Outcome outcome = qv::shell::importar(session, writeBack);
        resultado = session.values.ResultadoTransformacion;
        return outcome;
    }

    std::string output() const { return folder.file("ResultadoQuorvelescuela.xml"); }

    TempDir folder, ktemp;
    std::string input;
    qv::shell::WriteBack writeBack;
    FakeWindow window;
    int resultado = 0;
};

TEST_F(ImportDriverTest, WritesTheOutputBesideTheInput) {
    EXPECT_EQ(run(), Outcome::Completed);
    EXPECT_EQ(window.messages.front(), "Recuerde");
    EXPECT_EQ(window.messages.back(), "Proceso finalizado");
    // Its details name the file written, with its full path.
    EXPECT_EQ(window.details.back(), "Archivo escrito: «" + output() + "».");
    EXPECT_EQ(readFile(output()), "<?xml version=\"1.0\"?>\n<raiz><item/><salida><tablas soluc=\"0\"/></salida></raiz>\n");
    EXPECT_EQ(resultado, 1);
    // The tables are let go of: another program can hold them now.
    qv::tables::Table t;
    EXPECT_NO_THROW(t.open(ktemp.str(), "DOS", qv::tables::Table::Mode::Exclusive));
}

// A timetable that the timetabler left before the last export was made with codes that the
// export gave again: the run goes on, as the tables are all there, and says so with both times.
// A time in the same two seconds as the export's tables cannot be ordered on every file system.
TEST_F(ImportDriverTest, ATimetableOlderThanTheExportIsSaid) {
    using namespace std::chrono;
    // Noon on the first of December: the day is the same in every time zone a school is in.
    const auto at = [](int hour, int minute, int second) {
        return file_clock::from_sys(sys_days{2026y / December / 1} + hours(hour) + minutes(minute) + seconds(second));
    };
    const struct {
        const char* what;
        fs::file_time_type soluc;
        bool said;
    } cases[] = {
        {"an hour before the export", at(12, 0, 0), true},
        {"in the export's two seconds", at(12, 59, 59), false},
        {"after the export", at(14, 0, 0), false},
    };
    for (const auto& c : cases) {
        fs::last_write_time(ktemp.file("UNO.DBF"), at(12, 30, 0));
        fs::last_write_time(ktemp.file("DOS.DBF"), at(13, 0, 0));
        fs::last_write_time(ktemp.file("SOLUC.DBF"), c.soluc);
        window = FakeWindow();
        EXPECT_EQ(run(), Outcome::Completed) << c.what;
        EXPECT_EQ(resultado, 1) << c.what;
        const std::string& details = window.details.back();
        // Right after where the result went, above any list of placements a long report holds.
        const auto note = details.find("\nAtención: SOLUC, el horario que dejó Quorvel (01/12/2026 ");
        EXPECT_EQ(note != std::string::npos, c.said) << c.what << ": " << details;
        if (c.said) EXPECT_EQ(note, details.find('\n')) << details;
        if (note != std::string::npos) {
            EXPECT_NE(details.find("), es anterior a la última exportación\n  (DOS, 01/12/2026 ", note), std::string::npos)
                << details;
        }
    }
}

// The page is made from the output and its input once the output stands. A page that cannot be
// made (here the files are of no school system it knows) does not undo the output: the run
// completes and says so.
TEST_F(ImportDriverTest, APageThatCannotBeMadeIsSaidAndTheOutputStands) {
    writeBack.timetablePage = true;
    // The page of an earlier result does not stay beside the new one as if it were its page.
    folder.write("ResultadoQuorvelescuela.html", "<p>el horario de la importación anterior</p>");
    EXPECT_EQ(run(), Outcome::Completed);
    EXPECT_TRUE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(folder.file("ResultadoQuorvelescuela.html")));
    ASSERT_FALSE(window.details.empty());
    // Where the output went first, the page's trouble after it.
    EXPECT_EQ(window.details.back().rfind("Archivo escrito: «" + output() + "».\nPágina del horario no escrita: ", 0),
              0u)
        << window.details.back();
    EXPECT_EQ(resultado, 1);

    // An earlier page that cannot be removed (held open on Windows) stays, and is said to be
    // the earlier one.
    folder.write("ResultadoQuorvelescuela.html", "<p>el horario de la importación anterior</p>");
    qv::test::FaultPlatform faults;
    faults.failOn("removeFile", 1, std::make_error_code(std::errc::permission_denied));
    {
        const qv::base::ScopedPlatform scoped(faults);
        window = FakeWindow();
        EXPECT_EQ(run(), Outcome::Completed);
    }
    EXPECT_TRUE(faults.failed());
    EXPECT_NE(window.details.back().find("\n  La página «ResultadoQuorvelescuela.html» que hay junto al resultado es "
                                         "de una importación anterior."),
              std::string::npos)
        << window.details.back();
}

// An import is a run like any other: an export that a crash cut short is finished or undone
// first, and what an import killed while writing this output left beside it goes.
TEST_F(ImportDriverTest, CleansUpAfterRunsThatDied) {
    folder.write(".ResultadoQuorvelescuela.xml.tmp77-0", "de una importación matada");
    qv::test::StepPlatform recorder, dying;
    auto exportUno = [&] {
        qv::tables::ExchangeLock lock(ktemp.str());
        qv::tables::StagingFolder staging(ktemp.str());
        qv::tables::createTable(staging.path(), "UNO", {{"NUEVO", qv::tables::Kind::Text, 5}});
        staging.commit();
    };
    { qv::tables::ExchangeLock first(ktemp.str()); }  // so that both runs find the lock file
    {
        qv::base::ScopedPlatform seam(recorder);
        exportUno();
    }
    const auto& steps = recorder.steps();
    const auto moved = std::find_if(steps.begin(), steps.end(), [&](const auto& step) {
        return step.operation == "rename" && step.path == ktemp.file("UNO.DBF");
    });
    ASSERT_NE(moved, steps.end());
    createTable(ktemp.str(), "UNO", kLayout);
    {
        // Dies once the old UNO is set aside, before the new one is in its place.
        dying.crashAt(static_cast<int>(moved - steps.begin()) + 1);
        qv::base::ScopedPlatform seam(dying);
        EXPECT_THROW(exportUno(), qv::Error);
    }
    EXPECT_FALSE(fs::exists(ktemp.file("UNO.DBF")));

    EXPECT_EQ(run(), Outcome::Completed) << (window.errors.empty() ? "" : window.errors[0]);
    qv::tables::Table uno;
    uno.open(ktemp.str(), "UNO");
    EXPECT_TRUE(uno.hasField("NUEVO"));
    uno.close();
    for (const auto& e : fs::directory_iterator(ktemp.path()))
        EXPECT_NE(e.path().filename().string().rfind(qv::tables::kStagingPrefix, 0), 0u) << e.path();
    EXPECT_FALSE(fs::exists(folder.file(".ResultadoQuorvelescuela.xml.tmp77-0")));
    EXPECT_TRUE(fs::exists(output()));
}

// A full disk while the output is written: the run says so, and the output of an earlier run
// stays as it was, with nothing beside it.
TEST_F(ImportDriverTest, AFullDiskKeepsTheEarlierOutput) {
    ASSERT_EQ(run(), Outcome::Completed);
    const std::string earlier = readFile(output());
    for (const char* step : {"write", "flush", "close", "rename"}) {
        SCOPED_TRACE(step);
        window = FakeWindow();
        qv::test::FaultPlatform faults;
        {
            qv::base::ScopedPlatform seam(faults);
            // Only the output's own steps: the tables are opened and closed before it is written.
            writeBack.write = [&, write = writeBack.write](auto& content, auto& tables, auto& report) {
                faults.failOn(step);
                write(content, tables, report);
            };
            EXPECT_EQ(run(), Outcome::Failed);
        }
        writeBack.write = [](qv::xml::ElementWriter& content, qv::shell::ExchangeTables& tables, qv::shell::Report&) {
            content.start("tablas");
            content.attribute("soluc", static_cast<long long>(tables["SOLUC"].recordCount()));
            content.end();
        };
        EXPECT_TRUE(faults.failed());
        ASSERT_EQ(window.errors.size(), 1u);
        EXPECT_NE(window.errors[0].find("No queda espacio"), std::string::npos) << window.errors[0];
        EXPECT_EQ(readFile(output()), earlier);
        std::size_t beside = 0;
        for (const auto& e : fs::directory_iterator(folder.path())) beside += e.is_regular_file();
        EXPECT_EQ(beside, 2u);  // the input and the earlier output
    }
}

TEST_F(ImportDriverTest, MissingInput) {
    struct Case {
        const char* what;
        bool removeInput;
        bool removeSoluc;
        bool solucIsInput;
        bool xmlNamed, solucNamed;  // what the details say is missing
    };
    const Case cases[] = {
        {"no XML file", true, false, false, true, false},
        {"no XML file, SOLUC no input", true, true, false, true, false},
        {"no SOLUC, which counts as input", false, true, true, false, true},
        {"neither", true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = FakeWindow();
        if (c.removeInput) fs::remove(input);
        if (c.removeSoluc) fs::remove(ktemp.file("SOLUC.DBF"));
        writeBack.solucIsInput = c.solucIsInput;
        EXPECT_EQ(run(), Outcome::Missing);
        EXPECT_EQ(window.messages.back(), "No existe archivo XML.");
        // The details say which input is missing and where it was looked for.
        std::vector<std::string> lines;
        if (c.xmlNamed) lines.push_back("No existe el archivo «" + input + "».");
        if (c.solucNamed)
            lines.push_back("No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «" +
                            ktemp.str() + "».");
        std::string details;
        for (const auto& line : lines) details += (details.empty() ? "" : "\n") + line;
        EXPECT_EQ(window.details.back(), details);
        EXPECT_EQ(resultado, -1);
        EXPECT_FALSE(fs::exists(output()));
        SetUp();
    }
}

// Whatever a write-back throws, and wherever, the run ends with a message and leaves no output.
TEST_F(ImportDriverTest, EveryFailureBecomesAMessage) {
    struct Case {
        const char* what;
        std::function<void()> thrower;
        const char* message;
    };
    const Case cases[] = {
        {"our error", [] { throw qv::Error("La tabla «UNO» está dañada."); }, "La tabla «UNO» está dañada."},
        {"out of memory", [] { throw std::bad_alloc(); }, "No hay memoria suficiente para terminar el proceso."},
        {"a file system error",
         [] { throw fs::filesystem_error("sin sitio", std::make_error_code(std::errc::no_space_on_device)); },
         "sin sitio"},
        {"something else", [] { throw 7; }, "El proceso se ha detenido por un error inesperado."},
    };
    for (const bool whileWriting : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (whileWriting ? " while writing" : " while preparing"));
            window = FakeWindow();
            auto prepare = writeBack.prepare;
            auto write = writeBack.write;
            if (whileWriting)
                writeBack.write = [&](auto&, auto&, auto&) { c.thrower(); };
            else
                writeBack.prepare = [&](auto&, auto&, auto&) -> qv::xml::Node { c.thrower(); return {}; };
            EXPECT_EQ(run(), Outcome::Failed);
            ASSERT_EQ(window.errors.size(), 1u);
            EXPECT_NE(window.errors[0].find(c.message), std::string::npos) << window.errors[0];
            EXPECT_EQ(resultado, 0);
            EXPECT_FALSE(fs::exists(output()));
            writeBack.prepare = prepare;
            writeBack.write = write;
        }
    }
}

// The system refusing the output (a folder the user may not write in, a file another program
// keeps) stops the run with the system's reason in Spanish, and the earlier output stays whole.
class RefusingPlatform : public qv::base::ForwardingPlatform {
public:
    std::string step;  // "create" or "replace"
    std::error_code error;
    std::error_code open(const std::string& path, qv::base::OpenMode mode, qv::base::Handle& handle) override {
        if (step == "create" && mode == qv::base::OpenMode::CreateNew) return error;
        return ForwardingPlatform::open(path, mode, handle);
    }
    std::error_code rename(const std::string& from, const std::string& to) override {
        if (step == "replace") return error;
        return ForwardingPlatform::rename(from, to);
    }
};

TEST_F(ImportDriverTest, TheSystemRefusingTheOutputIsAMessageAndTheOldOutputStays) {
    const struct {
        const char* step;
        std::errc error;
        const char* reason;
    } cases[] = {
        {"create", std::errc::permission_denied, "Permiso denegado"},
        {"create", std::errc::read_only_file_system, "Sistema de archivos de solo lectura"},
        {"replace", std::errc::permission_denied, "Permiso denegado"},
        {"replace", std::errc::resource_unavailable_try_again, "Otro programa tiene el archivo abierto o bloqueado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + ": " + c.reason);
        folder.write("ResultadoQuorvelescuela.xml", "anterior");
        window = FakeWindow();
        RefusingPlatform refusing;
        refusing.step = c.step;
        refusing.error = std::make_error_code(c.error);
        Outcome outcome;
        {
            qv::base::ScopedPlatform scoped(refusing);
            outcome = run();
        }
        EXPECT_EQ(outcome, Outcome::Failed);
        ASSERT_EQ(window.errors.size(), 1u);
        EXPECT_NE(window.errors[0].find("ResultadoQuorvelescuela.xml"), std::string::npos) << window.errors[0];
        EXPECT_NE(window.errors[0].find(c.reason), std::string::npos) << window.errors[0];
        EXPECT_EQ(resultado, 0);
        EXPECT_EQ(readFile(output()), "anterior");
        EXPECT_EQ(readFile(input), "<raiz><item/></raiz>");
        std::size_t entries = 0;
        for (const auto& e : fs::directory_iterator(folder.path())) entries += e.is_regular_file() ? 1 : 0;
        EXPECT_EQ(entries, 2u) << "no temporary file left";
    }
}

TEST_F(ImportDriverTest, InputRefusedBeforeAnythingIsWritten) {
    struct Case {
        const char* content;
        const char* message;
    };
    const Case cases[] = {
        {"<raiz>", "» no es válido (línea 1, columna 7): el archivo termina antes de que se cierre el elemento «raiz»"},
        {"<otra/>", "no es un archivo XML de Prueba: su elemento raíz es «otra» y debería ser «raiz»."},
        // Saved as UTF-8 by an editor that kept the old declaration.
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><raiz>Ram\xC3\xB3n</raiz>",
         "» no es válido (línea 1): empieza con la marca de UTF-8, pero su declaración dice que está en "
         "«ISO-8859-1»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        window = FakeWindow();
        folder.write("escuela.xml", c.content);
        EXPECT_EQ(run(), Outcome::Failed);
        ASSERT_EQ(window.errors.size(), 1u);
        EXPECT_NE(window.errors[0].find(c.message), std::string::npos) << window.errors[0];
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_EQ(readFile(input), c.content);
    }
}

// The tables are opened in the write-back's order, so the message names the first that is
// missing, and those opened before it are let go of.
TEST_F(ImportDriverTest, TablesOpenInTheGivenOrder) {
    fs::remove(ktemp.file("UNO.DBF"));
    fs::remove(ktemp.file("DOS.DBF"));
    writeBack.tables = {"SOLUC", "DOS", "UNO"};
    EXPECT_EQ(run(), Outcome::Failed);
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_NE(window.errors[0].find("«DOS»"), std::string::npos) << window.errors[0];
    qv::tables::Table t;
    EXPECT_NO_THROW(t.open(ktemp.str(), "SOLUC", qv::tables::Table::Mode::Exclusive));
}

// Nothing escapes the command line bare: a failure around the run is a message and status 2.
TEST(CliFailures, AnExceptionAroundTheRunIsAMessage) {
    TempDir folder;
    const std::string xml = folder.write("a.xml", "<raiz/>");
    qv::shell::CliProgram program{"prueba-cli", "Prueba", "Prueba", [] { return std::vector<qv::shell::Builder>{}; },
                                  [](qv::shell::Session&) -> Outcome { throw std::bad_alloc(); }};
    std::ostringstream out, err;
    EXPECT_EQ(qv::shell::runCli(program, {"importar", xml, "--ktemp", folder.str()}, out, err), 2);
    EXPECT_NE(err.str().find("No hay memoria suficiente"), std::string::npos) << err.str();
}

}  // namespace
