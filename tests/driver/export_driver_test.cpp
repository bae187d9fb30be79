// The export driver's flows, with a scripted window and small builders of our own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "shell/console.h"
#include "shell/export_driver.h"
#include "support/fake_window.h"
#include "support/fault_platform.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/exchange_dir.h"
#include "base/error.h"

namespace fs = std::filesystem;
using qv::shell::Builder;
using qv::shell::BuildContext;
using qv::shell::Outcome;
using qv::test::FakeWindow;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

// One text column is enough for all the tables here: itemsBuilder fills NOMBRE and readNames reads
// it back, so a table's content can be compared as a plain list of names in record order.
const qv::tables::Layout kLayout = {{"NOMBRE", qv::tables::Kind::Text, 20}};

// Writes table `name` with one record per <item> of the document.
Builder itemsBuilder(const std::string& table) {
    // The table's name is captured by copy, since the builder runs long after this call has
    // returned. It writes to the folder that ctx names and not to the exchange directory itself,
    // which leaves the driver to decide where the tables of an unfinished run live.
    return [table](BuildContext& ctx) {
        qv::tables::createTable(ctx.dir, table, kLayout);
        qv::tables::Table t;
        t.open(ctx.dir, table);
        std::size_t n = 0;
        for (const auto& item : ctx.doc.selectNodes("/raiz/item")) {
            t.append();
            t.setText("NOMBRE", item.text());
            t.post();
            ++n;
        }
        // The count comes from the records really posted and ends up in the details shown to the
        // user: the two items of centro.xml give "UNO: 2 registros escritos".
        ctx.report.tableWritten(table, n);
    };
}

// Throws before it writes anything, with a text of its own that the tests then expect in the
// window unchanged.
Builder failingBuilder() {
    return [](BuildContext&) { throw qv::Error("'x' no es un valor entero válido"); };
}

std::vector<std::string> readNames(const std::string& dir, const std::string& table) {
    qv::tables::Table t;
    t.open(dir, table);
    std::vector<std::string> names;
    for (t.first(); !t.eof(); t.next()) names.push_back(t.text("NOMBRE"));
    return names;
}

// Takes any subfolder for a leftover of a run. That holds because the tests that call it create no
// folders in the exchange directory; the lock file is no folder and does not count.
bool hasStagingLeft(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_directory()) return true;
    return false;
}

class ExportDriverTest : public ::testing::Test {
protected:
    TempDir ktemp;
    TempDir input;
    FakeWindow window;
    // Declared after the window and the directory because members are built in order of
    // declaration and the session needs both. It works on this very window object, so a test that
    // assigns a fresh FakeWindow to it resets what the session reports to.
    qv::shell::Session session{window, ktemp.str()};
    std::string xml = input.write("centro.xml", "<raiz><item>uno</item><item>dos</item></raiz>");
    // Shows whether the driver got as far as asking for builders: it must not grow when no input
    // file was found or chosen.
    int factoryCalls = 0;
    // Both tables come from the same items, so after a completed run UNO and DOS hold the same
    // names.
    qv::shell::BuilderFactory factory = [this] {
        ++factoryCalls;
        return std::vector<Builder>{itemsBuilder("UNO"), itemsBuilder("DOS")};
    };
};

TEST_F(ExportDriverTest, CompletedRunWritesTablesReportsAndSetsResult) {
    // Set here so that the disabled buttons checked below have a cause. NumParametros keeps its
    // initial value, which is the case of a program started alone.
    session.disableAfterRun = true;
    window.answers = {xml};
    EXPECT_EQ(qv::shell::exportar(session, factory), Outcome::Completed);

    EXPECT_EQ(readNames(ktemp.str(), "UNO"), (std::vector<std::string>{"uno", "dos"}));
    EXPECT_EQ(readNames(ktemp.str(), "DOS"), (std::vector<std::string>{"uno", "dos"}));
    ASSERT_EQ(window.messages, std::vector<std::string>{"Proceso finalizado"});
    // The details say first where the tables went, then what each received.
    EXPECT_EQ(window.details[0], "Tablas escritas en la carpeta de intercambio «" + ktemp.str() +
                                     "».\nUNO: 2 registros escritos\nDOS: 2 registros escritos");
    EXPECT_EQ(session.values.ResultadoTransformacion, 1);
    EXPECT_EQ(session.values.FicheroXML, xml);
    EXPECT_TRUE(window.buttonsDisabled);
    EXPECT_FALSE(window.closed);  // alone, the window stays open
    EXPECT_FALSE(window.busy);
    EXPECT_FALSE(hasStagingLeft(ktemp.str()));
}

TEST_F(ExportDriverTest, CompletedRunInTimetablerModeCloses) {
    // The value 2 is how these tests mark a start by the timetabler. Here it makes the window
    // close after success, where the test above expects it to stay open.
    session.values.NumParametros = 2;
    window.answers = {xml};
    EXPECT_EQ(qv::shell::exportar(session, factory), Outcome::Completed);
    EXPECT_TRUE(window.closed);
    EXPECT_EQ(session.values.ResultadoTransformacion, 1);
}

TEST_F(ExportDriverTest, NewTablesReplaceOldOnesWhateverTheirCaseAndDropTheirIndex) {
    qv::tables::createTable(ktemp.str(), "UNO", kLayout);
    // createTable names the file in capitals, so the old table is renamed to get a spelling that
    // differs from the new one's; the index gets a third spelling. Both must be recognised as
    // belonging to UNO.
    fs::rename(ktemp.file("UNO.DBF"), ktemp.file("uno.dbf"));
    ktemp.write("Uno.mdx", "stale index");
    window.answers = {xml};
    ASSERT_EQ(qv::shell::exportar(session, factory), Outcome::Completed);
    // By the folder's own names, which a system that ignores letter case also keeps.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(ktemp.path())) names.push_back(e.path().filename().string());
    EXPECT_NE(std::find(names.begin(), names.end(), "UNO.DBF"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "uno.dbf"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "Uno.mdx"), names.end());
    // The old table had no records, so two names prove that the new one took its place.
    EXPECT_EQ(readNames(ktemp.str(), "UNO").size(), 2u);
}

struct MissingCase {
    const char* name;
    bool timetablerMode;
    bool cancel;  // else a path that does not exist
    // -1 where the timetabler waits for an answer, 0 where the program runs alone and the result
    // keeps its initial value.
    int expectedResult;
    bool expectClosed;
    const char* details;  // "{path}" stands for the path that was looked for
};

// Joins the fixture's session, window and factory to the parameter, so that one test body serves
// each way of ending up without a file.
class MissingFileTest : public ExportDriverTest, public ::testing::WithParamInterface<MissingCase> {};

// Started by the timetabler, a cancelled dialog is told as a missing file is, so that the
// timetabler learns that nothing was converted.
TEST_P(MissingFileTest, ReportsNoFileAndTouchesNoTable) {
    const MissingCase& c = GetParam();
    session.values.NumParametros = c.timetablerMode ? 2 : 0;
    // With no answer prepared, the scripted dialog acts as cancelled; otherwise it returns a path
    // inside the input folder where nothing was written.
    if (!c.cancel) window.answers = {input.file("no-existe.xml")};
    EXPECT_EQ(qv::shell::exportar(session, factory), Outcome::Missing);
    EXPECT_EQ(window.messages, std::vector<std::string>{"No existe archivo"});
    std::string details = c.details;
    // The path is known only at run time, as the folder is temporary, so the six characters of
    // "{path}" are replaced here. The text for the cancelled dialog has no such mark and is
    // compared as it stands.
    if (auto at = details.find("{path}"); at != std::string::npos)
        details.replace(at, 6, input.file("no-existe.xml"));
    EXPECT_EQ(window.details, std::vector<std::string>{details});
    EXPECT_EQ(session.values.ResultadoTransformacion, c.expectedResult);
    EXPECT_EQ(window.closed, c.expectClosed);
    // Completely empty, without even a lock file: the input is looked for before the exchange
    // directory is touched.
    EXPECT_TRUE(fs::is_empty(ktemp.path()));
    EXPECT_EQ(factoryCalls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MissingFileTest,
    ::testing::Values(MissingCase{"CancelledForTimetabler", true, true, -1, true,
                                  "No se ha elegido ningún archivo: no se ha transformado nada."},
                      MissingCase{"NoSuchFileAlone", false, false, 0, false, "No existe el archivo «{path}»."},
                      MissingCase{"NoSuchFileForTimetabler", true, false, -1, true,
                                  "No existe el archivo «{path}»."}),
    [](const auto& tested) { return std::string(tested.param.name); });

// Alone, a cancelled dialog converts nothing, even with a file chosen before: the tables of
// the earlier run stay byte for byte, no message, the result as it was. The earlier file
// stays the dialog's starting point.
TEST_F(ExportDriverTest, CancelledDialogAloneConvertsNothing) {
    // Each turn has its own folder, window and session, but the factory and its counter belong to
    // the fixture. That is why the calls are compared with the number before the cancelled dialog
    // and not with zero.
    for (bool chosenBefore : {false, true}) {
        SCOPED_TRACE(chosenBefore ? "after a completed run" : "first run");
        TempDir dir;
        FakeWindow w;
        qv::shell::Session s(w, dir.str());
        if (chosenBefore) {
            w.answers = {xml};
            ASSERT_EQ(qv::shell::exportar(s, factory), Outcome::Completed);
        }
        const std::string before = chosenBefore ? readFile(dir.file("UNO.DBF")) : "";
        const int resultBefore = s.values.ResultadoTransformacion;
        const auto messagesBefore = w.messages.size();
        const int callsBefore = factoryCalls;

        w.answers = {std::nullopt};
        EXPECT_EQ(qv::shell::exportar(s, factory), Outcome::Cancelled);
        EXPECT_EQ(w.messages.size(), messagesBefore);
        EXPECT_TRUE(w.errors.empty());
        EXPECT_EQ(factoryCalls, callsBefore);
        EXPECT_EQ(s.values.ResultadoTransformacion, resultBefore);
        EXPECT_EQ(s.values.FicheroXML, chosenBefore ? xml : "");
        EXPECT_FALSE(w.closed);
        if (chosenBefore)
            EXPECT_EQ(readFile(dir.file("UNO.DBF")), before);
        else
            EXPECT_TRUE(fs::is_empty(dir.path()));
    }
}

TEST_F(ExportDriverTest, MalformedFileIsReportedAndNoTableIsTouched) {
    const struct {
        const char* content;
        // The end of the message, after the file's name. In the first case the text is 22
        // characters long (6 + 6 + 3 + 7), so column 23 is the place just past the closing tag.
        const char* fault;
    } cases[] = {
        {"<raiz><item>uno</raiz>",
         "(línea 1, columna 23): la etiqueta de cierre «</raiz>» no corresponde a la etiqueta de apertura «<item>» "
         "de la línea 1."},
        // Saved as UTF-8 by an editor that kept the old declaration: read by it, "Ramón" would be
        // exported as "RamÃ³n".
        {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><raiz><item>Ram\xC3\xB3n</item></raiz>",
         "(línea 1): empieza con la marca de UTF-8, pero su declaración dice que está en «ISO-8859-1»: no se puede "
         "saber cuál de las dos vale, y leído con la que no es cambiarían sus letras acentuadas. Guárdelo de nuevo en "
         "«ISO-8859-1» (ANSI en el Bloc de notas) sin marca, o cambie la declaración a encoding=\"UTF-8\"."},
        // The same without the mark, as Notepad saves UTF-8 today.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><raiz><item>Ram\xC3\xB3n</item></raiz>",
         "(línea 1): su declaración dice que está en «ISO-8859-1», pero sus letras acentuadas están escritas en "
         "UTF-8, como las guarda un editor que no cambia la declaración: leída cada una como dice el archivo, "
         "cambiaría por dos. Guárdelo de nuevo en «ISO-8859-1» (ANSI en el Bloc de notas), o cambie la "
         "declaración a encoding=\"UTF-8\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        // Drops the errors and messages of the case before, so that exactly one error can be
        // expected in each turn.
        window = FakeWindow();
        const std::string bad = input.write("roto.xml", c.content);
        // Timetabler mode would close the window after a completed run or a missing file; set
        // here, it shows that a failed run leaves the window open even then.
        session.values.NumParametros = 2;
        window.answers = {bad};
        EXPECT_EQ(qv::shell::exportar(session, factory), Outcome::Failed);
        ASSERT_EQ(window.errors.size(), 1u);
        EXPECT_EQ(window.errors[0], "El archivo XML «" + bad + "» no es válido " + c.fault);
        EXPECT_TRUE(window.messages.empty());
        EXPECT_TRUE(fs::is_empty(ktemp.path()));
        // Still 0, unlike the -1 of a missing file.
        EXPECT_EQ(session.values.ResultadoTransformacion, 0);
        EXPECT_FALSE(window.closed);  // the user reads the error and closes the window
    }
}

TEST_F(ExportDriverTest, ErrorInTheMiddleLeavesTheOldTablesInPlace) {
    window.answers = {xml};
    ASSERT_EQ(qv::shell::exportar(session, factory), Outcome::Completed);
    const std::string before = readFile(ktemp.file("UNO.DBF"));

    const std::string other = input.write("otro.xml", "<raiz><item>tres</item></raiz>");
    window.answers = {other};
    session.values.NumParametros = 2;
    // The completed run left a 1 here. Without this reset the check at the end could not tell a
    // failed run that leaves the result alone from one that sets it.
    session.values.ResultadoTransformacion = 0;
    // The failure comes after UNO was written anew and before DOS was begun. If tables were put in
    // place one by one as they are finished, UNO would already hold "tres" by then.
    auto broken = [] { return std::vector<Builder>{itemsBuilder("UNO"), failingBuilder(), itemsBuilder("DOS")}; };
    EXPECT_EQ(qv::shell::exportar(session, broken), Outcome::Failed);
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_EQ(window.errors[0], "'x' no es un valor entero válido");
    EXPECT_EQ(readFile(ktemp.file("UNO.DBF")), before);
    EXPECT_EQ(readNames(ktemp.str(), "DOS"), (std::vector<std::string>{"uno", "dos"}));
    EXPECT_FALSE(hasStagingLeft(ktemp.str()));
    EXPECT_EQ(session.values.ResultadoTransformacion, 0);
    EXPECT_FALSE(window.closed);
    EXPECT_FALSE(window.busy);
}

// The system refuses a step while the new tables are written, closed or put in place (a full
// disk, a rename refused): the user is told why, and the tables of the earlier run stay byte
// for byte with nothing of the failed run left beside them.
TEST_F(ExportDriverTest, AFailedWriteOrRenameIsReportedAndLosesNothing) {
    const std::string other = input.write("otro.xml", "<raiz><item>tres</item></raiz>");
    // The calls of a whole run, to find those on the new tables: the first of each operation
    // after the first table record was written (the input is read and closed before).
    qv::test::FaultPlatform recorder;
    window.answers = {other};
    {
        qv::base::ScopedPlatform seam(recorder);
        ASSERT_EQ(qv::shell::exportar(session, factory), Outcome::Completed);
    }
    // Tells which occurrence of an operation, counted from the start of the run, is the first at
    // or after the first record written. With the calls close, writeAt, close it gives 2 for
    // "close", since the earlier one is counted but not chosen, and 1 for "writeAt", which marks
    // the start of writing itself. 0 means that no such call was found.
    auto occurrenceAfterTheFirstRecord = [&recorder](const std::string& operation) {
        int seen = 0;
        bool writing = false;
        for (const auto& call : recorder.calls()) {
            writing = writing || call.operation == "writeAt";
            if (call.operation != operation) continue;
            ++seen;
            if (writing) return seen;
        }
        return 0;
    };

    window.answers = {xml};
    // Leaves the tables of centro.xml as the state to keep. The failing runs read otro.xml
    // instead, so any table they replaced would differ in its bytes.
    ASSERT_EQ(qv::shell::exportar(session, factory), Outcome::Completed);
    // Every entry of the exchange directory but the lock file, with its bytes.
    auto entries = [this] {
        // Folders are noted as "/" so that a leftover one shows up as an extra entry, and a
        // missing or added file is caught as well as a changed one.
        std::map<std::string, std::string> found;
        for (const auto& e : fs::directory_iterator(ktemp.path()))
            if (e.path().filename() != qv::tables::kLockFileName)
                found[e.path().filename().string()] = e.is_directory() ? "/" : readFile(e.path());
        return found;
    };
    const auto before = entries();

    const struct {
        const char* operation;
        std::errc error;
        // Looked for within the message and not compared with the whole of it.
        const char* reason;
    } cases[] = {
        {"writeAt", std::errc::no_space_on_device, "No queda espacio en el dispositivo"},
        {"flush", std::errc::no_space_on_device, "No queda espacio en el dispositivo"},
        {"close", std::errc::no_space_on_device, "No queda espacio en el dispositivo"},
        {"rename", std::errc::permission_denied, "Permiso denegado"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        window = FakeWindow();
        window.answers = {other};
        session.values.ResultadoTransformacion = 0;
        qv::test::FaultPlatform faults;
        const int occurrence = occurrenceAfterTheFirstRecord(c.operation);
        ASSERT_GT(occurrence, 0);
        faults.failOn(c.operation, occurrence, std::make_error_code(c.error));
        // Declared outside the block so that the faulty platform is removed as soon as the run
        // ends, and the checks below work with the usual one.
        Outcome outcome;
        {
            qv::base::ScopedPlatform seam(faults);
            outcome = qv::shell::exportar(session, factory);
        }
        // Makes sure that the chosen call was reached and refused; a run that never met the fault
        // would prove nothing.
        ASSERT_TRUE(faults.failed());
        EXPECT_EQ(outcome, Outcome::Failed);
        ASSERT_EQ(window.errors.size(), 1u);
        EXPECT_NE(window.errors[0].find(c.reason), std::string::npos) << window.errors[0];
        EXPECT_TRUE(window.messages.empty());
        EXPECT_EQ(session.values.ResultadoTransformacion, 0);
        EXPECT_FALSE(window.busy);
        EXPECT_EQ(entries(), before);
    }
}

TEST_F(ExportDriverTest, BuildersLookUpTheTablesOfTheSameRun) {
    std::vector<std::string> seen;
    // The second builder reads UNO through ctx.dir while the run is still under way, when the
    // first has already finished its table. It captures by reference, so what it read is still
    // there after the run.
    auto chained = [&] {
        return std::vector<Builder>{itemsBuilder("UNO"),
                                    [&](BuildContext& ctx) { seen = readNames(ctx.dir, "UNO"); }};
    };
    window.answers = {xml};
    ASSERT_EQ(qv::shell::exportar(session, chained), Outcome::Completed);
    EXPECT_EQ(seen, (std::vector<std::string>{"uno", "dos"}));
}

TEST_F(ExportDriverTest, MissingExchangeDirectoryIsNamed) {
    qv::shell::Session lost(window, ktemp.file("no-hay"));
    window.answers = {xml};
    EXPECT_EQ(qv::shell::exportar(lost, factory), Outcome::Failed);
    ASSERT_EQ(window.errors.size(), 1u);
    EXPECT_NE(window.errors[0].find(ktemp.file("no-hay")), std::string::npos);
    // The folder is reported as missing, not quietly created.
    EXPECT_FALSE(fs::exists(ktemp.file("no-hay")));
}

// The command-line front end over the same driver.
class CliTest : public ExportDriverTest {
protected:
    // The import here writes no tables: it clears the report and finishes, which is enough to get
    // status 0 and the closing message.
    qv::shell::CliProgram program{"prueba-cli", "Prueba", "Prueba", factory,
                                  [](qv::shell::Session& s) {
                                      s.report.clear();
                                      return s.finish();
                                  }};
    // Both streams keep growing over the runs of one test. A check that needs the output of the
    // latest run alone must empty them first.
    std::ostringstream out, err;
    int run(std::vector<std::string> args) { return qv::shell::runCli(program, args, out, err); }
};

TEST_F(CliTest, ExitStatuses) {
    EXPECT_EQ(run({"exportar", xml, "--ktemp", ktemp.str()}), 0);
    EXPECT_NE(out.str().find("Proceso finalizado"), std::string::npos);
    // The report follows the message, where the tables went first.
    EXPECT_NE(out.str().find("Proceso finalizado\nTablas escritas en la carpeta de intercambio «" + ktemp.str() +
                             "».\nUNO: 2 registros escritos\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(run({"exportar", input.file("falta.xml"), "--ktemp", ktemp.str()}), 1);
    EXPECT_NE(out.str().find("No existe archivo\nNo existe el archivo «" + input.file("falta.xml") + "».\n"),
              std::string::npos)
        << out.str();
    // The folder is joined to the option with "=" here, and given as a separate argument in the
    // other runs; both forms are accepted. The unclosed element gives status 2, where a missing
    // file gives 1.
    EXPECT_EQ(run({"exportar", input.write("roto.xml", "<a>"), "--ktemp=" + ktemp.str()}), 2);
    EXPECT_NE(err.str().find("El archivo XML «" + input.file("roto.xml") + "» no es válido (línea 1"), std::string::npos);
    EXPECT_EQ(run({"importar", xml, "--ktemp", ktemp.str()}), 0);
}

// The direction in any letter case, as the timetabler may write it.
TEST_F(CliTest, DirectionInAnyLetterCase) {
    for (const std::string direction : {"EXPORTAR", "Exportar", "eXpOrTaR"}) {
        SCOPED_TRACE(direction);
        // Removes the table of the turn before, so that finding it below proves that this spelling
        // of the direction really ran an export.
        fs::remove_all(ktemp.path() / "UNO.DBF");
        out.str("");
        EXPECT_EQ(run({direction, xml, "--ktemp", ktemp.str()}), 0) << err.str();
        EXPECT_NE(out.str().find("Proceso finalizado"), std::string::npos);
        EXPECT_TRUE(fs::exists(ktemp.path() / "UNO.DBF"));
    }
    out.str("");
    EXPECT_EQ(run({"IMPORTAR", xml, "--ktemp", ktemp.str()}), 0) << err.str();
    EXPECT_NE(out.str().find("Proceso finalizado"), std::string::npos);
}

TEST_F(CliTest, UsageErrors) {
    // In order: no arguments, no file, an unknown direction, a direction with a letter too many,
    // an option without its value, an unknown option and a surplus argument.
    const std::vector<std::vector<std::string>> bad = {
        {}, {"exportar"}, {"abrir", xml}, {"exportarx", xml}, {"exportar", xml, "--ktemp"}, {"exportar", xml, "--otra"},
        {"exportar", xml, "sobra"}};
    for (const auto& args : bad) {
        // Fresh streams, so that each bad call has to print the usage text itself.
        std::ostringstream o, e;
        EXPECT_EQ(qv::shell::runCli(program, args, o, e), 64) << ::testing::PrintToString(args);
        EXPECT_NE(e.str().find("Uso:"), std::string::npos);
    }
    // Asked for, the help is no error: status 0, and the text goes to the normal output instead of
    // the error stream.
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("exportar"), std::string::npos);
}

}  // namespace
