// The teaching sessions: codes looked up in the tables written before them, the weekly
// pattern, the identifier, and the sessions passed over.
#include "export_fixture.h"

namespace qv::ga::test {
namespace {

const std::string kCatalogue =
    elements("materias", "materia", {"Lengua", std::string(85, 'L')}) +
    elements("tareas", "tarea", {"Guardia"}) +
    "<profesores><profesor><nombre>PEREZ</nombre><nombreCompleto>Pérez, "
    "Ana</nombreCompleto></profesor></profesores>"
    "<grupos><grupo><nombre>1º ESO "
    "A</nombre><nivel>ESO</nivel><curso>1º</curso><unidad>A</unidad></grupo></grupos>";

std::string numSesiones(const std::string& n) {
    return "<distribucionSemanal><distribucionVariable>" + element("numSesiones", n) +
           "</distribucionVariable></distribucionSemanal>";
}

std::string sesion(const std::string& attributes, const std::string& children) {
    return "<sesion" + attributes + ">" + children + "</sesion>";
}

const std::vector<std::string> kFields = {"CASIG",  "CPROF",  "CGRUP",    "CAULA", "TURNO",
                                          "NIVEL",  "CURSO",  "GRUPO",    "HORAS", "SESIONES",
                                          "NCONEX", "CTAREA", "GA_SESION"};

struct HoursCase {
    const char* numSesiones;  // null: the session has no numSesiones at all
    const char* horas;
    const char* sesiones;
    const char* said = nullptr;  // what the report says of it, if anything
};

void PrintTo(const HoursCase& c, std::ostream* os) {
    *os << "numSesiones '" << (c.numSesiones ? c.numSesiones : "(none)") << "'";
}

const HoursCase kHoursCases[] = {
    {"", "1", "1"},
    {" \n ", "1", "1"},
    {nullptr, "1", "1"},
    {"0", "0", ""},
    {"4", "4", "1111"},
    {"13", "13", "1111111111111"},
    {"14", "14", "11111111111111"},
    {"15", "15", "21111111111111"},
    // No lesson at all, and said: the timetabler would place nothing of it.
    {"-3", "-3", "",
     "sesion nº 1 (línea 2, sesión 1): numSesiones '-3' es negativo y no da ninguna sesión («SESIONES» vacío)"},
};

class HoursTest : public ExportFixture, public ::testing::WithParamInterface<HoursCase> {};

TEST_P(HoursTest, HorasAndPattern) {
    exportar(kCatalogue + "<sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") +
                                     (GetParam().numSesiones ? numSesiones(GetParam().numSesiones) : "")) +
             "</sesionesLectivas>");
    const Rows expected = {{GetParam().horas, GetParam().sesiones}};
    EXPECT_EQ(rows("ASIGT", {"HORAS", "SESIONES"}), expected);
    EXPECT_EQ(report_.incompletes(),
              GetParam().said ? std::vector<std::string>{GetParam().said} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, HoursTest, ::testing::ValuesIn(kHoursCases),
                         [](const auto& tested) { return "case" + std::to_string(tested.index); });

TEST_F(ExportFixture, SessionsTakeTheirCodesFromTheEarlierTables) {
    exportar(kCatalogue + "<sesionesLectivas>" +
             // everything found
             sesion(" id=\"1\"", element("materia", "Lengua") + element("profesor", "PEREZ") +
                                     element("grupo", "1º ESO A") + numSesiones("3") +
                                     element("tarea", "Guardia")) +
             // the subject differs in letter case only: passed over
             sesion(" id=\"2\"", element("materia", "lengua") + element("profesor", "PEREZ")) +
             // teacher and group differ in case, no task: written with them empty
             sesion(" id=\"3\"", element("materia", "Lengua") + element("profesor", "perez") +
                                     element("grupo", "1º eso a") + element("tarea", "")) +
             // the identifier is the first attribute, whatever its name; a task is a subject too
             sesion(" codigo=\"44\" id=\"9\"", element("materia", "Guardia") + element("grupo", "1º ESO A")) +
             // no attributes: no identifier
             sesion("", element("materia", "Lengua") + element("profesor", "PEREZ")) +
             // a subject longer than NOMBRE matches no record, even its own
             sesion(" id=\"6\"", element("materia", std::string(85, 'L'))) + "</sesionesLectivas>");
    const Rows expected = {
        {"Lengua", "PEREZ", "ESO1ºA", "", "", "ESO", "1º", "A", "3", "111", "", "Guardia", "1"},
        {"Lengua", "", "", "", "", "", "", "", "1", "1", "", "", "3"},
        {"Guardia", "", "ESO1ºA", "", "", "ESO", "1º", "A", "1", "1", "", "", "44"},
        {"Lengua", "PEREZ", "", "", "", "", "", "", "1", "1", "", "", ""},
    };
    EXPECT_EQ(rows("ASIGT", kFields), expected);

    ASSERT_EQ(report_.skipped().size(), 2u) << report_.render();
    EXPECT_NE(report_.skipped()[0].find("2"), std::string::npos);
    EXPECT_NE(report_.skipped()[0].find("lengua"), std::string::npos);
    EXPECT_NE(report_.skipped()[1].find("6"), std::string::npos);
    // Its own record holds its name cut: the report says that is why it is in none.
    EXPECT_NE(report_.skipped()[1].find("no está en ASIGNOMT (su nombre pasa de los 80 caracteres que guarda la tabla)"),
              std::string::npos)
        << report_.skipped()[1];
    // Written without what the tables lack, and said: the timetabler would not know that
    // teacher's other classes, nor the group's.
    EXPECT_EQ(report_.incompletes(),
              (std::vector<std::string>{"sesion nº 3 (línea 2, sesión 3): el profesor «perez» no está en PROFT "
                                        "(«CPROF» vacío) y el grupo «1º eso a» no está en GRUPOST («CGRUP» vacío)",
                                        // Its hours would come back to Gestión Aula without a session.
                                        "sesion nº 5 (línea 2, sin identificador): no tiene identificador "
                                        "(«GA_SESION» vacío)"}));
}

// A session names its teacher and its task as the file names them. Their codes are cut to ten
// characters, or numbered to stay unique, and the whole name still finds its own; a text that is
// no name but a code finds the record of that code.
TEST_F(ExportFixture, SessionsFindTeachersAndTasksByTheirWholeNames) {
    exportar(elements("materias", "materia", {"Lengua"}) + elements("tareas", "tarea", {"Guardia de recreo"}) +
             "<profesores>"
             "<profesor><nombre>HERNÁNDEZ IGLESIAS</nombre><nombreCompleto>Hernández, Ana</nombreCompleto></profesor>"
             "<profesor><nombre>garcía</nombre><nombreCompleto>García, Luis</nombreCompleto></profesor>"
             "<profesor><nombre>GARCÍA</nombre><nombreCompleto>García, Eva</nombreCompleto></profesor>"
             "</profesores><sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") + element("profesor", "HERNÁNDEZ IGLESIAS") +
                                     element("tarea", "Guardia de recreo")) +
             sesion(" id=\"2\"", element("materia", "Lengua") + element("profesor", "GARCÍA")) +
             sesion(" id=\"3\"", element("materia", "Lengua") + element("profesor", "garcía")) +
             sesion(" id=\"4\"", element("materia", "Lengua") + element("profesor", "GARCÍA1")) +
             "</sesionesLectivas>");
    EXPECT_EQ(rows("PROFT", {"ABREV", "NOMBRE"}),
              (Rows{{"HERNÁNDEAS", "Hernández, Ana"}, {"garcía", "García, Luis"}, {"GARCÍA1", "García, Eva"}}));
    const Rows expected = {{"HERNÁNDEAS", "Guardia de", "1"}, {"GARCÍA1", "", "2"}, {"garcía", "", "3"},
                           {"GARCÍA1", "", "4"}};
    EXPECT_EQ(rows("ASIGT", {"CPROF", "CTAREA", "GA_SESION"}), expected);
    EXPECT_TRUE(report_.incompletes().empty()) << report_.render();
}

// Gestión Aula takes the timetable back by the sessions' identifiers: two sessions of one
// identifier (the same whole number) cannot be told apart there. Both are written; the second
// is said.
TEST_F(ExportFixture, AnIdentifierGivenTwiceIsSaid) {
    exportar(kCatalogue + "<sesionesLectivas>" + sesion(" id=\"7\"", element("materia", "Lengua")) +
             sesion(" id=\"8\"", element("materia", "Lengua")) + sesion(" id=\"07\"", element("materia", "Lengua")) +
             sesion("", element("materia", "Lengua")) + sesion("", element("materia", "Lengua")) +
             "</sesionesLectivas>");
    EXPECT_EQ(rows("ASIGT", {"GA_SESION"}), (Rows{{"7"}, {"8"}, {"7"}, {""}, {""}}));
    const std::string said = report_.render();
    EXPECT_NE(said.find("\nsesion nº 3 (línea 2, sesión 07): su identificador es también el de la sesion nº 1, y "
                        "Gestión Aula recibirá sus horas como de aquella."),
              std::string::npos)
        << said;
    // Two without one are no identifier given twice; each is said to lack it.
    EXPECT_EQ(said.find("sesion nº 5 (línea 2, sin identificador): su identificador"), std::string::npos) << said;
    EXPECT_NE(said.find("sesion nº 5 (línea 2, sin identificador): no tiene identificador"), std::string::npos)
        << said;
}

// Two teachers of one name: the sessions that name it reach the first alone. Both are written;
// the second is said. Names that differ in letter case are two teachers' own.
TEST_F(ExportFixture, ATeachersNameGivenTwiceIsSaid) {
    exportar(elements("materias", "materia", {"Lengua"}) +
             "<profesores>"
             "<profesor><nombre>PEREZ</nombre><nombreCompleto>Pérez, Ana</nombreCompleto></profesor>"
             "<profesor><nombre>perez</nombre><nombreCompleto>Pérez, Eva</nombreCompleto></profesor>"
             "<profesor><nombre>PEREZ</nombre><nombreCompleto>Pérez, Luis</nombreCompleto></profesor>"
             "</profesores><sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") + element("profesor", "PEREZ")) + "</sesionesLectivas>");
    EXPECT_EQ(rows("PROFT", {"ABREV"}), (Rows{{"PEREZ"}, {"perez1"}, {"PEREZ2"}}));
    EXPECT_EQ(rows("ASIGT", {"CPROF"}), (Rows{{"PEREZ"}}));
    const std::string said = report_.render();
    EXPECT_NE(said.find("\nprofesor nº 3 (línea 2): su nombre «PEREZ» es también el del registro 1 de PROFT, y las "
                        "sesiones que lo nombran irán a aquel."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("profesor nº 2"), std::string::npos) << said;
}

// Groups too: the sessions name a group by its name.
TEST_F(ExportFixture, AGroupsNameGivenTwiceIsSaid) {
    exportar(elements("materias", "materia", {"Lengua"}) +
             "<grupos><grupo><nombre>1º ESO A</nombre><nivel>ESO</nivel><curso>1</curso><unidad>A</unidad></grupo>"
             "<grupo><nombre>1º eso a</nombre><nivel>ESO</nivel><curso>1</curso><unidad>B</unidad></grupo>"
             "<grupo><nombre>1º ESO A</nombre><nivel>ESO</nivel><curso>1</curso><unidad>C</unidad></grupo>"
             "</grupos><sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") + element("grupo", "1º ESO A")) + "</sesionesLectivas>");
    EXPECT_EQ(rows("ASIGT", {"CGRUP"}), (Rows{{"ESO1A"}}));
    const std::string said = report_.render();
    EXPECT_NE(said.find("\ngrupo nº 3 (línea 2): su nombre «1º ESO A» es también el del registro 1 de GRUPOST, y las "
                        "sesiones que lo nombran irán a aquel."),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("grupo nº 2"), std::string::npos) << said;
}

TEST_F(ExportFixture, SessionWithoutAChildKeepsTheOthersInPlace) {
    exportar(kCatalogue + "<sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") + numSesiones("2")) +
             sesion(" id=\"2\"", element("profesor", "PEREZ") + numSesiones("5")) +
             sesion(" id=\"3\"", element("materia", "Lengua") + element("profesor", "PEREZ") +
                                     element("grupo", "1º ESO A") + numSesiones("4")) +
             "</sesionesLectivas>");
    const Rows expected = {{"Lengua", "", "", "2", "1"}, {"Lengua", "PEREZ", "ESO1ºA", "4", "3"}};
    EXPECT_EQ(rows("ASIGT", {"CASIG", "CPROF", "CGRUP", "HORAS", "GA_SESION"}), expected);
}

// A subject, teacher or group whose text is empty is in the tables under an empty text; an empty
// text in a session names none of them.
TEST_F(ExportFixture, EmptyTextsInASessionNameNoRecord) {
    exportar(elements("materias", "materia", {"Lengua", ""}) +
             "<profesores><profesor><nombre></nombre><nombreCompleto>Sin nombre</nombreCompleto></profesor>"
             "</profesores>"
             "<grupos><grupo><nombre></nombre><nivel>ESO</nivel><curso>2</curso><unidad>B</unidad></grupo></grupos>"
             "<sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") + element("profesor", "") + element("grupo", "") +
                                     element("tarea", "")) +
             sesion(" id=\"2\"", element("materia", "Lengua")) +
             sesion(" id=\"3\"", element("materia", "") + element("profesor", "") + element("grupo", "")) +
             "</sesionesLectivas>");
    const Rows expected = {
        {"Lengua", "", "", "", "", "", "", "", "1", "1", "", "", "1"},
        {"Lengua", "", "", "", "", "", "", "", "1", "1", "", "", "2"},
    };
    EXPECT_EQ(rows("ASIGT", kFields), expected);
    ASSERT_EQ(report_.skipped().size(), 1u) << report_.render();
    EXPECT_EQ(report_.skipped()[0], "sesion nº 3 (línea 2, sesión 3): no tiene materia");
}

// The number of sessions is found wherever it sits inside the session's own distribution: the
// first numSesiones in document order, in any distribucionVariable of any distribucionSemanal.
TEST_F(ExportFixture, NumSesionesIsFoundInALaterDistribution) {
    const std::string seven = "<distribucionVariable>" + element("numSesiones", "7") + "</distribucionVariable>";
    exportar(kCatalogue + "<sesionesLectivas>" +
             sesion(" id=\"1\"", element("materia", "Lengua") + "<distribucionSemanal><distribucionVariable/>" +
                                     seven + "</distribucionSemanal>") +
             sesion(" id=\"2\"", element("materia", "Lengua") + "<distribucionSemanal/><distribucionSemanal>" +
                                     seven + "</distribucionSemanal>") +
             sesion(" id=\"3\"", element("materia", "Lengua") + "<distribucionSemanal>" + seven +
                                     "<distribucionVariable>" + element("numSesiones", "2") +
                                     "</distribucionVariable></distribucionSemanal>") +
             sesion(" id=\"4\"", element("materia", "Lengua") + "<distribucionSemanal><otra>" +
                                     element("numSesiones", "5") + "</otra></distribucionSemanal>") +
             "</sesionesLectivas>");
    const Rows expected = {{"7", "1111111"}, {"7", "1111111"}, {"7", "1111111"}, {"1", "1"}};
    EXPECT_EQ(rows("ASIGT", {"HORAS", "SESIONES"}), expected);
}

TEST_F(ExportFixture, SessionNumbersMustBeWholeNumbers) {
    const struct {
        std::string sesiones;
        const char* message;
    } cases[] = {
        {sesion(" id=\"1\"", element("materia", "Lengua") + numSesiones("cuatro")),
         "'cuatro' no es un valor entero válido, en sesion nº 1 (línea 2)."},
        {sesion(" id=\"1\"", element("materia", "Lengua") + numSesiones("4.5")),
         "'4.5' no es un valor entero válido, en sesion nº 1 (línea 2)."},
        {sesion(" id=\"sesión1\"", element("materia", "Lengua")), "'sesión1' no es un valor entero válido, en sesion nº 1 (línea 2)."},
        // a session passed over never reads its identifier
        {sesion(" id=\"x\"", element("materia", "Historia")), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(kCatalogue + "<sesionesLectivas>" + c.sesiones + "</sesionesLectivas>"), c.message);
}

// The write-back finds a placement's session by its subject, group and teacher: of two sessions
// that share all three, Gestión Aula gets every hour as the first one's. Said at the export.
TEST_F(ExportFixture, SessionsOfOneSubjectGroupAndTeacherAreSaid) {
    const std::string lengua = element("materia", "Lengua") + element("profesor", "PEREZ");
    exportar(kCatalogue + "<sesionesLectivas>" + sesion(" id=\"1\"", lengua + element("grupo", "1º ESO A")) +
             sesion(" id=\"2\"", lengua) + sesion(" id=\"3\"", lengua + element("grupo", "1º ESO A")) +
             sesion(" id=\"4\"", element("materia", "Lengua") + element("grupo", "1º ESO A")) +
             "</sesionesLectivas>");
    const std::string said = report_.render();
    EXPECT_NE(said.find("\nsesion nº 3 (línea 2, sesión 3): su materia, su grupo y su profesor son los de la sesion "
                        "nº 1, y Gestión Aula recibirá las horas de las dos como de aquella."),
              std::string::npos)
        << said;
    // Another group, or no teacher, is another session's.
    EXPECT_EQ(said.find("sesion nº 2 "), std::string::npos) << said;
    EXPECT_EQ(said.find("sesion nº 4 "), std::string::npos) << said;
}

TEST_F(ExportFixture, NoSessionsGiveAnEmptyTable) {
    exportar(kCatalogue);
    EXPECT_TRUE(rows("ASIGT", kFields).empty());
}

}  // namespace
}  // namespace qv::ga::test
