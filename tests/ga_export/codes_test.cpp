// Subjects and tasks, teachers, rooms and groups: which records are written and the codes
// they get, over small documents.
#include <array>

#include "export_fixture.h"

namespace qv::ga::test {
namespace {

// ---------------------------------------------------------------- subjects and tasks

struct SubjectCase {
    // Shown by PrintTo when a case fails; the test names carry only the case's index.
    const char* title;
    std::vector<std::string> materias;
    std::vector<std::string> tareas;
    Rows expected;  // COD, CODLARGO, NOMBRE, CODTAREA, ESTAREA
    // How many records the report must list as skipped because their text repeats an earlier one.
    std::size_t passedOver;
};

// GoogleTest finds this by the type's namespace and prints the title in place of the structure's
// raw bytes.
void PrintTo(const SubjectCase& c, std::ostream* os) { *os << c.title; }

// A code is the first 10 characters of the trimmed text. When another record has it, a number
// takes the place of its end: "Matemáticas II" gives "Matemática", already used, so COD becomes
// "Matemátic1" while CODLARGO keeps the cut text. A text repeated whole, in any letter case, is
// not numbered but passed over, and tasks are compared with the subjects too. Only tasks fill
// CODTAREA, with the code before numbering.
const SubjectCase kSubjectCases[] = {
    {"nothing", {}, {}, {}, 0},
    {"repetitions ignore letter case",
     {"Lengua", "LENGUA", "Lengua"},
     {},
     {{"Lengua", "Lengua", "Lengua", "", "F"}},
     2},
    {"texts that differ after the tenth character",
     {"Matemáticas I", "Matemáticas II"},
     {},
     {{"Matemática", "Matemática", "Matemáticas I", "", "F"},
      {"Matemátic1", "Matemática", "Matemáticas II", "", "F"}},
     0},
    {"a text of 12 characters",
     {"Tecnología A"},
     {},
     {{"Tecnología", "Tecnología", "Tecnología A", "", "F"}},
     0},
    {"blanks and line breaks around the text",
     {" \n\t Lengua \r\n"},
     {},
     {{"Lengua", "Lengua", "Lengua", "", "F"}},
     0},
    {"a task that repeats a subject",
     {"Guardia"},
     {"guardia"},
     {{"Guardia", "Guardia", "Guardia", "", "F"}},
     1},
    {"a task whose candidate is a subject's code",
     {"Guardia de"},
     {"Guardia de recreo"},
     {{"Guardia de", "Guardia de", "Guardia de", "", "F"},
      {"Guardia d1", "Guardia de", "Guardia de recreo", "Guardia de", "T"}},
     0},
    // An empty code would name nothing: the empty subject is numbered.
    {"empty elements", {"", "  "}, {}, {{"1", "", "", "", "F"}}, 1},
};

// Joins the export fixture to a parameter, so that each case runs on a fixture of its own.
class SubjectsTest : public ExportFixture, public ::testing::WithParamInterface<SubjectCase> {};

TEST_P(SubjectsTest, WritesSubjectsThenTasks) {
    const SubjectCase& c = GetParam();
    exportar(elements("materias", "materia", c.materias) + elements("tareas", "tarea", c.tareas));
    EXPECT_EQ(rows("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "CODTAREA", "ESTAREA"}), c.expected);
    EXPECT_EQ(report_.skipped().size(), c.passedOver) << report_.render();
}

// The titles hold blanks, which GoogleTest does not accept in test names, so the names are case0,
// case1 and so on. A case inserted in the table renames those after it.
INSTANTIATE_TEST_SUITE_P(Cases, SubjectsTest, ::testing::ValuesIn(kSubjectCases),
                         [](const auto& tested) { return "case" + std::to_string(tested.index); });

// Subjects and tasks go to one table, so the report must give it one line with the sum: Física and
// Guardia make 2. The two repetitions are listed in the order they were met, one from each list.
TEST_F(ExportFixture, ReportsSubjectTableOnceWithTasksAndTheRepetitions) {
    exportar(elements("materias", "materia", {"Física", "FÍSICA"}) +
             elements("tareas", "tarea", {"Guardia", "física"}));
    int asignomt = 0;
    for (const auto& [table, records] : report_.tables()) {
        if (table != "ASIGNOMT") continue;
        ++asignomt;
        EXPECT_EQ(records, 2u);
    }
    EXPECT_EQ(asignomt, 1);
    // ASSERT, because the lines below read both entries by index.
    ASSERT_EQ(report_.skipped().size(), 2u);
    EXPECT_NE(report_.skipped()[0].find("FÍSICA"), std::string::npos) << report_.skipped()[0];
    EXPECT_NE(report_.skipped()[1].find("física"), std::string::npos) << report_.skipped()[1];
}

TEST_F(ExportFixture, EveryRunStartsWithEmptyCodeLists) {
    const std::string body = elements("materias", "materia", {"Lengua"});
    exportar(body);
    // Were the first run's codes kept, "Lengua" would now be passed over as a repetition or get a
    // number.
    exportar(body);
    EXPECT_EQ(column("ASIGNOMT", "COD"), std::vector<std::string>{"Lengua"});
    EXPECT_TRUE(report_.skipped().empty()) << report_.render();
}

// ---------------------------------------------------------------- teachers

struct TeacherCase {
    const char* title;
    std::vector<std::pair<std::string, std::string>> profesores;  // nombre, nombreCompleto
    std::vector<std::string> codes;
};

void PrintTo(const TeacherCase& c, std::ostream* os) { *os << c.title; }

// Unlike subjects, teachers of the same name are different people: each is written, and the later
// ones are numbered. Letter case is ignored in comparing but kept in the code, so the third of
// PEREZ, PEREZ and perez gets "perez2". A name over 10 characters keeps its start and its end:
// MARTINEZSOTO gives MARTINEZ and TO. At 10 characters the number replaces the last one.
const TeacherCase kTeacherCases[] = {
    {"none", {}, {}},
    {"same name in any case",
     {{"PEREZ", "a"}, {"PEREZ", "b"}, {"perez", "c"}},
     {"PEREZ", "PEREZ1", "perez2"}},
    {"10 characters twice", {{"ABCDEFGHIJ", ""}, {"ABCDEFGHIJ", ""}}, {"ABCDEFGHIJ", "ABCDEFGHI1"}},
    {"longer than 10", {{"MARTINEZSOTO", ""}}, {"MARTINEZTO"}},
    {"accented letters fold", {{"MUÑOZ", ""}, {"muñoz", ""}}, {"MUÑOZ", "muñoz1"}},
    {"trimmed", {{"\n  RUIZ\t ", ""}}, {"RUIZ"}},
};

// Runs once for each entry of the teachers' table, with a fresh fixture.
class TeachersTest : public ExportFixture, public ::testing::WithParamInterface<TeacherCase> {};

TEST_P(TeachersTest, CodesFromNombre) {
    std::string body = "<profesores>";
    for (const auto& [nombre, completo] : GetParam().profesores)
        body +=
            "<profesor>" + element("nombre", nombre) + element("nombreCompleto", completo) + "</profesor>";
    exportar(body + "</profesores>");
    // Compares the whole column, so the order of the records and their number are checked along
    // with the codes.
    EXPECT_EQ(column("PROFT", "ABREV"), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(Cases, TeachersTest, ::testing::ValuesIn(kTeacherCases),
                         [](const auto& tested) { return "case" + std::to_string(tested.index); });

TEST_F(ExportFixture, TeacherWithoutFullNameDoesNotShiftTheOthers) {
    exportar(
        "<profesores>"
        "<profesor><nombre>ALONSO</nombre><nombreCompleto> Alonso Gil, Ana </nombreCompleto></profesor>"
        "<profesor><nombre>BLANCO</nombre></profesor>"
        "<profesor><nombreCompleto>Sin Nombre, Luis</nombreCompleto></profesor>"
        "<profesor><nombre>CASTRO</nombre><nombreCompleto>Castro Díaz, Eva</nombreCompleto></profesor>"
        "</profesores>");
    // Each teacher's values come from that teacher's own element: BLANCO gets an empty name, not
    // the one that follows in the file. A teacher without a short name is kept as well, under the
    // bare number 1, since a code may not be empty.
    const Rows expected = {{"ALONSO", "Alonso Gil, Ana", "", "", ""},
                           {"BLANCO", "", "", "", ""},
                           {"1", "Sin Nombre, Luis", "", "", ""},
                           {"CASTRO", "Castro Díaz, Eva", "", "", ""}};
    EXPECT_EQ(rows("PROFT", {"ABREV", "NOMBRE", "DEPART", "DNI", "X_EMPLEADO"}), expected);
}

TEST_F(ExportFixture, TeacherFullNameIsCutToItsField) {
    const std::string longName(95, 'x');
    exportar("<profesores><profesor>" + element("nombre", "X") + element("nombreCompleto", longName) +
             "</profesor></profesores>");
    // The field holds 80 characters, so the last 15 of the 95 are dropped.
    EXPECT_EQ(column("PROFT", "NOMBRE"), std::vector<std::string>{longName.substr(0, 80)});
}

// ---------------------------------------------------------------- rooms

struct RoomCase {
    const char* title;
    std::vector<std::string> aulas;
    // Null leaves out the whole conjuntoDeAulas element, which is not the same as a count of 0.
    const char* general;  // the attributes of the general element, or null for none
    Rows expected;        // ABREV, NOMBRE, GA_GENERICA
};

void PrintTo(const RoomCase& c, std::ostream* os) { *os << c.title; }

// Ordinary rooms are cut to their first 10 characters, without keeping the end as teachers' names
// do. Generic rooms always carry their number, from 1 to the count, and share one NOMBRE: "GEN"
// with 3 gives GEN1, GEN2 and GEN3. A long base is shortened to leave room for it, as AULAGENERICA
// to AULAGE and ICA before the 1. If the code is taken, a further number follows: GEN1 becomes
// GEN11. A count of 0 or less gives no rooms.
const RoomCase kRoomCases[] = {
    {"none", {}, nullptr, {}},
    {"same name in any case",
     {"AULA 1", "aula 1"},
     nullptr,
     {{"AULA 1", "AULA 1", "N"}, {"aula 11", "aula 1", "N"}}},
    {"blank at the tenth character", {"AULA 10 - ANEXO"}, nullptr, {{"AULA 10 -", "AULA 10 - ANEXO", "N"}}},
    {"same first 10 characters",
     {"LABORATORIO 1", "LABORATORIO 2"},
     nullptr,
     {{"LABORATORI", "LABORATORIO 1", "N"}, {"LABORATOR1", "LABORATORIO 2", "N"}}},
    {"generic rooms after the ordinary ones",
     {"A1"},
     "nombre=\"GEN\" numero=\"3\"",
     {{"A1", "A1", "N"}, {"GEN1", "GEN", "S"}, {"GEN2", "GEN", "S"}, {"GEN3", "GEN", "S"}}},
    {"attributes by position, whatever their names",
     {},
     "x=\"SALA\" y=\"1\" z=\"9\"",
     {{"SALA1", "SALA", "S"}}},
    {"a generic base of 12 characters",
     {},
     "nombre=\"AULAGENERICA\" numero=\"2\"",
     {{"AULAGEICA1", "AULAGENERICA", "S"}, {"AULAGEICA2", "AULAGENERICA", "S"}}},
    {"a generic base of 20 characters",
     {},
     "nombre=\"ABCDEFGHIJKLMNOPQRST\" numero=\"1\"",
     {{"JKLMNOPQT1", "ABCDEFGHIJKLMNOPQRST", "S"}}},
    {"a generic code taken by an ordinary room",
     {"GEN1"},
     "nombre=\"GEN\" numero=\"1\"",
     {{"GEN1", "GEN1", "N"}, {"GEN11", "GEN", "S"}}},
    {"count 0", {}, "nombre=\"GEN\" numero=\"0\"", {}},
    {"negative count", {}, "nombre=\"GEN\" numero=\"-2\"", {}},
};

class RoomsTest : public ExportFixture, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(RoomsTest, OrdinaryThenGenericRooms) {
    const RoomCase& c = GetParam();
    std::string body = "<aulas>";
    for (const auto& nombre : c.aulas) body += "<aula>" + element("nombre", nombre) + "</aula>";
    body += "</aulas>";
    // The second general element must have no effect: no expected table has a room called OTRA.
    if (c.general)
        body += std::string("<conjuntoDeAulas><general ") + c.general +
                "/><general nombre=\"OTRA\" numero=\"5\"/></conjuntoDeAulas>";
    exportar(body);
    EXPECT_EQ(rows("AULAT", {"ABREV", "NOMBRE", "GA_GENERICA"}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoomsTest, ::testing::ValuesIn(kRoomCases),
                         [](const auto& tested) { return "case" + std::to_string(tested.index); });

// ---------------------------------------------------------------- groups

struct GroupCase {
    const char* title;
    std::vector<std::array<std::string, 3>> grupos;  // nivel, curso, unidad
    Rows expected;                                   // ABREV, NIVEL, CURSO, GRUPO
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.title; }

// The code joins level, course and unit, and a long level gives up characters so that the other
// two fit: BACHILLERATO, 2 and B make BACHILLE2B. NIVEL holds only 5 characters, hence BACHI. With
// the 10 characters used up, a number costs one of them: BACHILLE2B loses its 2, CICLOFP1AB its B.
// Groups with equal values are all written, as teachers are.
const GroupCase kGroupCases[] = {
    {"none", {}, {}},
    {"same values three times",
     {{"ESO", "1", "A"}, {"ESO", "1", "A"}, {"ESO", "1", "A"}},
     {{"ESO1A", "ESO", "1", "A"}, {"ESO1A1", "ESO", "1", "A"}, {"ESO1A2", "ESO", "1", "A"}}},
    {"case ignored",
     {{"ESO", "1", "A"}, {"eso", "1", "a"}},
     {{"ESO1A", "ESO", "1", "A"}, {"eso1a1", "eso", "1", "a"}}},
    {"a long level twice",
     {{"BACHILLERATO", "2", "B"}, {"BACHILLERATO", "2", "B"}},
     {{"BACHILLE2B", "BACHI", "2", "B"}, {"BACHILLEB1", "BACHI", "2", "B"}}},
    {"10 characters twice",
     {{"CICLOFP", "1", "AB"}, {"CICLOFP", "1", "AB"}},
     {{"CICLOFP1AB", "CICLO", "1", "AB"}, {"CICLOFP1A1", "CICLO", "1", "AB"}}},
};

class GroupsTest : public ExportFixture, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(GroupsTest, CodesFromLevelCourseAndUnit) {
    std::string body = "<grupos>";
    int n = 0;
    // The names G1, G2 and so on differ in every group, so a repeated code can come only from the
    // three values of the case.
    for (const auto& [nivel, curso, unidad] : GetParam().grupos)
        body += "<grupo>" + element("nombre", "G" + std::to_string(++n)) + element("nivel", nivel) +
                element("curso", curso) + element("unidad", unidad) + "</grupo>";
    exportar(body + "</grupos>");
    EXPECT_EQ(rows("GRUPOST", {"ABREV", "NIVEL", "CURSO", "GRUPO"}), GetParam().expected);
    // The documents give no shift, and the field must be left blank in every record.
    for (const auto& turno : column("GRUPOST", "TURNO")) EXPECT_EQ(turno, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, GroupsTest, ::testing::ValuesIn(kGroupCases),
                         [](const auto& tested) { return "case" + std::to_string(tested.index); });

TEST_F(ExportFixture, GroupWithoutALevelKeepsTheOthersInPlace) {
    exportar(
        "<grupos>"
        "<grupo><nombre>1A</nombre><curso>1</curso><unidad>A</unidad></grupo>"
        "<grupo><nombre>2B</nombre><nivel>ESO</nivel><curso>2</curso><unidad>B</unidad></grupo>"
        "</grupos>");
    // Without a level the code is made of the other two values, "1A", and the second group keeps
    // its own ESO instead of lending it to the first.
    const Rows expected = {{"1A", "", "1", "A", "1A"}, {"ESO2B", "ESO", "2", "B", "2B"}};
    EXPECT_EQ(rows("GRUPOST", {"ABREV", "NIVEL", "CURSO", "GRUPO", "DESCRIP"}), expected);
}

// The timetable names each room by the name AULAT holds: one that AULAT cannot hold whole comes
// back under another, which Gestión Aula does not know. Said before the timetable is made.
TEST_F(ExportFixture, ARoomNameTheTableCannotHoldIsSaid) {
    // The second name is one character over the 80 that fit. The third is short but has letters
    // the tables cannot store, while the ú of the fourth can be. The first and fourth must draw no
    // message.
    exportar("<aulas><aula><nombre>Aula 1</nombre></aula>"
             "<aula><nombre>" + std::string(81, 'L') + "</nombre></aula>"
             "<aula><nombre>Sala Łódź</nombre></aula>"
             "<aula><nombre>Aula de Música</nombre></aula></aulas>");
    const std::string said = report_.render();
    EXPECT_NE(said.find("\naula nº 2 (línea 2): su nombre «LLLL"), std::string::npos) << said;
    EXPECT_NE(said.find("» no cabe en los 80 caracteres de AULAT, y el horario volverá a Gestión Aula con otro "
                        "nombre de aula, que no reconocerá."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\naula nº 3 (línea 2): su nombre «Sala Łódź» lleva caracteres que las tablas no guardan"),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("aula nº 1 "), std::string::npos) << said;
    EXPECT_EQ(said.find("aula nº 4 "), std::string::npos) << said;
}

TEST_F(ExportFixture, GenericRoomCountMustBeAWholeNumber) {
    // The messages are compared whole, place included. A missing count reads as an empty text and
    // fails like any other that is not a number, and blanks around the value are gone from the
    // message: " 21000000" is quoted as '21000000'.
    const struct {
        const char* attributes;
        const char* message;
    } cases[] = {
        {"nombre=\"GEN\" numero=\"tres\"", "'tres' no es un valor entero válido, en general nº 1 (línea 2)."},
        {"nombre=\"GEN\" numero=\"2.5\"", "'2.5' no es un valor entero válido, en general nº 1 (línea 2)."},
        {"nombre=\"GEN\"", "'' no es un valor entero válido, en general nº 1 (línea 2)."},
        // Millions of records would take hours and a table past dBase's 2 GB.
        {"nombre=\"GEN\" numero=\" 21000000\"",
         "'21000000' no es un número de aulas genéricas válido: como mucho 9999, en general nº 1 (línea 2)."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(errorOf(std::string("<conjuntoDeAulas><general ") + c.attributes + "/></conjuntoDeAulas>"),
                  c.message);
    }
}

}  // namespace
}  // namespace qv::ga::test
