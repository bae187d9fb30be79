// Maltesor's "importar": SOLUC and the exchange tables written back as a new SIGAD centro file.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shell/session.h"
#include "shell/window.h"
#include "sigad/maltesor.h"
#include "sigad/regional.h"
#include "support/environment.h"
#include "support/fake_window.h"
#include "support/html_page.h"
#include "support/locales.h"
#include "support/raw_dbf.h"
#include "support/table_holder.h"
#include "support/temp_dir.h"
#include "support/xml_canonical.h"
#include "tables/dbf.h"

namespace {

namespace fs = std::filesystem;
using qv::shell::Outcome;
using qv::sigad::Regional;
using qv::tables::FieldSpec;
using qv::tables::Kind;
using qv::tables::Layout;
using qv::tables::Table;

// The first message of every run, whatever its outcome, so the tests find it at messages[0].
const std::string kReminder =
    "Deberá Abrir el fichero XML de SIGAD,\r\ndesde el cual realizó la Importación a Quorvel";
// The one text for a lacking XML file and for a lacking SOLUC; the details shown with it tell
// which of the two it was.
const std::string kMissing = "No existe archivo XML o Solución.";

// 2023-11-14 22:13:20 UTC; the tests run with TZ=UTC.
constexpr std::time_t kNow = 1700000000;

// The layouts that Maltesor's export writes, and SOLUC as the timetabler leaves it.
Layout text(std::initializer_list<std::pair<const char*, int>> fields) {
    // The order of the list becomes the order of the fields in the table. Only text fields can be
    // given this way; the layouts that mix kinds add the others by hand.
    Layout l;
    for (const auto& [name, width] : fields) l.push_back({name, Kind::Text, width});
    return l;
}
// The same table serves subjects and tasks: TAREA of a placement is looked up in COD, as CASIG is.
const Layout kAsignomt = {{"COD", Kind::Text, 10},    {"CODLARGO", Kind::Text, 10},
                          {"NOMBRE", Kind::Text, 80}, {"DENIVEL", Kind::Text, 5},
                          {"DECURSO", Kind::Text, 3}, {"CODTAREA", Kind::Text, 10},
                          {"ESTAREA", Kind::Boolean}, {"IDASIG", Kind::Text, 10}};
const Layout kProft =
    text({{"ABREV", 10}, {"NOMBRE", 80}, {"DEPART", 40}, {"DNI", 14}, {"IDPROF", 10}});
// IDAULA is twice as wide as the other identifiers. The tests rely on it: "AULA-000000001" has 14
// characters and would not fit in 10.
const Layout kAulat = {{"ABREV", Kind::Text, 10},  {"NOMBRE", Kind::Text, 80},
                       {"EDIFICIO", Kind::Text, 1}, {"MAXALUM", Kind::Integer},
                       {"IDAULA", Kind::Text, 20}};
const Layout kGrupost = text({{"ABREV", 10}, {"TURNO", 1}, {"NIVEL", 5}, {"CURSO", 3},
                              {"GRUPO", 2}, {"DESCRIP", 80}, {"TUTOR", 10}, {"IDGRUPO", 10}});
// HORAS is a number in the middle of text fields, so the layout is built in three steps to keep
// the field order.
const Layout kAsigt = [] {
    Layout l = text({{"CASIG", 10}, {"CPROF", 10}, {"CGRUP", 10}, {"CAULA", 10}, {"TURNO", 1},
                     {"NIVEL", 5}, {"CURSO", 3}, {"GRUPO", 2}});
    l.push_back({"HORAS", Kind::Real});
    for (const FieldSpec& f : text({{"SESIONES", 20}, {"CTAREA", 10}, {"NCONEX", 4}, {"IDCURSO", 10},
                                {"IDGRUP", 10}, {"IDASIG", 10}, {"IDPROF", 10}}))
        l.push_back(f);
    return l;
}();
// The codes are only four wide here, against ten in the exchange tables, so the codes used in the
// placements below have four characters at most.
const Layout kSoluc = [] {
    Layout l = text({{"ASIG", 4}, {"PROF", 4}, {"CODGRUPO", 4}, {"TURNO", 1}, {"NIVEL", 5},
                     {"CURSO", 3}, {"GRUPO", 1}, {"AULA", 4}, {"TAREA", 4}});
    for (const char* f : {"DIA", "HORA", "SESIONES"}) l.push_back({f, Kind::Real});
    return l;
}();

// A code and the SIGAD identifier kept beside it.
struct Coded {
    const char* code;
    const char* id;
};

struct Placement {
    // Codes as the timetabler knows them, not SIGAD identifiers; turning one into the other is
    // what the import is tested for.
    std::string asig, prof, grupo, aula, tarea;
    std::optional<double> dia, hora, sesiones;  // nullopt: left blank
};

// Creates the table and gives each record only its code and its identifier; the other fields stay
// as append leaves them. The records are stored in the order given, which matters when a code is
// repeated.
void writeCoded(const std::string& dir, const char* table, const Layout& layout,
                const char* codeField, const char* idField, const std::vector<Coded>& rows) {
    qv::tables::createTable(dir, table, layout);
    Table t;
    t.open(dir, table);
    for (const Coded& r : rows) {
        t.append();
        t.setText(codeField, r.code);
        t.setText(idField, r.id);
        t.post();
    }
    // The import takes each table for itself, so one still open here would make the run fail.
    t.close();
}

// Starts SOLUC anew on every call, so a test can call it again for its next case and only the new
// placements remain. The messages of the import number the placements from 1 in the order given
// here.
void writeSoluc(const std::string& dir, const std::vector<Placement>& rows) {
    qv::tables::createTable(dir, "SOLUC", kSoluc);
    Table t;
    t.open(dir, "SOLUC");
    for (const Placement& p : rows) {
        t.append();
        t.setText("ASIG", p.asig);
        t.setText("PROF", p.prof);
        t.setText("CODGRUPO", p.grupo);
        t.setText("AULA", p.aula);
        t.setText("TAREA", p.tarea);
        // A number without a value is not set at all, which leaves the field blank. Storing 0
        // instead would be another case: the import reports "día en blanco" and "día 0" apart.
        if (p.dia) t.setReal("DIA", *p.dia);
        if (p.hora) t.setReal("HORA", *p.hora);
        if (p.sesiones) t.setReal("SESIONES", *p.sesiones);
        t.post();
    }
    t.close();
}

using qv::test::canonicalFile;
using qv::test::FakeWindow;
using qv::test::readFile;
using qv::test::writeFile;

// An input that differs from the output wherever it can: version comes first, values have blanks
// around them, there is an unknown attribute, an old date, an old solution and loose text. Of all
// this only the comment and the five header attributes may reach the result. Its codes are those
// of writeExchangeTables, except A90 and P9, which are not listed here.
const char* kInput =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- exportado por SIGAD -->\n"
    "<centro version=\" 1.2\" extra=\"x\" codigo_interno=\"  50001234 \" "
    "nombre=\" IES Ñandú  \" curso=\"2023-24 \" fecha_exportacion=\"antigua\">\n"
    "  <materias><dmaterias codigo=\"A10\" abrev=\"MAT\"/><dmaterias codigo=\"A20\"/></materias>\n"
    "  <grupos><dgrupo codigo=\"G100\"/><dgrupo codigo=\"G200\"/></grupos>\n"
    "  <profesores><profesor codigo=\"P1\" abrev=\"ANA\"/><profesor codigo=\"P2\"/></profesores>\n"
    "  <aulas><daula codigo=\"AULA-000000001\"/><daula codigo=\"R2\"/></aulas>\n"
    "  <solucion_horario><dsolucion casig=\"viejo\"/></solucion_horario>\n"
    "  texto suelto\n"
    "</centro>\n";

// What the header of kInput must become: attributes in a fixed order, the blanks at the ends
// removed, "extra" dropped and the old date replaced by kNow.
const std::string kHeader =
    "<centro codigo_interno=\"50001234\" nombre=\"IES Ñandú\" curso=\"2023-24\" "
    "fecha_exportacion=\"14/11/2023 22:13:20\" version=\"1.2\">";

// The parameters follow the order of the attributes. idcurso has no parameter because it is
// expected empty in every placement. Values are not escaped, so they must be plain text.
std::string dsolucion(const std::string& casig, const std::string& cgrupo,
                      const std::string& cprofe, const std::string& caula,
                      const std::string& cactiv, const std::string& dia, const std::string& hora,
                      const std::string& sesiones) {
    return "<dsolucion casig=\"" + casig + "\" cgrupo=\"" + cgrupo + "\" cprofe=\"" + cprofe +
           "\" caula=\"" + caula + "\" cactiv=\"" + cactiv + "\" dia=\"" + dia + "\" hora=\"" +
           hora + "\" sesiones=\"" + sesiones + "\" idcurso=\"\"/>";
}

// A test writes the input file, the exchange tables and SOLUC, and then calls run, which answers
// the file dialog and does the import. Every test has its own folders, so nothing is left over
// from another one.
class ImportarTest : public testing::Test {
protected:
    void SetUp() override {
        qv::test::setEnvironment("TZ", "UTC");
        // The export date is written in local time. Without reading TZ again the C library could
        // keep the zone of the machine, and the expected 22:13:20 would be off by its distance
        // from UTC.
        tzset();
        root_ = qv::test::makeUniqueDirectory(fs::temp_directory_path(), "sgimp-");
        exchange_ = root_ / "KTEMP";
        fs::create_directories(exchange_);
        fs::create_directories(root_ / "datos");
        input_ = root_ / "datos" / "centro.xml";
        // The result goes beside the input, under the input's name with a prefix; the page of the
        // timetable takes the same name with .html.
        output_ = root_ / "datos" / "ResultadoQuorvelcentro.xml";
    }
    void TearDown() override { fs::remove_all(root_); }

    // The tables of an export: the codes of a few subjects, teachers, rooms and groups.
    void writeExchangeTables() {
        const std::string dir = exchange_.string();
        writeCoded(dir, "GRUPOST", kGrupost, "ABREV", "IDGRUPO", {{"1A", "G100"}, {"2B", "G200"}});
        // T1 is there to be used as a task, with an identifier that differs from those of the
        // subjects, so a mix-up of the two shows in cactiv.
        writeCoded(dir, "ASIGNOMT", kAsignomt, "COD", "IDASIG",
                   {{"MAT", "A10"}, {"LEN", "A20"}, {"T1", "A90"}});
        // Two teachers under one code: the first in stored order is the one taken.
        writeCoded(dir, "PROFT", kProft, "ABREV", "IDPROF",
                   {{"ANA", "P1"}, {"LUIS", "P2"}, {"ANA", "P9"}});
        writeCoded(dir, "AULAT", kAulat, "ABREV", "IDAULA", {{"A1", "AULA-000000001"}, {"LAB", "R2"}});
        // No test looks at the contents of ASIGT, but the run fails when the table is absent, so
        // it has to be written.
        writeCoded(dir, "ASIGT", kAsigt, "CASIG", "IDASIG", {{"MAT", "A10"}});
    }

    // Runs one import with its own Session. The values a test wants to check afterwards have to be
    // copied out, because the session ends with this method.
    Outcome run(FakeWindow& w, const Regional& regional = Regional{}, int numParametros = 0,
                std::optional<std::string> chosen = std::nullopt) {
        qv::shell::Session session(w, exchange_.string());
        session.values.NumParametros = numParametros;
        // There is always an answer here, the usual input unless another is chosen. A test of a
        // cancelled dialog therefore cannot use this method and builds its own Session.
        w.answers.push_back(chosen ? chosen : std::optional<std::string>(input_.string()));
        // The time is handed in, so the date in the header is the same on each run.
        const Outcome o = qv::sigad::importar(session, regional, kNow);
        resultado_ = session.values.ResultadoTransformacion;
        return o;
    }

    fs::path root_, exchange_, input_, output_;
    int resultado_ = 0;
};

// The main case: 13 placements, of which 4 are written and 9 left out. It follows them through the
// XML, the message, the page and the state of the window.
TEST_F(ImportarTest, WritesTheSolutionUnderANewRoot) {
    writeFile(input_, kInput);
    writeExchangeTables();
    writeSoluc(exchange_.string(),
               {
                   {"MAT", "ANA", "1A", "A1", "T1", 3, 2, 1},      // all known; no day shift
                   {"LEN", "LUIS", "2B", "LAB", "MAT", 1, 1, 2},   // a task code that is a subject
                   {"MAT", "ANA", "1A", "A1", "T1", 2, 0, 1},      // period 0: unplaced
                   {"MAT", "ANA", "1A", "A1", "T1", 0, 4, 1},      // day 0: unplaced
                   {"MAT", "ANA", "1A", "A1", "T1", {}, 4, 1},     // day blank
                   {"MAT", "ANA", "1A", "A1", "T1", 2, {}, 1},     // period blank
                   {"XX", "ANA", "1A", "A1", "T1", 2, 3, 1},       // subject unknown
                   {"mat", "ANA", "1A", "A1", "T1", 2, 3, 1},      // codes compare with case
                   {"MAT", "ZZ", "9Z", "QQ", "ZZT", 5, 6, 1},      // group, teacher, room, task unknown
                   {"LEN", "", "", "", "", 4, 3, {}},              // all blank but the subject
                   // No place of any week (a damaged or hand-edited SOLUC): left out, said.
                   {"MAT", "ANA", "1A", "A1", "T1", 8, 2, 1},
                   {"MAT", "ANA", "1A", "A1", "T1", -1, 2, 1},
                   {"MAT", "ANA", "1A", "A1", "T1", 2, -3, 1},
               });
    // The bytes are kept to show afterwards that the input was only read.
    const std::string before = readFile(input_);

    FakeWindow w;
    ASSERT_EQ(run(w), Outcome::Completed) << (w.errors.empty() ? "" : w.errors[0]);

    // Placements 1, 2, 9 and 10 of SOLUC, in that order. ANA gives P1 and not P9, since the first
    // record wins. In placement 9 the unknown group, teacher and room become empty, while the
    // unknown task "ZZT" is written as it stands and is not reported as incomplete. In placement
    // 10 the blank SESIONES gives an empty attribute, not 0.
    EXPECT_EQ(canonicalFile(output_),
              "<!-- exportado por SIGAD -->" + kHeader + "<solucion_horario>" +
                  dsolucion("A10", "G100", "P1", "AULA-000000001", "A90", "3", "2", "1") +
                  dsolucion("A20", "G200", "P2", "R2", "A10", "1", "1", "2") +
                  dsolucion("A10", "", "", "", "ZZT", "5", "6", "1") +
                  dsolucion("A20", "", "", "", "", "4", "3", "") +
                  "</solucion_horario></centro>");
    EXPECT_EQ(readFile(input_), before);

    // Messages and details go in pairs, so details[1] belongs to the closing message.
    ASSERT_EQ(w.messages.size(), 2u);
    EXPECT_EQ(w.messages[0], kReminder);
    EXPECT_EQ(w.messages[1], "Proceso finalizado");
    // "Proceso finalizado" tells what was written, each placement left out and why, and each
    // one written without its group, teacher or room; empty codes are no fault.
    EXPECT_EQ(w.details[1],
              "Archivo escrito: «" + output_.string() + "».\n"
              "«dsolucion»: 4 elementos escritos\n"
              "Omitidos: 9\n"
              "  la colocación nº 3 de SOLUC: Quorvel no la colocó (hora 0).\n"
              "  la colocación nº 4 de SOLUC: Quorvel no la colocó (día 0).\n"
              "  la colocación nº 5 de SOLUC: Quorvel no la colocó (día en blanco).\n"
              "  la colocación nº 6 de SOLUC: Quorvel no la colocó (hora en blanco).\n"
              "  la colocación nº 7 de SOLUC: la materia «XX» no está en ASIGNOMT.\n"
              "  la colocación nº 8 de SOLUC: la materia «mat» no está en ASIGNOMT.\n"
              "  la colocación nº 11 de SOLUC: el día 8 no es ningún día de la semana (de 1 a 7).\n"
              "  la colocación nº 12 de SOLUC: el día -1 no es ningún día de la semana (de 1 a 7).\n"
              "  la colocación nº 13 de SOLUC: la hora -3 no es ninguna hora del día.\n"
              "Incompletos: 1\n"
              "  la colocación nº 9 de SOLUC: el grupo «9Z» no está en GRUPOST («cgrupo» vacío), "
              "el profesor «ZZ» no está en PROFT («cprofe» vacío) y el aula «QQ» no está en AULAT "
              "(«caula» vacío).");
    // Beside the output, the timetable's page, offered to the user; its summary counts the
    // placements left out as the report names them.
    const fs::path page = root_ / "datos" / "ResultadoQuorvelcentro.html";
    EXPECT_EQ(w.offeredPage, page.string());
    // The page is parsed, so the check does not depend on its markup beyond the ids. Its two
    // counts must add up to the 13 placements of SOLUC.
    const qv::test::HtmlPage html(readFile(page));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.text("//*[@id='colocaciones']"), "4");
    EXPECT_EQ(html.text("//*[@id='omitidas']"), "9");
    EXPECT_TRUE(w.errors.empty());
    // 1 stands for a finished run. The other tests expect 0 after a failure or a cancelled dialog,
    // and -1 when the input or SOLUC is lacking in the timetabler's mode.
    EXPECT_EQ(resultado_, 1);
    EXPECT_FALSE(w.busy);
    EXPECT_FALSE(w.buttonsDisabled);  // Maltesor keeps both directions available
    EXPECT_FALSE(w.closed);
}

// The file chosen holds another school (or the school before it changed): the result is
// written as asked, and "Proceso finalizado" says what it names that the file lacks.
TEST_F(ImportarTest, IdentifiersTheFileLacksAreSaid) {
    writeExchangeTables();
    writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 3, 2, 1}, {"LEN", "LUIS", "2B", "LAB", "", 1, 1, 2}});
    // The part has to be in the text: erase throws when find gives npos, so a change to kInput
    // that drops it stops the test instead of leaving the case without effect.
    auto without = [](std::string text, const std::string& part) { return text.erase(text.find(part), part.size()); };
    // Both placements name only things that kInput has. In the first case nothing matches, so the
    // warning speaks of the wrong file. In the second only G200 is gone: the other placement is
    // still complete, which gives "1 de 2". The last two cases expect no warning.
    const struct {
        const char* what;
        std::string input;
        std::string warning;
    } cases[] = {
        {"another school",
         "<centro codigo_interno=\"9\" nombre=\"Otro\" curso=\"x\" version=\"1\"><materias><dmaterias codigo=\"Z1\"/>"
         "</materias><profesores><profesor codigo=\"Z2\"/></profesores></centro>",
         "Atención: ninguna de las materias, grupos, profesores o aulas que nombra el horario está en "
         "«centro.xml» (colocaciones: 2).\n  No parece el archivo desde el que se exportó a Quorvel: no cargue "
         "«ResultadoQuorvelcentro.xml» en SIGAD;\n  importe de nuevo eligiendo ese archivo."},
        {"a group gone since", without(kInput, "<dgrupo codigo=\"G200\"/>"),
         "Atención: colocaciones que nombran materias, grupos, profesores o aulas que no están en «centro.xml»: "
         "1 de 2.\n  ¿Ha cambiado el archivo desde que se exportó a Quorvel? La página del horario las señala con\n"
         "  «no está en el archivo de origen»."},
        {"the file exported", kInput, ""},
        // Its header is all the write-back takes from it, and it lists nothing to judge by.
        {"the header alone, as an earlier result", "<centro codigo_interno=\"9\" nombre=\"Otro\" curso=\"x\" version=\"1\"/>",
         ""},
    };
    for (const auto& c : cases) {
        // Each case overwrites the same input, and the result of the case before is replaced by
        // the run.
        writeFile(input_, c.input);
        FakeWindow w;
        const Outcome outcome = run(w);
        ASSERT_EQ(outcome, Outcome::Completed) << c.what << ": " << (w.errors.empty() ? "" : w.errors[0]);
        EXPECT_EQ(resultado_, 1) << c.what;
        ASSERT_EQ(w.details.size(), 2u) << c.what;
        const std::string& report = w.details[1];
        // An empty warning is found in any text, so for the quiet cases the test looks for the
        // word that opens both warnings.
        if (c.warning.empty()) {
            EXPECT_EQ(report.find("Atención"), std::string::npos) << c.what << ": " << report;
        } else {
            // The line break in front makes sure that the warning starts a line of its own after
            // the rest of the report.
            EXPECT_NE(report.find("\n" + c.warning), std::string::npos) << c.what << ": " << report;
        }
        const qv::test::HtmlPage html(readFile(root_ / "datos" / "ResultadoQuorvelcentro.html"));
        // The page must carry the same text as the message, and an empty one in the quiet cases.
        EXPECT_EQ(html.text("//p[@id='ajenas']"), c.warning) << c.what;
    }
}

// A room, teacher, group or subject whose name or code was empty got the empty code in the
// export. The timetabler leaves the code empty for a placement without one: that is "none",
// never that record. The subject keeps its lookup, as a placement always has one.
TEST_F(ImportarTest, AnEmptyCodeNamesNothing) {
    writeFile(input_, kInput);
    const std::string dir = exchange_.string();
    // The empty code comes first in its table, as in the three below it, so a lookup that did not
    // treat it apart would surely find it and write G0, P0 or A7.
    writeCoded(dir, "GRUPOST", kGrupost, "ABREV", "IDGRUPO", {{"", "G0"}, {"1A", "G100"}});
    writeCoded(dir, "ASIGNOMT", kAsignomt, "COD", "IDASIG", {{"", "A0"}, {"MAT", "A10"}, {"T1", "A90"}});
    writeCoded(dir, "PROFT", kProft, "ABREV", "IDPROF", {{"", "P0"}, {"ANA", "P1"}});
    writeCoded(dir, "AULAT", kAulat, "ABREV", "IDAULA", {{"", "A7"}, {"A1", "R1"}});
    writeCoded(dir, "ASIGT", kAsigt, "CASIG", "IDASIG", {{"MAT", "A10"}});
    // The second placement shows that the empty records do not hide the others. The fourth is the
    // exception: its empty subject is looked up and gives A0, while its empty task, looked for in
    // the same table, stays empty.
    writeSoluc(dir, {
                        {"MAT", "", "", "", "", 1, 1, 1},          // nothing but the subject
                        {"MAT", "ANA", "1A", "A1", "T1", 2, 1, 1},  // the codes still found
                        {"MAT", "  ", "  ", "  ", "  ", 3, 1, 1},  // blanks are empty too
                        {"", "ANA", "1A", "A1", "", 4, 1, 1},      // the subject looked up as it is
                    });
    FakeWindow w;
    ASSERT_EQ(run(w), Outcome::Completed) << (w.errors.empty() ? "" : w.errors[0]);
    EXPECT_EQ(canonicalFile(output_),
              "<!-- exportado por SIGAD -->" + kHeader + "<solucion_horario>" +
                  dsolucion("A10", "", "", "", "", "1", "1", "1") +
                  dsolucion("A10", "G100", "P1", "R1", "A90", "2", "1", "1") +
                  dsolucion("A10", "", "", "", "", "3", "1", "1") +
                  dsolucion("A0", "G100", "P1", "R1", "", "4", "1", "1") +
                  "</solucion_horario></centro>");
}

// The header is carried from the input to the output, both UTF-8: a character that Windows-1252
// lacks stays what it was, and only the blanks at the ends go.
TEST_F(ImportarTest, TheHeaderKeepsEveryCharacter) {
    // U+2010, U+2012, Ł, ź, the two ideographs and β have no place in Windows-1252, the code page
    // of the tables. A header that passed through it on the way would come out changed. This input
    // has no comment in front, so the expected text starts at the root.
    writeFile(input_,
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<centro codigo_interno=\" 5000\u20101234 \" nombre=\"  Escola \u0141\u00f3d\u017a \u5b66\u6821 \" "
              "curso=\"2023\u201224\" version=\"\u03b2 2\"><materias/></centro>\n");
    writeExchangeTables();
    writeSoluc(exchange_.string(), {});
    FakeWindow w;
    ASSERT_EQ(run(w), Outcome::Completed) << (w.errors.empty() ? "" : w.errors[0]);
    EXPECT_EQ(canonicalFile(output_),
              "<centro codigo_interno=\"5000\u20101234\" nombre=\"Escola \u0141\u00f3d\u017a \u5b66\u6821\" "
              "curso=\"2023\u201224\" fecha_exportacion=\"14/11/2023 22:13:20\" version=\"\u03b2 2\">"
              "<solucion_horario/></centro>");
}

// A number field holding letters (a damaged or hand-edited SOLUC) stops the run, the earlier
// result left as it was; among thousands of placements the message says which record it is.
TEST_F(ImportarTest, ANumberFieldWithLettersStopsTheRunNamingTheRecord) {
    using qv::test::RawField;
    writeFile(input_, kInput);
    writeExchangeTables();
    // An old result that must survive each failing case, so the import may not touch the output
    // until SOLUC has been read to the end.
    const std::string earlier = "<centro/>";
    writeFile(output_, earlier);
    // setReal cannot store letters, so the table is made byte by byte. It has fewer fields than
    // kSoluc and its codes are wider, and the run still gets as far as the numbers.
    const std::vector<RawField> fields = {
        {"ASIG", 'C', 10, 0}, {"PROF", 'C', 10, 0}, {"CODGRUPO", 'C', 10, 0}, {"AULA", 'C', 10, 0},
        {"TAREA", 'C', 10, 0}, {"DIA", 'N', 6, 2}, {"HORA", 'N', 6, 2}, {"SESIONES", 'N', 6, 2},
    };
    struct Case {
        std::string dia, hora, sesiones, message;
    };
    // Each case spoils one field and leaves the other two valid, so the message can only come from
    // that field. DIA is refused as a whole number and the other two as numbers. In the last case
    // the comma is the fault: a decimal in the table needs a point.
    const std::vector<Case> cases = {
        {"x", "2", "1", "'x' no es un valor entero válido para el campo 'DIA'"},
        {"3", "dos", "1", "'dos' no es un valor numérico válido para el campo 'HORA'"},
        {"3", "2", "1,5", "'1,5' no es un valor numérico válido para el campo 'SESIONES'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The first record is good and the second is not, so the expected "nº 2" shows that the
        // record is counted and not just the first one named.
        writeFile(exchange_ / "SOLUC.DBF",
                  qv::test::rawTable(0x03, fields,
                                     {qv::test::rawRecord(fields, false, {"MAT", "ANA", "1A", "A1", "", "3", "2", "1"}),
                                      qv::test::rawRecord(fields, false,
                                                          {"MAT", "ANA", "1A", "A1", "", c.dia, c.hora, c.sesiones})}));
        FakeWindow w;
        EXPECT_EQ(run(w), Outcome::Failed);
        ASSERT_EQ(w.errors.size(), 1u);
        EXPECT_EQ(w.errors[0], c.message + ", en la colocación nº 2 de SOLUC.");
        EXPECT_EQ(readFile(output_), earlier);
        // The failure has to reach the caller too: 0 and not the 1 of a finished run.
        EXPECT_EQ(resultado_, 0);
    }
}

// A SOLUC without records is not the same as no SOLUC: the run completes and writes the element
// empty. It runs with 2 parameters, the timetabler's mode.
TEST_F(ImportarTest, AnEmptySolutionGivesAnEmptySolucionHorario) {
    writeFile(input_, kInput);
    writeExchangeTables();
    writeSoluc(exchange_.string(), {});
    FakeWindow w;
    ASSERT_EQ(run(w, Regional{}, 2), Outcome::Completed);
    EXPECT_EQ(canonicalFile(output_), "<!-- exportado por SIGAD -->" + kHeader +
                                          "<solucion_horario/></centro>");
    EXPECT_EQ(resultado_, 1);
    EXPECT_TRUE(w.closed);  // the timetabler's mode ends with the run
}

// Nothing placed at all (every placement passed over): the page still lists every subject,
// group and teacher asked for as without its hours.
TEST_F(ImportarTest, NothingPlacedListsEveryAssignmentAsMissing) {
    std::string input = kInput;
    // Replacing a length of 0 inserts the text before the old solution. The three assignments ask
    // for 3, 2 and 1 hours, so each row of the page can be told by its number.
    input.replace(input.find("  <solucion_horario>"), 0,
                  "  <asignaturas><dasignatura cgrupo=\"G100\" casig=\"A10\" cprofe=\"P1\" nhoras=\"3\"/>"
                  "<dasignatura cgrupo=\"G200\" casig=\"A10\" cprofe=\"P1\" nhoras=\"2\"/>"
                  "<dasignatura cgrupo=\"G100\" casig=\"A20\" cprofe=\"P2\" nhoras=\"1\"/></asignaturas>\n");
    writeFile(input_, input);
    writeExchangeTables();
    // One placement has day 0 and the other period 0, so both are passed over and no hour is
    // covered.
    writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 0, 2, 1}, {"LEN", "LUIS", "2B", "", "", 3, 0, 1}});
    FakeWindow w;
    ASSERT_EQ(run(w), Outcome::Completed);
    const qv::test::HtmlPage html(readFile(root_ / "datos" / "ResultadoQuorvelcentro.html"));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.text("//*[@id='colocaciones']"), "0");
    // The texts of the cells run together: "ANA30" is the teacher ANA, 3 hours asked for and 0
    // placed. P1 appears as ANA because the input gives it an abrev; P2 has none, so its code is
    // shown and "P210" is P2, 1 and 0.
    EXPECT_EQ(html.texts("//table[@id='lista-sin-colocar']/tbody/tr"),
              (std::vector<std::string>{"A10 - G100 - ANA30", "A10 - G200 - ANA20", "A20 - G100 - P210"}));
}

TEST_F(ImportarTest, NumbersFollowTheRegionalDecimalSeparator) {
    const std::optional<Regional> spanish = Regional::fromLocale(qv::test::kCommaLocale);
    // Not every machine has the locale installed, and without it there is no comma to test with,
    // so the whole test is skipped, the cases with a point included.
    if (!spanish) GTEST_SKIP() << qv::test::kCommaLocale << " is not installed";
    Regional point;
    point.decimalSeparator = '.';
    struct Case {
        const char* what;
        // A reference, so the settings must outlive the table of cases; both are locals of the
        // test declared before it.
        const Regional& regional;
        double hora, sesiones;
        const char* expectedHora;
        const char* expectedSesiones;
    } const cases[] = {
        {"comma", *spanish, 2.5, 1.5, "2,5", "1,5"},
        {"point", point, 2.5, 0.25, "2.5", "0.25"},
        {"whole numbers", *spanish, 3, 2, "3", "2"},
    };
    writeFile(input_, kInput);
    writeExchangeTables();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SOLUC holds the same number whatever the settings are; only the text in the XML follows
        // them. So 2.5 becomes "2,5" or "2.5", and 3 stays "3" without decimals.
        writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 2, c.hora, c.sesiones}});
        FakeWindow w;
        ASSERT_EQ(run(w, c.regional), Outcome::Completed);
        // The file is read with libxml2 itself, since only two attributes matter here and not the
        // whole text.
        xmlDoc* doc = xmlReadFile(output_.string().c_str(), nullptr, XML_PARSE_NONET);
        ASSERT_NE(doc, nullptr);
        // The loop passes over any text before the first element, solucion_horario. The step down
        // after it does not: it expects the placement to be its first child, with no blanks
        // between them.
        const xmlNode* d = xmlDocGetRootElement(doc)->children;
        while (d && d->type != XML_ELEMENT_NODE) d = d->next;
        ASSERT_NE(d, nullptr);
        d = d->children;
        ASSERT_NE(d, nullptr);
        auto attr = [d](const char* name) {
            xmlChar* v = xmlGetProp(d, reinterpret_cast<const xmlChar*>(name));
            // An absent attribute gets a text of its own, so it cannot pass for an empty one.
            std::string s = v ? reinterpret_cast<const char*>(v) : "(absent)";
            // xmlGetProp returns a copy that belongs to the caller, so it is freed once the string
            // has been taken from it.
            xmlFree(v);
            return s;
        };
        EXPECT_EQ(attr("hora"), c.expectedHora);
        EXPECT_EQ(attr("sesiones"), c.expectedSesiones);
        xmlFreeDoc(doc);
    }
}

// The lack of either file gives the same outcome and message; the details, the result value and
// the closing of the window depend on the case. With 2 parameters the result is -1 and the window
// closes, alone it is 0 and the window stays.
TEST_F(ImportarTest, MissingInputOrSolutionIsReported) {
    struct Case {
        const char* what;
        bool chooseNothing;  // the dialog cancelled with no earlier choice
        bool chooseMissingFile;
        bool soluc;
        int numParametros;
        int expectedResult;
        // The message's details: which is missing and where it was looked for. "{xml}" and
        // "{ktemp}" stand for the file chosen and the exchange folder.
        const char* details;
    } const cases[] = {
        {"dialog cancelled, timetabler's mode", true, false, true, 2, -1,
         "No se ha elegido ningún archivo: no se ha transformado nada."},
        {"chosen file absent, alone", false, true, true, 0, 0, "No existe el archivo «{xml}»."},
        {"no SOLUC, timetabler's mode", false, false, false, 2, -1,
         "No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «{ktemp}»."},
        {"no SOLUC, alone", false, false, false, 0, 0,
         "No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «{ktemp}»."},
        {"neither", false, true, false, 0, 0,
         "No existe el archivo «{xml}».\n"
         "No existe la tabla SOLUC.DBF (la solución de Quorvel) en la carpeta de intercambio «{ktemp}»."},
    };
    writeFile(input_, kInput);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeExchangeTables();
        // writeExchangeTables does not touch SOLUC, so the one of the case before is removed here.
        // Removing a file that is not there is no error, which covers the first case.
        fs::remove(exchange_ / "SOLUC.DBF");
        if (c.soluc) writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 1, 1, 1}});

        FakeWindow w;
        // run always queues an answer for the dialog, so the session is built here and a case can
        // leave the queue empty.
        qv::shell::Session session(w, exchange_.string());
        session.values.NumParametros = c.numParametros;
        if (!c.chooseNothing)
            w.answers.push_back(c.chooseMissingFile ? (root_ / "datos" / "otro.xml").string()
                                                    : input_.string());
        // In the timetabler's mode a cancelled dialog counts as missing input; alone it gives
        // Cancelled, as the next test shows.
        EXPECT_EQ(qv::sigad::importar(session, Regional{}, kNow), Outcome::Missing);
        EXPECT_EQ(w.messages, (std::vector<std::string>{kReminder, kMissing}));
        std::string details = c.details;
        // The real paths change with each run, so they are filled in now. A mark is replaced once,
        // which is enough because no text has the same one twice.
        for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{xml}", (root_ / "datos" / "otro.xml").string()},
                                          {"{ktemp}", exchange_.string()}})
            if (auto at = details.find(mark); at != std::string::npos) details.replace(at, mark.size(), value);
        EXPECT_EQ(w.details.back(), details);
        EXPECT_TRUE(w.errors.empty());
        EXPECT_EQ(session.values.ResultadoTransformacion, c.expectedResult);
        EXPECT_EQ(w.closed, c.numParametros == 2);
        // None of these cases may leave a result, not even when one of the two inputs was there.
        EXPECT_FALSE(fs::exists(output_));
    }
}

// Alone, a cancelled dialog converts nothing, even with a file chosen before: no output and no
// message after the reminder.
TEST_F(ImportarTest, CancelledDialogAloneWritesNothing) {
    writeFile(input_, kInput);
    writeExchangeTables();
    writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 1, 1, 1}});
    FakeWindow w;
    qv::shell::Session session(w, exchange_.string());
    // A file remembered from before is the temptation here: the input, the tables and SOLUC are
    // all complete, so only the cancelled dialog can keep the run from converting it.
    session.values.FicheroXML = input_.string();
    EXPECT_EQ(qv::sigad::importar(session, Regional{}, kNow), Outcome::Cancelled);
    EXPECT_EQ(w.messages, std::vector<std::string>{kReminder});
    EXPECT_TRUE(w.errors.empty());
    // Cancelling must not forget the earlier choice either.
    EXPECT_EQ(session.values.FicheroXML, input_.string());
    EXPECT_EQ(session.values.ResultadoTransformacion, 0);
    EXPECT_FALSE(w.closed);
    EXPECT_FALSE(fs::exists(output_));
}

TEST_F(ImportarTest, TableNamesAreFoundWithoutRegardToCase) {
    writeFile(input_, kInput);
    writeExchangeTables();
    writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 1, 1, 1}});
    // Neither name is spelled as the export writes it, and they differ between themselves: one is
    // all small letters and the other mixed. AULAT is renamed as well as SOLUC because a room not
    // found would only leave caula empty, and the expected text shows it filled.
    fs::rename(exchange_ / "SOLUC.DBF", exchange_ / "soluc.dbf");
    fs::rename(exchange_ / "AULAT.DBF", exchange_ / "Aulat.dbf");
    FakeWindow w;
    ASSERT_EQ(run(w), Outcome::Completed) << (w.errors.empty() ? "" : w.errors[0]);
    EXPECT_EQ(canonicalFile(output_), "<!-- exportado por SIGAD -->" + kHeader +
                                          "<solucion_horario>" +
                                          dsolucion("A10", "G100", "P1", "AULA-000000001", "A90",
                                                    "1", "1", "1") +
                                          "</solucion_horario></centro>");
}

TEST_F(ImportarTest, AnInputThatIsNotASigadFileWritesNothing) {
    // A complete header, used where the fault is another one, so a case does not fail for want of
    // an attribute.
    const std::string full =
        "codigo_interno=\"1\" nombre=\"N\" curso=\"C\" version=\"V\"";
    // The cases go from text that is no XML, through a wrong root, to a header that lacks one
    // attribute each time. inMessage is only a part of the error; the first one stops at "columna
    // " so as not to depend on the column the parser gives.
    struct Case {
        const char* what;
        std::string content;
        const char* inMessage;
    } const cases[] = {
        {"not well-formed", "<centro " + full + "><materias></centro>", "no es válido (línea 1, columna "},
        {"empty file", "", "» no es válido (línea 1, columna 1): el archivo está vacío."},
        {"another root", "<datosGHC " + full + "/>", "su elemento raíz es «datosGHC» y debería ser «centro»"},
        {"no codigo_interno", "<centro nombre=\"N\" curso=\"C\" version=\"V\"/>", "codigo_interno"},
        {"no nombre", "<centro codigo_interno=\"1\" curso=\"C\" version=\"V\"/>", "nombre"},
        {"no curso", "<centro codigo_interno=\"1\" nombre=\"N\" version=\"V\"/>", "curso"},
        {"no version", "<centro codigo_interno=\"1\" nombre=\"N\" curso=\"C\"/>", "version"},
    };
    // The tables and the solution are good and are written once, so the input is the only reason
    // to fail.
    writeExchangeTables();
    writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 1, 1, 1}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(input_, c.content);
        FakeWindow w;
        // This is the timetabler's mode, and the result is still 0: the -1 is for input that is
        // lacking, not for input that cannot be used.
        EXPECT_EQ(run(w, Regional{}, 2), Outcome::Failed);
        ASSERT_EQ(w.errors.size(), 1u);
        EXPECT_NE(w.errors[0].find(c.inMessage), std::string::npos) << w.errors[0];
        EXPECT_EQ(resultado_, 0);
        EXPECT_FALSE(w.busy);
        // Neither the XML nor the page may be left behind, since the user could take either for a
        // result.
        EXPECT_FALSE(fs::exists(output_));
        EXPECT_FALSE(fs::exists(root_ / "datos" / "ResultadoQuorvelcentro.html"));
        EXPECT_EQ(readFile(input_), c.content);
    }
}

// Held by another program, shared too (as the timetabler holds a table while it reads it): the
// write-back takes every table for itself, so that none changes under it.
TEST_F(ImportarTest, AMissingOrHeldTableStopsTheRunNamingIt) {
    // Every table is tried in each of the three states except SOLUC in the first, which makes 17
    // runs. Everything else is valid, so the table of the turn is the only cause of the failure.
    writeFile(input_, kInput);
    enum class State { Missing, HeldExclusive, HeldShared };
    for (const State state : {State::Missing, State::HeldExclusive, State::HeldShared}) {
        for (const char* table : {"SOLUC", "GRUPOST", "PROFT", "AULAT", "ASIGNOMT", "ASIGT"}) {
            if (state == State::Missing && std::string(table) == "SOLUC") continue;  // that one is "missing input"
            SCOPED_TRACE(std::string(table) + " state " + std::to_string(static_cast<int>(state)));
            // Writes all the tables again on each turn, which brings back the one removed in the
            // turn before. It can do so because the holder of that turn has already let go of its
            // table.
            writeExchangeTables();
            writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 1, 1, 1}});
            // Declared in the body of the loop, so it holds the table during the run and releases
            // it at the end of the turn. It stays empty when the table is to be absent.
            std::optional<qv::test::TableHolder> holder;  // the timetabler still has it open
            if (state == State::Missing)
                fs::remove(exchange_ / (std::string(table) + ".DBF"));
            else
                holder.emplace(exchange_.string(), table,
                               state == State::HeldShared ? Table::Mode::Shared : Table::Mode::Exclusive);
            if (holder) {
                // If the holder had not got the table, the run would complete and the failure
                // below would point at the import and not at the preparation.
                ASSERT_TRUE(holder->held());
            }
            FakeWindow w;
            EXPECT_EQ(run(w), Outcome::Failed);
            ASSERT_EQ(w.errors.size(), 1u);
            // Only the name of the table is looked for, since the rest of the message differs
            // between an absent table and a held one.
            EXPECT_NE(w.errors[0].find(table), std::string::npos) << w.errors[0];
            EXPECT_EQ(resultado_, 0);
            EXPECT_FALSE(w.busy);
            EXPECT_FALSE(fs::exists(output_));
        }
    }
}

// The result has to be replaced whole. The first solution has two placements and the second has
// one, so anything added to the old file or left from it would show.
TEST_F(ImportarTest, ASecondRunReplacesTheEarlierOutput) {
    writeFile(input_, kInput);
    writeExchangeTables();
    writeSoluc(exchange_.string(), {{"MAT", "ANA", "1A", "A1", "T1", 1, 1, 1},
                                    {"LEN", "LUIS", "2B", "LAB", "T1", 2, 2, 1}});
    FakeWindow first;
    ASSERT_EQ(run(first), Outcome::Completed);

    // LEN, 2B, LUIS, LAB and T1 are found again as A20, G200, P2, R2 and A90, with a day, a period
    // and a length that the first run did not use.
    writeSoluc(exchange_.string(), {{"LEN", "LUIS", "2B", "LAB", "T1", 5, 4, 2}});
    FakeWindow second;
    ASSERT_EQ(run(second), Outcome::Completed);
    EXPECT_EQ(canonicalFile(output_),
              "<!-- exportado por SIGAD -->" + kHeader + "<solucion_horario>" +
                  dsolucion("A20", "G200", "P2", "R2", "A90", "5", "4", "2") +
                  "</solucion_horario></centro>");
    // Nothing but the input and the output is left in the folder.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root_ / "datos"))
        names.push_back(e.path().filename().string());
    // The order in which a directory is listed is not defined. Sorted by bytes, capitals come
    // before small letters, so the two results stand before "centro.xml".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"ResultadoQuorvelcentro.html", "ResultadoQuorvelcentro.xml",
                                               "centro.xml"}));
}

}  // namespace
