// The timetable page of a result file: grids under the school's names, the summary of clashes,
// missing hours and left-out placements, valid HTML, and where the page goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/timetable_view.h"
#include "support/html_page.h"
#include "support/temp_dir.h"
#include "xml/document.h"

using qv::test::HtmlPage;
using qv::test::TempDir;

namespace {

std::string page(const std::string& resultXml, const std::string& inputXml,
                 const std::vector<std::string>& leftOut = {}, bool withLeftOut = false) {
    qv::xml::Document result, input;
    EXPECT_TRUE(result.loadFromMemory(resultXml).ok);
    EXPECT_TRUE(input.loadFromMemory(inputXml).ok);
    return qv::shell::renderTimetableView(result, input, "ResultadoQuorvelcentro.xml", "centro.xml", leftOut,
                                          withLeftOut);
}

std::string session(const char* id, const char* subject, const char* teacher, const char* group, int hours) {
    return std::string("<sesion id=\"") + id + "\"><materia>" + subject + "</materia><profesor>" + teacher +
           "</profesor><grupo>" + group +
           "</grupo><distribucionSemanal><distribucionVariable><numSesiones>" + std::to_string(hours) +
           "</numSesiones></distribucionVariable></distribucionSemanal></sesion>";
}

std::string frame(int day, int index, const char* start, const char* end) {
    return "<tramo><submarco>1</submarco><dia>" + std::to_string(day) + "</dia><indice>" + std::to_string(index) +
           "</indice><horaEntrada>" + start + "</horaEntrada><horaSalida>" + end +
           "</horaSalida><Tipo>Lectiva</Tipo></tramo>";
}

// Two groups, two teachers, two rooms (one whose name needs escaping), Monday and Tuesday with
// two periods each.
const std::string kGestionAulaBody =
    "<profesores>"
    "<profesor><nombre>GARCIA L</nombre><nombreCompleto>Lucía García</nombreCompleto></profesor>"
    "<profesor><nombre>PEREZ J</nombre><nombreCompleto>José Pérez</nombreCompleto></profesor>"
    "</profesores>"
    "<aulas><aula><nombre>Aula 101</nombre></aula><aula><nombre>Lab &lt;Física&gt; &amp; Co</nombre></aula></aulas>"
    "<grupos><grupo><nombre>1º ESO A</nombre></grupo><grupo><nombre>1º ESO B</nombre></grupo></grupos>"
    "<sesionesLectivas>" +
    session("1", "Matemáticas", "GARCIA L", "1º ESO A", 2) + session("2", "Lengua", "GARCIA L", "1º ESO B", 1) +
    session("3", "Inglés", "PEREZ J", "1º ESO B", 3) +
    "</sesionesLectivas>"
    "<marcosDeHorario><marcoHorario id=\"1\">" +
    frame(0, 1, "08:30:00", "09:25:00") + frame(0, 2, "09:25:00", "10:20:00") + frame(1, 1, "08:30:00", "09:25:00") +
    frame(1, 2, "09:25:00", "10:20:00") + "</marcoHorario></marcosDeHorario>";

const std::string kGestionAulaInput = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><datosGHC>" + kGestionAulaBody +
                                      "</datosGHC>";

std::string tramo(int day, int index, const std::string& aulaAttr, const char* sessionId, const char* teacher) {
    return "<tramo dia=\"" + std::to_string(day) + "\" indice=\"" + std::to_string(index) +
           "\" marco=\"1\"><aula" + aulaAttr + "><sesion>" + sessionId + "</sesion><profesor>" + teacher +
           "</profesor></aula></tramo>";
}

// García teaches both groups on Monday at 8:30; Inglés gets one of its three hours.
const std::string kGestionAulaResult =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><datosGHC>" + kGestionAulaBody + "<horario>" +
    tramo(0, 1, " id=\"Aula 101\"", "1", "GARCIA L") +
    tramo(0, 1, " id=\"Lab &lt;Física&gt; &amp; Co\"", "2", "GARCIA L") +
    tramo(1, 2, " anonima=\"Aula genérica\"", "1", "GARCIA L") + tramo(1, 1, "", "3", "PEREZ J") +
    "</horario></datosGHC>";

const char* kGroupGrid = "//div[contains(@class,'rejilla grupo')]";
const char* kTeacherGrid = "//div[contains(@class,'rejilla profesor')]";
const char* kRoomGrid = "//div[contains(@class,'rejilla aula')]";

std::string grid(const char* kind, const std::string& title) {
    return std::string(kind) + "[h3[contains(., '" + title + "')]]";
}

}  // namespace

TEST(TimetableView, GestionAulaGridsUnderTheSchoolsNamesWithTheFramesTimes) {
    const HtmlPage html(page(kGestionAulaResult, kGestionAulaInput));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});

    EXPECT_EQ(html.count(kGroupGrid), 2u);
    EXPECT_EQ(html.count(kTeacherGrid), 2u);
    EXPECT_EQ(html.count(kRoomGrid), 2u);
    // Every placement fills one cell of its group's grid; the generic room has no grid.
    EXPECT_EQ(html.count(std::string(kGroupGrid) + "//td[contains(@class,'lleno')]"), 4u);
    EXPECT_EQ(html.count(std::string(kRoomGrid) + "//td[contains(@class,'lleno')]"), 2u);

    const std::string groupA = grid(kGroupGrid, "1º ESO A");
    EXPECT_EQ(html.texts(groupA + "//thead/tr/th"), (std::vector<std::string>{"Hora", "Lunes", "Martes"}));
    EXPECT_EQ(html.texts(groupA + "//tbody/tr/th"),
              (std::vector<std::string>{"1ª 08:30-09:25", "2ª 09:25-10:20"}));
    // Monday, period 1: subject, teacher's full name and room, never the teacher's short code.
    EXPECT_EQ(html.text(groupA + "//tbody/tr[1]/td[1]"), "MatemáticasLucía GarcíaAula 101");
    EXPECT_EQ(html.text(groupA + "//tbody/tr[2]/td[2]"), "MatemáticasLucía GarcíaAula genérica (genérica)");
    EXPECT_EQ(html.text(grid(kRoomGrid, "Lab <Física> & Co") + "//tbody/tr[1]/td[1]"),
              "Lengua1º ESO BLucía García");
    EXPECT_EQ(html.text(grid(kTeacherGrid, "José Pérez") + "//tbody/tr[1]/td[2]"), "Inglés1º ESO B");
    EXPECT_EQ(html.count("//td[contains(., 'GARCIA L')]"), 0u);
}

// A placement names its teacher by the short code the export gave, which is not the teacher's
// nombre where that was cut to ten characters or numbered to stay unique.
TEST(TimetableView, GestionAulaTeachersFoundByTheirShortCodes) {
    const std::string body =
        "<profesores>"
        "<profesor><nombre>FERNANDEZ GARCIA</nombre><nombreCompleto>Ana Fernández</nombreCompleto></profesor>"
        "<profesor><nombre>PEREZ</nombre><nombreCompleto>José Pérez</nombreCompleto></profesor>"
        "<profesor><nombre>perez</nombre><nombreCompleto>Luis Pérez</nombreCompleto></profesor>"
        "<profesor><nombre>perez1</nombre><nombreCompleto>Eva Pérez</nombreCompleto></profesor>"
        "</profesores>"
        "<grupos><grupo><nombre>1º ESO A</nombre></grupo></grupos>"
        "<sesionesLectivas>" +
        session("1", "Matemáticas", "FERNANDEZ GARCIA", "1º ESO A", 1) +
        session("2", "Lengua", "PEREZ", "1º ESO A", 1) + session("3", "Inglés", "perez", "1º ESO A", 1) +
        session("4", "Música", "perez1", "1º ESO A", 1) + "</sesionesLectivas>";
    const std::string input = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><datosGHC>" + body + "</datosGHC>";
    // The codes the export gives them: cut to 8 + 2, as it is, numbered, and a nombre that an
    // earlier code took numbered in turn.
    const std::string result = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><datosGHC>" + body + "<horario>" +
                               tramo(0, 1, "", "1", "FERNANDEIA") + tramo(0, 2, "", "2", "PEREZ") +
                               tramo(0, 3, "", "3", "perez1") + tramo(0, 4, "", "4", "perez11") +
                               "</horario></datosGHC>";
    const HtmlPage html(page(result, input));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.count(kTeacherGrid), 4u);
    const struct {
        const char* teacher;
        const char* cell;
    } cases[] = {{"Ana Fernández", "Matemáticas1º ESO A"},
                 {"José Pérez", "Lengua1º ESO A"},
                 {"Luis Pérez", "Inglés1º ESO A"},
                 {"Eva Pérez", "Música1º ESO A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.teacher);
        const std::string teacherGrid = grid(kTeacherGrid, c.teacher);
        EXPECT_EQ(html.count(teacherGrid + "//td[contains(@class,'lleno')]"), 1u);
        EXPECT_EQ(html.count(teacherGrid + "//td[contains(., '" + c.cell + "')]"), 1u);
    }
    EXPECT_EQ(html.count("//*[contains(., 'no está en el archivo')]"), 0u);
}

TEST(TimetableView, SummaryNamesTheClashLinkedToItsCellAndTheHoursNotPlaced) {
    const HtmlPage html(page(kGestionAulaResult, kGestionAulaInput,
                             {"Colocación sin materia: código <X1> desconocido"}, true));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.text("//*[@id='colocaciones']"), "4");
    EXPECT_EQ(html.text("//*[@id='choques']"), "1");

    const auto clashes = html.texts("//ul[@id='lista-choques']/li");
    ASSERT_EQ(clashes.size(), 1u);
    EXPECT_NE(clashes[0].find("Profesor Lucía García, Lunes, 1ª 08:30-09:25"), std::string::npos) << clashes[0];
    EXPECT_NE(clashes[0].find("2 clases a la vez"), std::string::npos) << clashes[0];
    // The link leads to the teacher's cell, which shows both classes as a clash.
    std::string target = html.text("//ul[@id='lista-choques']/li/a/@href");
    ASSERT_EQ(target.substr(0, 1), "#");
    target = target.substr(1);
    const std::string cell = "//td[@id='" + target + "']";
    EXPECT_EQ(html.count(cell + "[contains(@class,'choque')]"), 1u);
    EXPECT_EQ(html.count(cell + "/div[@class='clase']"), 2u);
    EXPECT_EQ(html.count(grid(kTeacherGrid, "Lucía García") + cell), 1u);

    // Inglés: 1 of 3; Matemáticas has both its hours and Lengua its one.
    EXPECT_EQ(html.texts("//table[@id='lista-sin-colocar']/tbody/tr"),
              (std::vector<std::string>{"Inglés - 1º ESO B - José Pérez31"}));
    EXPECT_EQ(html.texts("//ul[@id='lista-omitidas']/li"),
              (std::vector<std::string>{"Colocación sin materia: código <X1> desconocido"}));
}

// A session's hours are found wherever they sit inside its distribution, as the export finds
// them: here after an empty distribucionVariable.
TEST(TimetableView, HoursAfterAnEmptyDistributionStillCount) {
    std::string input = kGestionAulaInput;
    const std::string hours = "<distribucionVariable><numSesiones>3</numSesiones>";
    const auto at = input.find(hours);
    ASSERT_NE(at, std::string::npos);
    input.insert(at, "<distribucionVariable/>");
    const HtmlPage html(page(kGestionAulaResult, input));
    EXPECT_EQ(html.texts("//table[@id='lista-sin-colocar']/tbody/tr"),
              (std::vector<std::string>{"Inglés - 1º ESO B - José Pérez31"}));
}

TEST(TimetableView, WithoutTheImportsReportTheLeftOutPlacementsAreSaidToBeUnknown) {
    const HtmlPage html(page(kGestionAulaResult, kGestionAulaInput));
    EXPECT_EQ(html.count("//*[@id='omitidas']"), 0u);
    EXPECT_NE(html.text("//body").find("No se conocen"), std::string::npos);
}

TEST(TimetableView, SigadNamesFromTheIdentifiersAndHoursAsWritten) {
    const std::string body =
        "<materias><dmaterias codigo=\"M1\" nombre=\"Matemáticas\"/></materias>"
        "<profesores><profesor codigo=\"P1\" abrev=\"RUIZ A\" nombre=\"Ana\" apellido1=\"Ruiz\" apellido2=\"\"/>"
        "</profesores>"
        "<aulas><daula codigo=\"A1\" nombre=\"Aula 1\"/></aulas>"
        "<grupos><dgrupo codigo=\"G1\" nombre=\"1 ESO A\"/></grupos>"
        "<asignaturas><dasignatura cgrupo=\"G1\" casig=\"M1\" cprofe=\"P1\" nhoras=\"4\"/></asignaturas>";
    const std::string input = "<centro codigo_interno=\"1\" nombre=\"IES\">" + body + "</centro>";
    auto placement = [](const char* day, const char* hour) {
        return std::string("<dsolucion casig=\"M1\" cgrupo=\"G1\" cprofe=\"P1\" caula=\"A1\" cactiv=\"M1\" dia=\"") +
               day + "\" hora=\"" + hour + "\" sesiones=\"1\" idcurso=\"\"/>";
    };
    const std::string result = "<centro codigo_interno=\"1\"><solucion_horario>" + placement("3", "2,5") +
                               placement("1", "1") + placement("1", "1") + "</solucion_horario></centro>";

    const HtmlPage html(page(result, input));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    const std::string group = grid(kGroupGrid, "1 ESO A");
    EXPECT_EQ(html.texts(group + "//thead/tr/th"),
              (std::vector<std::string>{"Hora", "Lunes", "Martes", "Miércoles", "Jueves", "Viernes"}));
    EXPECT_EQ(html.texts(group + "//tbody/tr/th"), (std::vector<std::string>{"1", "2,5"}));
    // dia 3 is Wednesday: SIGAD counts Monday as 1.
    EXPECT_EQ(html.text(group + "//tbody/tr[2]/td[3]"), "MatemáticasAna RuizAula 1");
    // The same class twice at Monday 1 puts the group, the teacher and the room in two places.
    EXPECT_EQ(html.text("//*[@id='choques']"), "3");
    EXPECT_EQ(html.count("//td[contains(@class,'choque')]"), 3u);
    EXPECT_EQ(html.texts("//table[@id='lista-sin-colocar']/tbody/tr"),
              (std::vector<std::string>{"Matemáticas - 1 ESO A - Ana Ruiz43"}));
    EXPECT_EQ(html.count("//td[contains(., 'P1') or contains(., 'G1')]"), 0u);
}

// Identifiers with a character the tables lack come back with "?" in its place: that is neither
// of the two groups it may stand for, and the page does not put both in one.
TEST(TimetableView, SigadIdentifiersTheTablesCouldNotHoldAreNotTakenForTheirGroups) {
    const std::string body =
        "<materias><dmaterias codigo=\"M1\" nombre=\"Matemáticas\"/></materias>"
        "<grupos><dgrupo codigo=\"G王\" nombre=\"1 ESO A\"/><dgrupo codigo=\"G李\" nombre=\"1 ESO B\"/>"
        "<dgrupo codigo=\"G?\" nombre=\"1 ESO C\"/></grupos>";
    const std::string input = "<centro codigo_interno=\"1\" nombre=\"IES\">" + body + "</centro>";
    auto placement = [](const char* group, const char* hour) {
        return std::string("<dsolucion casig=\"M1\" cgrupo=\"") + group +
               "\" cprofe=\"\" caula=\"\" cactiv=\"M1\" dia=\"1\" hora=\"" + hour + "\" sesiones=\"1\" idcurso=\"\"/>";
    };
    // The two groups' placements as the import wrote them, and one of a code that is "?" itself.
    const std::string result = "<centro codigo_interno=\"1\"><solucion_horario>" + placement("G?", "1") +
                               placement("G?", "2") + "</solucion_horario></centro>";
    const HtmlPage html(page(result, input));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    const auto filled = [&](const char* title) {
        return html.count(grid(kGroupGrid, title) + "//td[contains(@class,'lleno')]");
    };
    EXPECT_EQ(filled("1 ESO A"), 0u);
    EXPECT_EQ(filled("1 ESO B"), 0u);
    // A code written "?" in the file itself is its group's.
    EXPECT_EQ(filled("1 ESO C"), 2u);

    const std::string lost = "<centro codigo_interno=\"1\" nombre=\"IES\">" + body.substr(0, body.find("<dgrupo codigo=\"G?\"")) +
                             "</grupos></centro>";
    const HtmlPage without(page(result, lost));
    EXPECT_EQ(without.errors(), std::vector<std::string>{});
    EXPECT_EQ(without.count(grid(kGroupGrid, "1 ESO A") + "//td[contains(@class,'lleno')]"), 0u);
    EXPECT_EQ(without.count(grid(kGroupGrid, "1 ESO B") + "//td[contains(@class,'lleno')]"), 0u);
    // The placements are under a group the file does not have, and the page says so first.
    EXPECT_EQ(without.count(grid(kGroupGrid, "G?") + "//td[contains(@class,'lleno')]"), 2u);
    EXPECT_EQ(without.count("//*[@id='ajenas']"), 1u);
}

// Hours asked for as the school wrote them: with decimals, out of all measure, or no number;
// none of them placed (a timetable without a placement counts every assignment as well).
TEST(TimetableView, SigadHoursAskedAreShownAsWritten) {
    auto assignment = [](const char* subject, const char* hours) {
        return std::string("<dasignatura cgrupo=\"G1\" casig=\"") + subject + "\" cprofe=\"P1\" nhoras=\"" + hours +
               "\"/>";
    };
    const std::string input =
        "<centro codigo_interno=\"1\" nombre=\"IES\">"
        "<materias><dmaterias codigo=\"M1\" nombre=\"Lengua\"/><dmaterias codigo=\"M2\" nombre=\"Música\"/>"
        "<dmaterias codigo=\"M3\" nombre=\"Física\"/><dmaterias codigo=\"M4\" nombre=\"Dibujo\"/></materias>"
        "<profesores><profesor codigo=\"P1\" abrev=\"RUIZ A\" nombre=\"Ana\"/></profesores>"
        "<grupos><dgrupo codigo=\"G1\" nombre=\"1 ESO A\"/></grupos><asignaturas>" +
        assignment("M1", "2.5") + assignment("M2", "1e20") + assignment("M3", "inf") + assignment("M4", "3,25") +
        "</asignaturas></centro>";
    const std::string result = "<centro codigo_interno=\"1\"><solucion_horario/></centro>";

    const HtmlPage html(page(result, input));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.texts("//table[@id='lista-sin-colocar']/tbody/tr"),
              (std::vector<std::string>{"Lengua - 1 ESO A - Ana2,50", "Música - 1 ESO A - Ana1000000000000000000000",
                                        "Dibujo - 1 ESO A - Ana3,250"}));
}

// Each subject, group and teacher asked for together is counted on its own, whatever the order
// of the assignments and placements; one asked for twice is listed twice, with the same count.
TEST(TimetableView, SigadHoursNotPlacedAreCountedForEachSubjectGroupAndTeacherTogether) {
    auto assignment = [](const char* subject, const char* group, const char* hours) {
        return std::string("<dasignatura cgrupo=\"") + group + "\" casig=\"" + subject + "\" cprofe=\"P1\" nhoras=\"" +
               hours + "\"/>";
    };
    const std::string input =
        "<centro codigo_interno=\"1\" nombre=\"IES\">"
        "<materias><dmaterias codigo=\"M1\" nombre=\"Lengua\"/><dmaterias codigo=\"M2\" nombre=\"Música\"/></materias>"
        "<profesores><profesor codigo=\"P1\" abrev=\"RUIZ A\" nombre=\"Ana\"/><profesor codigo=\"P2\" abrev=\"B\"/>"
        "</profesores>"
        "<grupos><dgrupo codigo=\"G2\" nombre=\"1 ESO B\"/><dgrupo codigo=\"G1\" nombre=\"1 ESO A\"/></grupos>"
        "<asignaturas>" +
        assignment("M2", "G1", "1") + assignment("M1", "G2", "2") + assignment("M1", "G1", "3") +
        assignment("M2", "G2", "1") + assignment("M1", "G1", "3") + "</asignaturas></centro>";
    auto placement = [](const char* subject, const char* group, const char* teacher, const char* hour) {
        return std::string("<dsolucion casig=\"") + subject + "\" cgrupo=\"" + group + "\" cprofe=\"" + teacher +
               "\" caula=\"\" cactiv=\"X\" dia=\"2\" hora=\"" + hour + "\" sesiones=\"1\" idcurso=\"\"/>";
    };
    // M1 with G1 and P1 twice, M1 with G2 once, M2 with G2 once; M1 with G1 under another teacher
    // and M2 with G1 under no teacher do not count for P1.
    const std::string result = "<centro codigo_interno=\"1\"><solucion_horario>" + placement("M1", "G1", "P1", "1") +
                               placement("M2", "G2", "P1", "2") + placement("M1", "G1", "P2", "3") +
                               placement("M1", "G2", "P1", "4") + placement("M2", "G1", "", "5") +
                               placement("M1", "G1", "P1", "6") + "</solucion_horario></centro>";

    const HtmlPage html(page(result, input));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.texts("//table[@id='lista-sin-colocar']/tbody/tr"),
              (std::vector<std::string>{"Música - 1 ESO A - Ana10", "Lengua - 1 ESO B - Ana21",
                                        "Lengua - 1 ESO A - Ana32", "Lengua - 1 ESO A - Ana32"}));
}

// Each placement shows what it names, however much of it the one before named too.
TEST(TimetableView, PlacementsInRunsEachShowTheirOwn) {
    const std::string result = "<?xml version=\"1.0\"?><datosGHC>" + kGestionAulaBody + "<horario>" +
                               tramo(0, 1, " id=\"Aula 101\"", "1", "GARCIA L") +
                               tramo(0, 2, " id=\"Aula 101\"", "2", "GARCIA L") +
                               tramo(1, 1, " id=\" Aula 101 \"", "3", "PEREZ J") + tramo(1, 2, "", "99", "PEREZ J") +
                               tramo(1, 2, " id=\"Aula 101\"", "99", "GARCIA L") + "</horario></datosGHC>";
    const HtmlPage html(page(result, kGestionAulaInput));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    const std::string room = grid(kRoomGrid, "Aula 101");
    const std::string unknown = "Sesión 99 (no está en el archivo de origen)";
    const struct {
        std::string cell, shows;
    } cells[] = {
        {room + "//tbody/tr[1]/td[1]", "Matemáticas1º ESO ALucía García"},
        {room + "//tbody/tr[2]/td[1]", "Lengua1º ESO BLucía García"},
        {room + "//tbody/tr[1]/td[2]", "Inglés1º ESO BJosé Pérez"},
        {room + "//tbody/tr[2]/td[2]", unknown + "Lucía García"},
        {grid(kTeacherGrid, "José Pérez") + "//tbody/tr[2]/td[2]", unknown},
        {grid(kTeacherGrid, "José Pérez") + "//tbody/tr[1]/td[2]", "Inglés1º ESO BAula 101"},
    };
    for (const auto& c : cells) EXPECT_EQ(html.text(c.cell), c.shows) << c.cell;
    EXPECT_EQ(html.text("//*[@id='choques']"), "0");
}

// A day outside the school week has its own column and its cells their own ids, which the
// summary's links to a clash in them name.
TEST(TimetableView, DaysOutsideTheWeekHaveTheirColumnsAndTheirCellsIds) {
    const std::string result = "<?xml version=\"1.0\"?><datosGHC>" + kGestionAulaBody + "<horario>" +
                               tramo(-1, 1, " id=\"Aula 101\"", "1", "GARCIA L") +
                               tramo(-1, 1, " id=\"Aula 101\"", "1", "GARCIA L") +
                               tramo(8, 2, " id=\"Aula 101\"", "3", "PEREZ J") + "</horario></datosGHC>";
    const HtmlPage html(page(result, kGestionAulaInput));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    EXPECT_EQ(html.texts(grid(kGroupGrid, "1º ESO A") + "//thead/tr/th"),
              (std::vector<std::string>{"Hora", "Día 0", "Lunes", "Martes", "Día 9"}));
    // The group, the teacher and the room are each the first of their kind; the period is the first.
    const std::vector<std::string> clashes = {"r0-0-m1-0", "r1-0-m1-0", "r2-0-m1-0"};
    std::vector<std::string> links;
    for (const auto& id : clashes) {
        links.push_back("#" + id);
        EXPECT_EQ(html.count("//td[@id='" + id + "' and contains(@class,'choque')]"), 1u) << id;
    }
    EXPECT_EQ(html.texts("//ul[@id='lista-choques']/li/a/@href"), links);
    const std::string room = grid(kRoomGrid, "Aula 101");
    EXPECT_EQ(html.text(room + "//tbody/tr[2]/td[4][@id='r2-0-8-1']"), "Inglés1º ESO BJosé Pérez");
}

TEST(TimetableView, APlacementTheInputDoesNotKnowStillHasItsCell) {
    const std::string result = "<?xml version=\"1.0\"?><datosGHC>" + kGestionAulaBody + "<horario>" +
                               tramo(0, 3, " id=\"Sala nueva\"", "99", "NUEVO") + "</horario></datosGHC>";
    const HtmlPage html(page(result, kGestionAulaInput));
    EXPECT_EQ(html.errors(), std::vector<std::string>{});
    const std::string teacher = grid(kTeacherGrid, "NUEVO (no está en el archivo de origen)");
    EXPECT_EQ(html.count(teacher), 1u);
    EXPECT_EQ(html.texts(teacher + "//tbody/tr/th").back(), "3ª");
    EXPECT_NE(html.text(teacher + "//td[contains(@class,'lleno')]").find("Sesión 99"), std::string::npos);
    EXPECT_EQ(html.count(grid(kRoomGrid, "Sala nueva")), 1u);
}

// A result made from another school's file (or from this one before it changed) names sessions,
// subjects, groups, teachers or rooms that the file lacks. The page says so above everything
// else, and gives the same words for the import's report. A teacher in a Gestión Aula result is
// the timetabler's short code, which the file need not hold: it counts for nothing.
TEST(TimetableView, PlacementsNamingWhatTheInputLacksAreWarnedOfFirst) {
    const std::string sigadInput =
        "<centro codigo_interno=\"1\"><materias><dmaterias codigo=\"M1\" nombre=\"Matemáticas\"/></materias>"
        "<profesores><profesor codigo=\"P1\" nombre=\"Ana\"/></profesores><aulas><daula codigo=\"A1\"/></aulas>"
        "<grupos><dgrupo codigo=\"G1\"/></grupos></centro>";
    auto dsolucion = [](const char* casig, const char* cgrupo, const char* cprofe, const char* caula) {
        return std::string("<dsolucion casig=\"") + casig + "\" cgrupo=\"" + cgrupo + "\" cprofe=\"" + cprofe +
               "\" caula=\"" + caula + "\" cactiv=\"\" dia=\"1\" hora=\"1\" sesiones=\"1\" idcurso=\"\"/>";
    };
    auto sigadResult = [](const std::string& placements) {
        return "<centro codigo_interno=\"1\"><solucion_horario>" + placements + "</solucion_horario></centro>";
    };
    auto gestionAulaResult = [](const std::string& tramos) {
        return "<datosGHC>" + kGestionAulaBody + "<horario>" + tramos + "</horario></datosGHC>";
    };
    const std::string partly = "Atención: colocaciones que nombran ";
    const std::string foreign = "Atención: ninguna de las ";
    const struct {
        const char* what;
        std::string result, input;
        std::string warning;  // its start, or all of it where it ends with a full stop
    } cases[] = {
        {"every reference in the file", kGestionAulaResult, kGestionAulaInput, ""},
        {"a teacher's short code alone", gestionAulaResult(tramo(0, 1, "", "1", "NUEVO")), kGestionAulaInput, ""},
        // The tables keep a session's identifier as a whole number.
        {"an identifier the file writes with a leading zero", kGestionAulaResult,
         std::string(kGestionAulaInput).replace(kGestionAulaInput.find("<sesion id=\"1\">"), 15, "<sesion id=\"01\">"),
         ""},
        {"a session it lacks, its room in it", gestionAulaResult(tramo(0, 1, " id=\"Aula 101\"", "99", "GARCIA L")),
         kGestionAulaInput, partly + "sesiones o aulas que no están en «centro.xml»: 1 de 1"},
        {"a room it lacks",
         gestionAulaResult(tramo(0, 1, " id=\"Sala nueva\"", "1", "GARCIA L") + tramo(0, 2, "", "2", "PEREZ J")),
         kGestionAulaInput,
         partly + "sesiones o aulas que no están en «centro.xml»: 1 de 2.\n  ¿Ha cambiado el archivo desde que se "
                  "exportó a Quorvel? La página del horario las señala con\n  «no está en el archivo de origen»."},
        {"another school's file: nothing in it, an empty reference besides",
         gestionAulaResult(tramo(0, 1, " id=\"Sala nueva\"", "99", "X") + tramo(0, 2, "", "98", "Y") +
                           tramo(1, 1, "", "", "Z")),
         kGestionAulaInput,
         foreign + "sesiones o aulas que nombra el horario está en «centro.xml» (colocaciones: 3).\n  No parece el "
                   "archivo desde el que se exportó a Quorvel: no cargue «ResultadoQuorvelcentro.xml» en Gestión "
                   "Aula;\n  importe de nuevo eligiendo ese archivo."},
        {"SIGAD, every identifier in the file", sigadResult(dsolucion("M1", "G1", "P1", "A1") + dsolucion("M1", "", "", "")),
         sigadInput, ""},
        {"SIGAD, a group it lacks", sigadResult(dsolucion("M1", "G1", "P1", "A1") + dsolucion("M1", "G9", "P1", "")),
         sigadInput, partly + "materias, grupos, profesores o aulas que no están en «centro.xml»: 1 de 2"},
        {"SIGAD, another school's file", sigadResult(dsolucion("M7", "G7", "P7", "A7") + dsolucion("M8", "", "", "")),
         sigadInput, foreign + "materias, grupos, profesores o aulas que nombra el horario está en «centro.xml» "
                               "(colocaciones: 2).\n  No parece el archivo desde el que se exportó a Quorvel: no cargue "
                               "«ResultadoQuorvelcentro.xml» en SIGAD;\n  importe de nuevo eligiendo ese archivo."},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string result = dir.write("ResultadoQuorvelcentro.xml", c.result);
        const std::string input = dir.write("centro.xml", c.input);
        const std::string pagePath = dir.file("horario.html");
        const std::string warning = qv::shell::writeTimetableViewFiles(pagePath, result, input, {}, false);
        if (c.warning.empty() || c.warning.back() == '.') {
            EXPECT_EQ(warning, c.warning) << c.what;
        } else {
            EXPECT_EQ(warning.substr(0, c.warning.size()), c.warning) << c.what;
        }
        const HtmlPage html(qv::test::readFile(pagePath));
        EXPECT_EQ(html.errors(), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(html.text("//p[@id='ajenas']"), warning) << c.what;
        // Right below the names of the two files, before the summary.
        if (!warning.empty()) {
            EXPECT_EQ(html.count("//p[@id='ajenas']/following-sibling::div[@id='resumen']"), 1u) << c.what;
        }
    }
}

TEST(TimetableView, DocumentsThatAreNotAResultAndItsInputAreRefused) {
    const std::string sigadInput = "<centro><materias/></centro>";
    const struct {
        const char* what;
        std::string result, input;
    } cases[] = {
        {"another root", "<otro/>", kGestionAulaInput},
        {"input of the other format", kGestionAulaResult, sigadInput},
        {"Gestión Aula file without horario", kGestionAulaInput, kGestionAulaInput},
        {"SIGAD file without solucion_horario", sigadInput, sigadInput},
    };
    for (const auto& c : cases) {
        qv::xml::Document result, input;
        ASSERT_TRUE(result.loadFromMemory(c.result).ok) << c.what;
        ASSERT_TRUE(input.loadFromMemory(c.input).ok) << c.what;
        EXPECT_THROW(qv::shell::renderTimetableView(result, input, "r.xml", "i.xml", {}, false), qv::Error)
            << c.what;
    }
}

TEST(TimetableView, FilesThatCannotBeReadStopWithTheirNameAndWriteNoPage) {
    TempDir dir;
    const std::string good = dir.write("ResultadoQuorvelcentro.xml", kGestionAulaResult);
    const std::string broken = dir.write("roto.xml", "<datosGHC><horario>");
    const std::string missing = dir.file("no-esta.xml");
    const std::string pagePath = dir.file("horario.html");
    for (const auto& [result, input] : {std::pair{good, missing}, std::pair{missing, good}, std::pair{good, broken}}) {
        try {
            qv::shell::writeTimetableViewFiles(pagePath, result, input, {}, false);
            ADD_FAILURE() << result << " " << input;
        } catch (const qv::Error& e) {
            const std::string bad = result == good ? input : result;
            EXPECT_NE(std::string(e.what()).find(std::filesystem::path(bad).filename().string()), std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(std::filesystem::exists(pagePath)) << result << " " << input;
    }
}

TEST(TimetableView, ThePageGoesBesideTheResultAndNeverReplacesIt) {
    const struct {
        const char* result;
        const char* page;
        const char* input;
    } cases[] = {
        {"/d/ResultadoQuorvelcentro.xml", "/d/ResultadoQuorvelcentro.html", "/d/centro.xml"},
        {"/d.x/ResultadoQuorvelcentro", "/d.x/ResultadoQuorvelcentro.html", "/d.x/centro"},
        {"/d/ResultadoQuorvelcentro.HTML", "/d/ResultadoQuorvelcentro.HTML.html", "/d/centro.HTML"},
        {"/d/centro.xml", "/d/centro.html", ""},
        {"/d/ResultadoQuorvel", "/d/ResultadoQuorvel.html", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(qv::shell::timetableViewPath(c.result), c.page) << c.result;
        EXPECT_EQ(qv::shell::timetableInputOf(c.result), c.input) << c.result;
    }
}

TEST(TimetableView, WritingThePageReportsAFolderThatIsNotThereAndKeepsAnEarlierPage) {
    TempDir dir;
    const std::string result = dir.write("ResultadoQuorvelcentro.xml", kGestionAulaResult);
    const std::string input = dir.write("centro.xml", kGestionAulaInput);
    const std::string path = dir.file("horario.html");
    qv::shell::writeTimetableViewFiles(path, result, input, {}, false);
    const std::string written = qv::test::readFile(path);
    EXPECT_NE(written.find("Lucía García"), std::string::npos);
    EXPECT_THROW(qv::shell::writeTimetableViewFiles(dir.file("falta/horario.html"), result, input, {}, false),
                 qv::Error);
    // A pair that is refused leaves the earlier page as it was.
    const std::string other = dir.write("otro.xml", "<centro/>");
    EXPECT_THROW(qv::shell::writeTimetableViewFiles(path, result, other, {}, false), qv::Error);
    EXPECT_EQ(qv::test::readFile(path), written);
}

TEST(TimetableView, TheParserCheckCatchesABrokenPage) {
    // The valid-HTML checks above mean something only if the parser complains about a bad page.
    const HtmlPage html("<!DOCTYPE html><html><body><p>sin cerrar<span></p></bodi></html>");
    EXPECT_FALSE(html.errors().empty());
}
