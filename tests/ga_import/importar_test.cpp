// Ferrondo's write-back of the timetable: SOLUC and the exchange tables made here by the
// engine (and one SOLUC written byte by byte as the timetabler writes it), the output compared
// as XML trees, element and attribute order included.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gestion_aula/ferrondo.h"
#include "support/fake_window.h"
#include "support/html_page.h"
#include "support/raw_dbf.h"
#include "support/table_holder.h"
#include "support/temp_dir.h"
#include "support/xml_canonical.h"
#include "shell/session.h"
#include "shell/window.h"
#include "tables/dbf.h"
#include "tables/exchange_dir.h"
#include "base/cp1252.h"
#include "xml/document.h"

namespace fs = std::filesystem;
using qv::shell::Outcome;
using qv::tables::FieldSpec;
using qv::tables::Kind;
using qv::tables::Table;

namespace {

const char* const kRecordatorio =
    "Deberá Abrir el fichero XML de GESTIÓN AULA,\r\n"
    "desde el cual realizó la Importación a Quorvel";

// ---------------------------------------------------------------------------------------------
// Helpers

using qv::test::canonicalFile;
using qv::test::canonicalText;
using qv::test::FakeWindow;
using qv::test::freeForOthers;
using qv::test::rawRecord;
using qv::test::RawField;
using qv::test::rawTable;
using qv::test::readFile;
using qv::test::writeFile;
using qv::test::TableHolder;
using qv::test::TempDir;

std::set<std::string> listDir(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// The input text with the given content inserted as the root's last child.
std::string withLastChild(const std::string& input, const std::string& child) {
    std::string s = input;
    auto at = s.rfind("</datosGHC>");
    s.insert(at, child);
    return s;
}

// ---------------------------------------------------------------------------------------------
// Exchange tables, with layouts close to what the export writes and the timetabler reads.

std::string w(const std::string& utf8) { return qv::utf8ToCp1252(utf8); }

struct SolucRow {
    std::string asig, prof, codgrupo, aula;
    std::optional<double> dia, hora;  // nullopt: left blank
};

void makeSoluc(const std::string& dir, const std::vector<SolucRow>& rows) {
    qv::tables::createTable(dir, "SOLUC",
                            {{"ASIG", Kind::Text, 4},
                             {"PROF", Kind::Text, 4},
                             {"CODGRUPO", Kind::Text, 4},
                             {"TURNO", Kind::Text, 1},
                             {"NIVEL", Kind::Text, 5},
                             {"CURSO", Kind::Text, 3},
                             {"GRUPO", Kind::Text, 1},
                             {"AULA", Kind::Text, 4},
                             {"TAREA", Kind::Text, 4},
                             {"DIA", Kind::Real, 0},
                             {"HORA", Kind::Real, 0},
                             {"SESIONES", Kind::Real, 0}});
    Table t;
    t.open(dir, "SOLUC");
    for (const auto& r : rows) {
        t.append();
        t.setText("ASIG", w(r.asig));
        t.setText("PROF", w(r.prof));
        t.setText("CODGRUPO", w(r.codgrupo));
        t.setText("AULA", w(r.aula));
        if (r.dia) t.setReal("DIA", *r.dia);
        if (r.hora) t.setReal("HORA", *r.hora);
        t.setReal("SESIONES", 1);
        t.post();
    }
    t.close();
}

struct AulaRow {
    std::string abrev, nombre, generica;
};

void makeAulat(const std::string& dir, const std::vector<AulaRow>& rows) {
    qv::tables::createTable(dir, "AULAT",
                            {{"ABREV", Kind::Text, 10},
                             {"NOMBRE", Kind::Text, 80},
                             {"EDIFICIO", Kind::Text, 1},
                             {"MAXALUM", Kind::Integer, 0},
                             {"GA_GENERICA", Kind::Text, 1}});
    Table t;
    t.open(dir, "AULAT");
    for (const auto& r : rows) {
        t.append();
        t.setText("ABREV", w(r.abrev));
        t.setText("NOMBRE", w(r.nombre));
        t.setText("GA_GENERICA", w(r.generica));
        t.post();
    }
    t.close();
}

// A slot of DIASHORAST: its frame, and its day (from 1) and period as the export writes them;
// a slot without them leaves the write-back only the days of a week to check.
struct DiaHora {
    std::string marco, dia, hora;
};

void makeDiasHoras(const std::string& dir, const std::vector<DiaHora>& tramos) {
    qv::tables::createTable(dir, "DIASHORAST",
                            {{"DIHO", Kind::Text, 10},
                             {"DIA", Kind::Text, 20},
                             {"HORA", Kind::Text, 8},
                             {"GA_MARCO_ID", Kind::Text, 2},
                             {"GA_DIA", Kind::Text, 1}});
    Table t;
    t.open(dir, "DIASHORAST");
    int i = 0;
    for (const auto& tramo : tramos) {
        t.append();
        t.setText("DIHO", "1" + std::to_string(++i));
        t.setText("DIA", tramo.dia);
        t.setText("HORA", tramo.hora);
        t.setText("GA_MARCO_ID", tramo.marco);
        t.post();
    }
    t.close();
}

struct AsigRow {
    std::string casig, cprof, cgrup, gaSesion;
};

void makeAsigt(const std::string& dir, const std::vector<AsigRow>& rows) {
    qv::tables::createTable(dir, "ASIGT",
                            {{"CASIG", Kind::Text, 10},
                             {"CPROF", Kind::Text, 10},
                             {"CGRUP", Kind::Text, 10},
                             {"CAULA", Kind::Text, 10},
                             {"HORAS", Kind::Real, 0},
                             {"SESIONES", Kind::Text, 20},
                             {"CTAREA", Kind::Text, 10},
                             {"GA_SESION", Kind::Integer, 0}});
    Table t;
    t.open(dir, "ASIGT");
    for (const auto& r : rows) {
        t.append();
        t.setText("CASIG", w(r.casig));
        t.setText("CPROF", w(r.cprof));
        t.setText("CGRUP", w(r.cgrup));
        t.setText("GA_SESION", r.gaSesion);
        t.post();
    }
    t.close();
}

// Tables the write-back opens but does not read: present, with one record each.
void makeUnreadTables(const std::string& dir) {
    const std::vector<std::pair<std::string, qv::tables::Layout>> tables = {
        {"GRUPOST", {{"ABREV", Kind::Text, 10}, {"DESCRIP", Kind::Text, 80}}},
        {"PROFT", {{"ABREV", Kind::Text, 10}, {"NOMBRE", Kind::Text, 80}}},
        {"ASIGNOMT", {{"COD", Kind::Text, 10}, {"NOMBRE", Kind::Text, 80}}},
    };
    for (const auto& [name, layout] : tables) {
        qv::tables::createTable(dir, name, layout);
        Table t;
        t.open(dir, name);
        t.append();
        t.setText(layout[0].name, "X");
        t.post();
        t.close();
    }
}

// ---------------------------------------------------------------------------------------------

const char* const kInput =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- exportado por Gestión Aula -->\n"
    "<datosGHC version=\"2\">\n"
    "  <centro>IES Pedro Cerbuna</centro>\n"
    "  <aulas>\n"
    "    <aula><nombre>Aula de Música</nombre></aula>\n"
    "    <aula><nombre>Laboratorio</nombre></aula>\n"
    "  </aulas>\n"
    "  <sesionesLectivas>\n"
    "    <sesion id=\"101\"/><sesion id=\"102\"/><sesion id=\"103\"/><sesion id=\"104\"/><sesion id=\"201\"/>\n"
    "  </sesionesLectivas>\n"
    "</datosGHC>\n";

const std::vector<AulaRow> kAulas = {
    {"A1", "Aula de Música", "N"},
    {"GEN1", "Aula genérica", "S"},
    {"GEN2", "Otra genérica", "S"},
    {"A2", "Laboratorio", "N"},
    {"X9", "Sala rara", ""},
};

// Two records for MAT and 1A, one for each teacher (a split class): a placement takes the session
// of its own teacher; of a teacher that neither has, the first one's.
const std::vector<AsigRow> kAsig = {
    {"MAT", "JPG", "1A", "101"},
    {"MAT", "LRS", "1A", "102"},
    {"LEN", "JPG", "1A", "103"},
    {"FIS", "ABC", "", "104"},
    {"BIO", "ABC", "1A", ""},  // a session of the file without an identifier
};

class ImportarTest : public ::testing::Test {
protected:
    void SetUp() override {
        exchange = tmp.str() + "/KTEMP";
        datos = tmp.str() + "/datos";
        fs::create_directories(exchange);
        fs::create_directories(datos);
        input = datos + "/centro.xml";
        output = datos + "/ResultadoQuorvelcentro.xml";
        writeFile(input, kInput);
        makeUnreadTables(exchange);
        makeAulat(exchange, kAulas);
        makeDiasHoras(exchange, {{"7", "", ""}, {"8", "", ""}});
        makeAsigt(exchange, kAsig);
        makeSoluc(exchange, {});
    }

    Outcome run(int numParametros = 0) {
        window = std::make_unique<FakeWindow>();
        window->answers.push_back(input);
        session = std::make_unique<qv::shell::Session>(*window, exchange);
        session->values.NumParametros = numParametros;
        session->disableAfterRun = true;
        return qv::ga::importar(*session);
    }

    void expectCompleted(Outcome outcome) {
        ASSERT_EQ(outcome, Outcome::Completed);
        EXPECT_TRUE(window->errors.empty()) << window->errors.front();
        ASSERT_EQ(window->messages.size(), 2u);
        EXPECT_EQ(window->messages[0], kRecordatorio);
        EXPECT_EQ(window->messages[1], "Proceso finalizado");
        EXPECT_EQ(session->values.ResultadoTransformacion, 1);
        EXPECT_FALSE(window->busy);
        EXPECT_EQ(readFile(input), kInput);
    }

    // A run that stopped on an error: one error box, nothing written, no result set.
    void expectFailedCleanly(Outcome outcome, const std::string& earlierOutput) {
        EXPECT_EQ(outcome, Outcome::Failed);
        ASSERT_EQ(window->errors.size(), 1u);
        for (const auto& m : window->messages) EXPECT_NE(m, "Proceso finalizado");
        EXPECT_EQ(session->values.ResultadoTransformacion, 0);
        EXPECT_EQ(window->closed, 0);
        EXPECT_FALSE(window->busy);
        EXPECT_EQ(readFile(input), kInput);
        if (earlierOutput.empty())
            EXPECT_FALSE(fs::exists(output));
        else
            EXPECT_EQ(readFile(output), earlierOutput);
        EXPECT_EQ(listDir(datos).size(), earlierOutput.empty() ? 1u : 2u) << "a temporary file left";
    }

    void expectErrorNames(const std::string& table) {
        if (window->errors.empty()) return;  // already reported by expectFailedCleanly
        EXPECT_NE(window->errors[0].find(table), std::string::npos) << window->errors[0];
    }

    TempDir tmp;
    std::string exchange, datos, input, output;
    std::unique_ptr<FakeWindow> window;
    std::unique_ptr<qv::shell::Session> session;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

TEST_F(ImportarTest, WritesOnePlacementPerScheduledRecord) {
    makeSoluc(exchange, {
        {"MAT", "JPG", "1A", "A1", 1, 3},          // ordinary room: id is its name
        {"MAT", "LRS", "1A", "A2", 0, 2},          // DIA 0: not placed
        {"LEN", "JPG", "1A", "A1", std::nullopt, 4},  // DIA blank: not placed
        {"LEN", "JPG", "1A", "A1", 0.4, 4},        // DIA rounds to 0: not placed
        {"MAT", "LRS", "1A", "", 2, 0},            // no room: the generic one; HORA 0 kept; LRS's session
        {"LEN", "MªJ", "1A", "GEN1", 3, 1},        // a generic room's code: no attribute; not LEN's teacher
        {"FIS", "ABC", "", "ZZ", 4, 2},            // unknown room; blank group found blank
        {"QUI", "ABC", "2B", "X9", 5, 2.6},        // neither N nor S; no session; HORA rounded
        {"MAT", "JPG", "1A", " A1", 1, 1},         // the code is looked up as read, not trimmed
        {"BIO", "ABC", "1A", "A1", 5, 4},          // its session has no identifier
    });

    expectCompleted(run());
    EXPECT_TRUE(window->buttonsDisabled);
    EXPECT_EQ(window->closed, 0);

    const std::string expected = withLastChild(kInput,
        "<horario>"
        "<tramo dia=\"0\" indice=\"3\" marco=\"7\"><aula id=\"Aula de Música\">"
        "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
        "<tramo dia=\"1\" indice=\"0\" marco=\"7\"><aula anonima=\"Aula genérica\">"
        "<sesion>102</sesion><profesor>LRS</profesor></aula></tramo>"
        "<tramo dia=\"2\" indice=\"1\" marco=\"7\"><aula>"
        "<sesion>103</sesion><profesor>MªJ</profesor></aula></tramo>"
        "<tramo dia=\"3\" indice=\"2\" marco=\"7\"><aula>"
        "<sesion>104</sesion><profesor>ABC</profesor></aula></tramo>"
        "<tramo dia=\"4\" indice=\"3\" marco=\"7\"><aula>"
        "<sesion></sesion><profesor>ABC</profesor></aula></tramo>"
        "<tramo dia=\"0\" indice=\"1\" marco=\"7\"><aula>"
        "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
        "<tramo dia=\"4\" indice=\"4\" marco=\"7\"><aula id=\"Aula de Música\">"
        "<sesion></sesion><profesor>ABC</profesor></aula></tramo>"
        "</horario>");
    EXPECT_EQ(canonicalFile(output), canonicalText(expected));
    // "Proceso finalizado" tells what was written, what was left out and what went without
    // its room or session; a generic room given by its code is no fault.
    EXPECT_EQ(window->details[1],
              "Archivo escrito: «" + output + "».\n"
              "«tramo»: 7 elementos escritos\n"
              "Omitidos: 3\n"
              "  la colocación nº 2 de SOLUC: Quorvel no la colocó (día 0).\n"
              "  la colocación nº 3 de SOLUC: Quorvel no la colocó (día en blanco).\n"
              "  la colocación nº 4 de SOLUC: Quorvel no la colocó (día 0).\n"
              "Incompletos: 4\n"
              "  la colocación nº 7 de SOLUC: el aula «ZZ» no está en AULAT («aula» sin «id»).\n"
              "  la colocación nº 8 de SOLUC: la materia «QUI» con el grupo «2B» no es ninguna "
              "sesión de ASIGT («sesion» vacía).\n"
              "  la colocación nº 9 de SOLUC: el aula « A1» no está en AULAT («aula» sin «id»).\n"
              "  la colocación nº 10 de SOLUC: la sesión nº 5 de ASIGT no tiene identificador («sesion» vacía).");
    // Beside the output, the timetable's page, offered to the user, with the report's
    // placements left out in its summary.
    const std::string page = datos + "/ResultadoQuorvelcentro.html";
    EXPECT_EQ(window->offeredPage, page);
    const qv::test::HtmlPage html(readFile(page));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.text("//*[@id='colocaciones']"), "7");
    EXPECT_EQ(html.texts("//ul[@id='lista-omitidas']/li"),
              (std::vector<std::string>{"la colocación nº 2 de SOLUC: Quorvel no la colocó (día 0).",
                                        "la colocación nº 3 de SOLUC: Quorvel no la colocó (día en blanco).",
                                        "la colocación nº 4 de SOLUC: Quorvel no la colocó (día 0)."}));
    // The tables are handed back: the timetabler can take them again.
    EXPECT_TRUE(freeForOthers(exchange, "SOLUC"));
    EXPECT_TRUE(freeForOthers(exchange, "ASIGT"));
}

// The file chosen is not the one the tables were exported from: none of the sessions and rooms
// the timetable names is in it. The result is written as asked, and "Proceso finalizado" says
// before the user loads it into Gestión Aula that it belongs to another file, as the page does.
TEST_F(ImportarTest, AFileOtherThanTheExportedOneIsSaid) {
    const std::string other =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC><aulas><aula><nombre>Gimnasio</nombre></aula>"
        "</aulas><sesionesLectivas><sesion id=\"7\"/></sesionesLectivas></datosGHC>\n";
    writeFile(input, other);
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}, {"LEN", "JPG", "1A", "", 2, 1}});
    ASSERT_EQ(run(), Outcome::Completed);
    EXPECT_EQ(session->values.ResultadoTransformacion, 1);
    const std::string warning =
        "Atención: ninguna de las sesiones o aulas que nombra el horario está en «centro.xml» (colocaciones: 2).\n"
        "  No parece el archivo desde el que se exportó a Quorvel: no cargue «ResultadoQuorvelcentro.xml» en "
        "Gestión Aula;\n  importe de nuevo eligiendo ese archivo.";
    ASSERT_EQ(window->details.size(), 2u);
    EXPECT_NE(window->details[1].find("\n" + warning), std::string::npos) << window->details[1];
    EXPECT_EQ(readFile(input), other);
    const qv::test::HtmlPage html(readFile(datos + "/ResultadoQuorvelcentro.html"));
    EXPECT_EQ(html.text("//p[@id='ajenas']"), warning);
}

TEST_F(ImportarTest, NothingScheduledGivesAnEmptyHorario) {
    const std::vector<std::vector<SolucRow>> cases = {
        {},
        {{"MAT", "JPG", "1A", "A1", 0, 3}, {"LEN", "JPG", "1A", "", std::nullopt, 1}},
    };
    for (const auto& rows : cases) {
        SCOPED_TRACE(rows.size());
        makeSoluc(exchange, rows);
        expectCompleted(run());
        EXPECT_EQ(canonicalFile(output), canonicalText(withLastChild(kInput, "<horario/>")));
    }
}

TEST_F(ImportarTest, WithoutGenericRoomOrFrameTheValuesAreEmpty) {
    makeAulat(exchange, {{"A1", "Aula de Música", "N"}});
    makeDiasHoras(exchange, {});
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "", 1, 1}, {"MAT", "JPG", "1A", "A1", 1, 2}});

    expectCompleted(run());
    EXPECT_EQ(canonicalFile(output),
              canonicalText(withLastChild(kInput,
                  "<horario>"
                  "<tramo dia=\"0\" indice=\"1\" marco=\"\"><aula anonima=\"\">"
                  "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
                  "<tramo dia=\"0\" indice=\"2\" marco=\"\"><aula id=\"Aula de Música\">"
                  "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
                  "</horario>")));
}

// An earlier write-back's horario stays as it was; this run's placements go into its own.
TEST_F(ImportarTest, ExistingHorarioIsLeftAlone) {
    const std::string old =
        "<horario><tramo dia=\"4\" indice=\"9\" marco=\"1\"><aula/></tramo></horario>";
    const std::string inputText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC>" + old +
        "<centro>IES</centro></datosGHC>\n";
    writeFile(input, inputText);
    makeSoluc(exchange, {{"LEN", "JPG", "1A", "A2", 2, 5}});

    const Outcome outcome = run(2);
    ASSERT_EQ(outcome, Outcome::Completed);
    EXPECT_EQ(session->values.ResultadoTransformacion, 1);
    EXPECT_EQ(window->closed, 1);
    EXPECT_EQ(readFile(input), inputText);
    EXPECT_EQ(canonicalFile(output),
              canonicalText(withLastChild(inputText,
                  "<horario><tramo dia=\"1\" indice=\"5\" marco=\"7\"><aula id=\"Laboratorio\">"
                  "<sesion>103</sesion><profesor>JPG</profesor></aula></tramo></horario>")));
    // Gestión Aula would load both timetables: the user hears of it, most often having chosen
    // the result of an earlier import, and the page shows the two.
    ASSERT_EQ(window->details.size(), 2u);
    EXPECT_NE(window->details[1].find("\nAtención: «centro.xml» ya tenía un horario (1 colocación), que el "
                                      "resultado conserva junto al nuevo:\n  Gestión Aula cargaría los dos."),
              std::string::npos)
        << window->details[1];
    const qv::test::HtmlPage html(readFile(datos + "/ResultadoQuorvelcentro.html"));
    EXPECT_EQ(html.text("//*[@id='colocaciones']"), "2");
}

TEST_F(ImportarTest, SecondRunReplacesTheEarlierOutput) {
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 1}, {"MAT", "JPG", "1A", "A1", 1, 2}});
    expectCompleted(run());
    const std::string first = readFile(output);

    makeSoluc(exchange, {{"LEN", "JPG", "1A", "A2", 3, 4}});
    expectCompleted(run());
    EXPECT_NE(readFile(output), first);
    EXPECT_EQ(canonicalFile(output),
              canonicalText(withLastChild(kInput,
                  "<horario><tramo dia=\"2\" indice=\"4\" marco=\"7\"><aula id=\"Laboratorio\">"
                  "<sesion>103</sesion><profesor>JPG</profesor></aula></tramo></horario>")));
    EXPECT_EQ(listDir(datos), (std::set<std::string>{"centro.xml", "ResultadoQuorvelcentro.xml",
                                                     "ResultadoQuorvelcentro.html"}));
}

// SOLUC as the timetabler writes it: its own column order and widths, F and N numbers with
// decimals, blank numbers and a deleted record.
TEST_F(ImportarTest, ReadsSolucByFieldNameWhateverItsColumns) {
    fs::remove(qv::tables::findTableFile(exchange, "SOLUC"));
    makeAsigt(exchange, {{"LABORATOR1", "JPG", "1BACHC", "201"}, {"MAT", "JPG", "1A", "101"}});
    const std::vector<RawField> fields = {
        {"DIA", 'F', 3, 0},      {"HORA", 'N', 5, 1},      {"ASIG", 'C', 10, 0},
        {"PROF", 'C', 12, 0},    {"CODGRUPO", 'C', 10, 0}, {"TURNO", 'C', 1, 0},
        {"NIVEL", 'C', 5, 0},    {"CURSO", 'C', 3, 0},     {"GRUPO", 'C', 2, 0},
        {"AULA", 'C', 10, 0},    {"TAREA", 'C', 10, 0},    {"SESIONES", 'F', 20, 10},
    };
    auto rec = [&fields](bool deleted, std::string dia, std::string hora, std::string asig, std::string prof,
                         std::string grupo, std::string aula) {
        return rawRecord(fields, deleted,
                         {dia, hora, asig, prof, grupo, "", "", "", "", aula, "", "1.0000000000"});
    };
    writeFile(exchange + "/SOLUC.DBF",
              rawTable(0x03, fields,
                       {rec(false, "1", "3.0", "LABORATOR1", "PROFESORA12", "1BACHC", "A1"),
                        rec(true, "2", "1.0", "MAT", "JPG", "1A", "A1"),
                        rec(false, "", "2.0", "MAT", "JPG", "1A", "A1"),
                        rec(false, "5", "0.0", "MAT", "JPG", "1A", ""),
                        rec(false, "3", "", "MAT", "JPG", "1A", "A2")}));

    expectCompleted(run());
    EXPECT_EQ(canonicalFile(output),
              canonicalText(withLastChild(kInput,
                  "<horario>"
                  "<tramo dia=\"0\" indice=\"3\" marco=\"7\"><aula id=\"Aula de Música\">"
                  "<sesion>201</sesion><profesor>PROFESORA12</profesor></aula></tramo>"
                  "<tramo dia=\"4\" indice=\"0\" marco=\"7\"><aula anonima=\"Aula genérica\">"
                  "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
                  "<tramo dia=\"2\" indice=\"0\" marco=\"7\"><aula id=\"Laboratorio\">"
                  "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
                  "</horario>")));
    // Records are named by their number in the file, the deleted one counted, as a dBase tool
    // shows them.
    EXPECT_EQ(window->details[1],
              "Archivo escrito: «" + output + "».\n"
              "«tramo»: 3 elementos escritos\n"
              "Omitidos: 1\n"
              "  la colocación nº 3 de SOLUC: Quorvel no la colocó (día en blanco).");
}

// A placement at no slot of the week the timetabler was given comes from a damaged or
// hand-edited SOLUC, or from another school's export: Gestión Aula has no such slot. It is left
// out and said, where it went into the result as a tramo that names nothing.
TEST_F(ImportarTest, APlacementAtNoSlotOfTheWeekIsLeftOutAndSaid) {
    struct Case {
        const char* what;
        std::vector<DiaHora> tramos;
        std::string omitted;  // the report's lines for records 3 to 5
    };
    const std::vector<Case> cases = {
        {"the frame's slots",
         {{"7", "1", "1"}, {"7", "1", "2"}, {"7", "2", "0"}},
         "  la colocación nº 3 de SOLUC: el día 1, hora 3, no es ningún tramo de DIASHORAST.\n"
         "  la colocación nº 4 de SOLUC: el día 8, hora 1, no es ningún tramo de DIASHORAST.\n"
         "  la colocación nº 5 de SOLUC: el día -1, hora 1, no es ningún tramo de DIASHORAST."},
        {"slots without numbers: the days of a week alone",
         {{"7", "", ""}, {"7", "1", "x"}},
         "  la colocación nº 4 de SOLUC: el día 8, hora 1: la semana tiene los días 1 a 7.\n"
         "  la colocación nº 5 de SOLUC: el día -1, hora 1: la semana tiene los días 1 a 7."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeDiasHoras(exchange, c.tramos);
        makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 2},
                             {"LEN", "JPG", "1A", "A1", 2, 0},
                             {"MAT", "JPG", "1A", "A1", 1, 3},
                             {"MAT", "JPG", "1A", "A1", 8, 1},
                             {"MAT", "JPG", "1A", "A1", -1, 1}});
        expectCompleted(run());
        const bool frame = c.tramos.size() == 3;
        const std::string written = "<tramo dia=\"0\" indice=\"2\" marco=\"7\"><aula id=\"Aula de Música\">"
                                    "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>"
                                    "<tramo dia=\"1\" indice=\"0\" marco=\"7\"><aula id=\"Aula de Música\">"
                                    "<sesion>103</sesion><profesor>JPG</profesor></aula></tramo>";
        const std::string third = "<tramo dia=\"0\" indice=\"3\" marco=\"7\"><aula id=\"Aula de Música\">"
                                  "<sesion>101</sesion><profesor>JPG</profesor></aula></tramo>";
        EXPECT_EQ(canonicalFile(output),
                  canonicalText(withLastChild(kInput, "<horario>" + written + (frame ? "" : third) + "</horario>")));
        EXPECT_EQ(window->details[1], "Archivo escrito: «" + output + "».\n«tramo»: " + (frame ? "2" : "3") +
                                          " elementos escritos\nOmitidos: " + (frame ? "3" : "2") + "\n" +
                                          c.omitted);
    }
}

// GA_MARCO_ID holds two characters: a frame identifier of more went into it cut, and every tramo
// would go back to a frame of the cut name (another frame, or none). Where the input's first
// frame has an identifier the column cut to the one it holds, that identifier is written; the
// input is read as a stream, or whole when it has a document type. Any other frame there is
// said: the tramos name a frame that the file lacks.
TEST_F(ImportarTest, AFrameIdentifierTheTableCutIsWrittenWhole) {
    struct Case {
        std::string doctype, inputFrame, tableFrame, written;
    };
    const std::vector<Case> cases = {
        {"", "1234", "12", "1234"},
        {"<!DOCTYPE datosGHC>\n", "1234", "12", "1234"},
        {"", " 123 ", "12", "123"},
        {"", "7", "12", "12"},     // another file: the table's, as ever
        {"", "345", "12", "12"},   // not what the column cut
        {"", "123", "1", "1"},     // the table's is whole
        {"", "12", "12", "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doctype + c.inputFrame + "/" + c.tableFrame);
        std::string input = withLastChild(kInput, "<marcosDeHorario><marcoHorario id=\"" + c.inputFrame +
                                                      "\"><tramo/></marcoHorario><marcoHorario id=\"99\"/>"
                                                      "</marcosDeHorario>");
        input.insert(input.find("<datosGHC"), c.doctype);
        writeFile(this->input, input);
        makeDiasHoras(exchange, {{c.tableFrame, "1", "3"}});
        makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
        ASSERT_EQ(run(), Outcome::Completed) << (window->errors.empty() ? "" : window->errors[0]);
        EXPECT_NE(readFile(output).find("<tramo dia=\"0\" indice=\"3\" marco=\"" + c.written + "\">"),
                  std::string::npos)
            << readFile(output);
        // A frame the input's first one is not: Gestión Aula would find no frame of that name.
        const std::string warning = "\nAtención: los tramos vuelven con el marco horario «" + c.written +
                                    "» de DIASHORAST, y el primer marco de «centro.xml» es «" +
                                    qv::trimControls(c.inputFrame) +
                                    "»:\n  Gestión Aula no encontraría ese marco. Si no es el archivo que exportó "
                                    "a Quorvel, importe de nuevo eligiendo ese archivo.";
        const bool other = qv::trimControls(c.inputFrame) != c.written;
        EXPECT_EQ(window->details[1].find(warning) != std::string::npos, other) << window->details[1];
    }
}

// A number field holding letters (a damaged or hand-edited SOLUC) stops the run; among
// thousands of placements the message says which record it is.
TEST_F(ImportarTest, ANumberFieldWithLettersStopsTheRunNamingTheRecord) {
    fs::remove(qv::tables::findTableFile(exchange, "SOLUC"));
    const std::vector<RawField> fields = {
        {"DIA", 'N', 4, 0}, {"HORA", 'N', 4, 0}, {"ASIG", 'C', 10, 0}, {"PROF", 'C', 10, 0},
        {"CODGRUPO", 'C', 10, 0}, {"AULA", 'C', 10, 0},
    };
    for (const auto& [dia, hora] : std::vector<std::pair<std::string, std::string>>{{"1x", "3"}, {"2", "tres"}}) {
        SCOPED_TRACE(dia + "/" + hora);
        writeFile(exchange + "/SOLUC.DBF",
                  rawTable(0x03, fields,
                           {rawRecord(fields, false, {"1", "3", "MAT", "JPG", "1A", "A1"}),
                            rawRecord(fields, false, {dia, hora, "MAT", "JPG", "1A", "A1"})}));
        expectFailedCleanly(run(), "");
        ASSERT_EQ(window->errors.size(), 1u);
        const std::string bad = dia == "1x" ? "'1x' no es un valor entero válido para el campo 'DIA'"
                                            : "'tres' no es un valor entero válido para el campo 'HORA'";
        EXPECT_EQ(window->errors[0], bad + ", en la colocación nº 2 de SOLUC.");
    }
}

const char* const kSevenTables[] = {"SOLUC",    "GRUPOST",    "PROFT", "AULAT",
                                    "ASIGNOMT", "DIASHORAST", "ASIGT"};

TEST_F(ImportarTest, MissingTableStopsTheRunAndWritesNothing) {
    const std::string earlier = "<datosGHC><horario/></datosGHC>";
    for (const char* name : kSevenTables) {
        SCOPED_TRACE(name);
        SetUp();
        makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
        writeFile(output, earlier);
        fs::remove(qv::tables::findTableFile(exchange, name));

        expectFailedCleanly(run(2), earlier);
        expectErrorNames(name);
    }
}

// A SOLUC code with a control character (a damaged or hand-edited table) cannot go into an XML
// file: the run stops naming it, where it would have written a result that nothing loads.
TEST_F(ImportarTest, AControlCharacterInSolucStopsTheRunAndWritesNothing) {
    const std::string earlier = "<datosGHC><horario/></datosGHC>";
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}, {"MAT", "JP\x0BG", "1A", "A1", 2, 3}});
    writeFile(output, earlier);
    expectFailedCleanly(run(2), earlier);
    EXPECT_NE(window->errors[0].find("«JP?G» lleva un carácter de control (código 11), que un archivo XML no admite"),
              std::string::npos)
        << window->errors[0];
}

// Held shared too, as the timetabler holds a table while it reads it: the write-back takes every
// table for itself, so that none changes under it.
TEST_F(ImportarTest, TableHeldByAnotherProgramStopsTheRun) {
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
    for (const auto mode : {Table::Mode::Exclusive, Table::Mode::Shared}) {
        for (const char* name : {"SOLUC", "ASIGT"}) {
            SCOPED_TRACE(std::string(name) + (mode == Table::Mode::Shared ? " shared" : " exclusive"));
            {
                TableHolder holder(exchange, name, mode);
                ASSERT_TRUE(holder.held());
                expectFailedCleanly(run(), "");
                expectErrorNames(name);
            }
            // What the stopped run had opened is free again.
            EXPECT_TRUE(freeForOthers(exchange, "SOLUC"));
            EXPECT_TRUE(freeForOthers(exchange, "DIASHORAST"));
        }
    }
}

TEST_F(ImportarTest, MissingExchangeDirectoryIsReported) {
    fs::remove_all(exchange);
    expectFailedCleanly(run(), "");
    ASSERT_EQ(window->errors.size(), 1u);
    EXPECT_EQ(window->errors[0], qv::tables::missingExchangeDirectoryMessage(exchange));
}

TEST_F(ImportarTest, InputThatIsNotAGestionAulaDocumentIsRefused) {
    struct Case {
        const char* content;
        const char* expectedStart;
        bool expectedRoot = false;
    };
    const Case cases[] = {
        {"<datosGHC>\n<aulas>\n</datosGHC>\n", "El archivo XML «"},
        {"", "El archivo XML «"},
        {"<?xml version=\"1.0\"?>\n<centro><horario/></centro>\n",
         "El archivo «", true},
    };
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        writeFile(input, c.content);
        const Outcome outcome = run(2);
        EXPECT_EQ(outcome, Outcome::Failed);
        ASSERT_EQ(window->errors.size(), 1u);
        EXPECT_EQ(window->errors[0].rfind(c.expectedStart, 0), 0u) << window->errors[0];
        // The file is named, and where the parser stopped.
        EXPECT_NE(window->errors[0].find(input + "»"), std::string::npos) << window->errors[0];
        if (!c.expectedRoot) {
            EXPECT_NE(window->errors[0].find("» no es válido (línea "), std::string::npos) << window->errors[0];
        } else {
            EXPECT_NE(window->errors[0].find(" no es un archivo XML de Gestión Aula: su elemento raíz es «centro» "
                                             "y debería ser «datosGHC»."),
                      std::string::npos)
                << window->errors[0];
        }
        EXPECT_EQ(session->values.ResultadoTransformacion, 0);
        EXPECT_EQ(window->closed, 0);
        EXPECT_FALSE(fs::exists(output));
        EXPECT_EQ(readFile(input), c.content);
    }
}

TEST_F(ImportarTest, FailedSaveIsReportedAndLeavesNoFile) {
    fs::create_directory(output);  // the output's name is taken by a folder
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
    const Outcome outcome = run(2);
    EXPECT_EQ(outcome, Outcome::Failed);
    ASSERT_EQ(window->errors.size(), 1u);
    EXPECT_NE(window->errors[0].find("ResultadoQuorvelcentro.xml"), std::string::npos);
    EXPECT_EQ(session->values.ResultadoTransformacion, 0);
    EXPECT_EQ(window->closed, 0);
    EXPECT_TRUE(fs::is_directory(output));
    EXPECT_EQ(listDir(datos), (std::set<std::string>{"centro.xml", "ResultadoQuorvelcentro.xml"}));
    EXPECT_TRUE(freeForOthers(exchange, "SOLUC"));
}

// An earlier result that the user made read-only to keep it is kept, on every system (Windows
// replaces no read-only file), and the message says what to do.
TEST_F(ImportarTest, AReadOnlyEarlierResultIsKeptAndSaid) {
    const std::string earlier = "<datosGHC><horario/></datosGHC>";
    writeFile(output, earlier);
    fs::permissions(output, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
    expectFailedCleanly(run(2), earlier);
    ASSERT_EQ(window->errors.size(), 1u);
    EXPECT_EQ(window->errors[0], "No se puede escribir el archivo «" + output +
                                     "»: Permiso denegado. Si el archivo es de solo lectura, quítele esa marca y "
                                     "repita.");
    fs::permissions(output, fs::perms::owner_write, fs::perm_options::add);
}

TEST(ImportarSinArchivo, MissingFileIsReportedAndHandedToTheTimetabler) {
    TempDir tmp;
    const std::string existing = tmp.str() + "/centro.xml";
    writeFile(existing, "<datosGHC/>");
    const std::string absent = tmp.str() + "/no_esta.xml";
    struct Case {
        std::string chosenBefore;
        std::optional<std::string> answer;
        int numParametros;
        std::string ficheroAfter;
        int resultado;
        int closed;
    };
    const Case cases[] = {
        {"", std::nullopt, 2, "", -1, 1},           // dialog cancelled, started by the timetabler
        {existing, std::nullopt, 2, existing, -1, 1},  // the same with a file chosen before
        {"", absent, 2, absent, -1, 1},             // a typed path that does not exist
        {existing, absent, 0, absent, 0, 0},        // the new choice counts, not the earlier one
        {tmp.str(), std::nullopt, 2, tmp.str(), -1, 1},  // a folder is not a file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosenBefore + " / " + c.answer.value_or("(cancel)"));
        FakeWindow window;
        window.answers.push_back(c.answer);
        // No exchange directory at all: a missing input is found before any table is needed.
        qv::shell::Session session(window, tmp.str() + "/KTEMP");
        session.values.FicheroXML = c.chosenBefore;
        session.values.NumParametros = c.numParametros;

        EXPECT_EQ(qv::ga::importar(session), Outcome::Missing);
        ASSERT_EQ(window.messages.size(), 2u);
        EXPECT_EQ(window.messages[0], kRecordatorio);
        EXPECT_EQ(window.messages[1], "No existe archivo XML.");
        EXPECT_TRUE(window.errors.empty());
        EXPECT_EQ(session.values.FicheroXML, c.ficheroAfter);
        EXPECT_EQ(session.values.ResultadoTransformacion, c.resultado);
        EXPECT_EQ(window.closed, c.closed);
        EXPECT_FALSE(window.busy);
    }
}

// Alone, a cancelled dialog converts nothing, even with a file chosen before: no output, no
// message after the reminder, the result as it was; the earlier file stays the dialog's
// starting point.
TEST_F(ImportarTest, CancelledDialogAloneWritesNothing) {
    makeSoluc(exchange, {{"MAT", "JPG", "1A", "A1", 1, 3}});
    for (const std::string& chosenBefore : {std::string(), input}) {
        SCOPED_TRACE(chosenBefore.empty() ? "first run" : "file chosen before");
        FakeWindow w;
        qv::shell::Session s(w, exchange);
        s.values.FicheroXML = chosenBefore;
        EXPECT_EQ(qv::ga::importar(s), Outcome::Cancelled);
        ASSERT_EQ(w.messages.size(), 1u);
        EXPECT_EQ(w.messages[0], kRecordatorio);
        EXPECT_TRUE(w.errors.empty());
        EXPECT_EQ(s.values.FicheroXML, chosenBefore);
        EXPECT_EQ(s.values.ResultadoTransformacion, 0);
        EXPECT_EQ(w.closed, 0);
        EXPECT_FALSE(fs::exists(output));
        EXPECT_TRUE(freeForOthers(exchange, "SOLUC"));
    }
}
