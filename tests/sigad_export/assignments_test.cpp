// ASIGT: lookups in the tables written before it, the lesson pattern and the hours that
// are no number.
#include <cstdlib>
#include <filesystem>
#include <map>

#include "sigad_fixture.h"
#include "support/locales.h"
#include "base/error.h"

namespace qv::sigad::testing {
namespace {

// The literals join without a line break, so whatever a test appends to them stays on the same
// line; that is why the expected messages say "línea 2" for all the elements, first or last. M02
// is there for its empty abbreviation, and G02 differs from G01 in level, shift and course, so
// that values carried over from the previous group would show.
const std::string kCatalog =
    "<materias>"
    "<dmaterias abrev=\"MAT\" nombre=\"Matematicas\" codigo_actividad=\"DOC\" codigo=\"M01\"/>"
    "<dmaterias abrev=\"\" nombre=\"Sin abreviatura\" codigo_actividad=\"DOC\" codigo=\"M02\"/>"
    "</materias>"
    "<profesores><profesor abrev=\"ANA\" nombre=\"Ana\" codigo=\"P01\"/></profesores>"
    "<grupos><dgrupo nombre=\"1 ESO A\" codigo_nivel=\"ESO\" turno=\"M\" curso=\"1\" codigo=\"G01\"/>"
    "<dgrupo nombre=\"2 BAC B\" codigo_nivel=\"BAC\" turno=\"T\" curso=\"2\" codigo=\"G02\"/>"
    "</grupos>";

// The order matters: the records expected below are matched to these names by position. The first
// eight and SESIONES to IDCURSO hold what the export looked up or worked out, the last three the
// identifiers as the school's file gave them. CAULA, NCONEX and IDCURSO are blank in all the
// cases.
const std::vector<std::string> kFields = {"CASIG", "CPROF",  "CGRUP",   "CAULA",  "TURNO",  "NIVEL",
                                          "CURSO", "GRUPO",  "SESIONES", "CTAREA", "NCONEX", "IDCURSO",
                                          "IDGRUP", "IDASIG", "IDPROF"};

// One or more dasignatura elements and what they must leave behind. An element that is passed over
// gives no record and a skipped line; one whose group or teacher is unknown is still written, with
// those columns blank, and gives an incomplete line instead.
struct AssignmentCase {
    const char* label;
    std::string element;
    std::vector<std::vector<std::string>> records;  // kFields of the records written
    // Left empty, it demands that nothing at all was passed over.
    std::vector<std::string> skipped;               // pieces of the passed-over line, if any
    // The default lets a case leave this out, but the comparison is made all the same: a case
    // without it fails if the report has any such line.
    std::vector<std::string> incomplete = {};       // the lines of what was written without its group or teacher
};

class Assignments : public SigadExport, public ::testing::WithParamInterface<AssignmentCase> {};

// The lists come before the assignments in the input, as ASIGT is filled from the codes already
// given to subjects, groups and teachers: with casig M01 and cgrupo G01 the record gets MAT and
// M1ESOA, not the identifiers.
TEST_P(Assignments, TranslatedThroughTheEarlierTables) {
    exportCentro(kCatalog + "<asignaturas>" + GetParam().element + "</asignaturas>");
    EXPECT_EQ(rows("ASIGT", kFields), GetParam().records);
    // The count the report gives must agree with the records really in the table, so an element
    // that was passed over must not be counted as written.
    EXPECT_EQ(reported("ASIGT"), GetParam().records.size());
    if (GetParam().skipped.empty()) {
        EXPECT_TRUE(report.skipped().empty());
    } else {
        // Pieces are looked for here, not the full line, so the wording between them may change
        // without breaking the case.
        EXPECT_TRUE(skippedMentions(GetParam().skipped)) << report.render();
    }
    // Whole lines in their order, unlike the skipped ones: the number, the line and the name of
    // the blank column are all part of what is checked.
    EXPECT_EQ(report.incompletes(), GetParam().incomplete);
}

// Positions in the messages count elements, not records. In EachGroupInTurn six elements give five
// records: the fourth lacks cprofe and is reported as nº 4, while the third, with the unknown G99,
// is written with its five group columns blank and IDGRUP still G99. The groups alternate there so
// that a stale lookup would be caught. The label ends the test's name, so it must be unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, Assignments,
    ::testing::Values(
        AssignmentCase{"AllFound",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"3\"/>",
                       {{"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "111", "DOC", "", "", "G01",
                         "M01", "P01"}},
                       {}},
        AssignmentCase{"IdentifiersTrimmed",
                       "<dasignatura cgrupo=\" G01 \" casig=\" M01\" cprofe=\"P01 \" nhoras=\" 3 \"/>",
                       {{"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "111", "DOC", "", "", "G01",
                         "M01", "P01"}},
                       {}},
        AssignmentCase{"GroupNotFound",
                       "<dasignatura cgrupo=\"G99\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>",
                       {{"MAT", "ANA", "", "", "", "", "", "", "1", "DOC", "", "", "G99", "M01", "P01"}},
                       {},
                       {"dasignatura nº 1 (línea 2): el grupo 'G99' no se encuentra (CGRUP vacío)"}},
        AssignmentCase{"TeacherNotFound",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P99\" nhoras=\"1\"/>",
                       {{"MAT", "", "M1ESOA", "", "M", "ESO", "1", "A", "1", "DOC", "", "", "G01", "M01",
                         "P99"}},
                       {},
                       {"dasignatura nº 1 (línea 2): el profesor 'P99' no se encuentra (CPROF vacío)"}},
        AssignmentCase{"IdentifiersAreCaseSensitive",
                       "<dasignatura cgrupo=\"g01\" casig=\"M01\" cprofe=\"p01\" nhoras=\"1\"/>",
                       {{"MAT", "", "", "", "", "", "", "", "1", "DOC", "", "", "g01", "M01", "p01"}},
                       {},
                       {"dasignatura nº 1 (línea 2): el grupo 'g01' no se encuentra (CGRUP vacío) y el profesor "
                        "'p01' no se encuentra (CPROF vacío)"}},
        AssignmentCase{"SubjectNotFound",
                       "<dasignatura cgrupo=\"G01\" casig=\"M99\" cprofe=\"P01\" nhoras=\"1\"/>",
                       {},
                       {"dasignatura nº 1", "M99"}},
        // A subject without an abbreviation is numbered, not left without a code.
        AssignmentCase{"SubjectWithoutAbbreviation",
                       "<dasignatura cgrupo=\"G01\" casig=\"M02\" cprofe=\"P01\" nhoras=\"1\"/>",
                       {{"1", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "1", "DOC", "", "", "G01", "M02",
                         "P01"}},
                       {}},
        AssignmentCase{"TheFixedTask",
                       "<dasignatura cgrupo=\"G01\" casig=\"LECT\" cprofe=\"P01\" nhoras=\"1\"/>",
                       {{"LECT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "1", "LECT", "", "", "G01",
                         "LECT", "P01"}},
                       {}},
        AssignmentCase{"AttributeMissing",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"2\"/>",
                       {{"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "11", "DOC", "", "", "G01",
                         "M01", "P01"}},
                       {"dasignatura nº 1", "cprofe"}},
        AssignmentCase{"HoursMissingIsPassedOverNotAnError",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\"/>",
                       {},
                       {"dasignatura nº 1", "nhoras"}},
        AssignmentCase{"EachGroupInTurn",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G02\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G99\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G02\" casig=\"M01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"2\"/>",
                       {{"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "1", "DOC", "", "", "G01",
                         "M01", "P01"},
                        {"MAT", "ANA", "T2BACB", "", "T", "BAC", "2", "B", "1", "DOC", "", "", "G02",
                         "M01", "P01"},
                        {"MAT", "ANA", "", "", "", "", "", "", "1", "DOC", "", "", "G99", "M01", "P01"},
                        {"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "1", "DOC", "", "", "G01",
                         "M01", "P01"},
                        {"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "11", "DOC", "", "", "G01",
                         "M01", "P01"}},
                       {"dasignatura nº 4", "cprofe"},
                       {"dasignatura nº 3 (línea 2): el grupo 'G99' no se encuentra (CGRUP vacío)"}},
        AssignmentCase{"NegativeHoursGiveNoLessonAndAreSaid",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\" -2\"/>",
                       {{"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "", "DOC", "", "", "G01",
                         "M01", "P01"}},
                       {},
                       {"dasignatura nº 1 (línea 2): nhoras '-2' es negativo y no da ninguna sesión "
                        "(SESIONES vacío)"}},
        AssignmentCase{"DuplicatesAreKept",
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>"
                       "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>",
                       {{"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "1", "DOC", "", "", "G01",
                         "M01", "P01"},
                        {"MAT", "ANA", "M1ESOA", "", "M", "ESO", "1", "A", "1", "DOC", "", "", "G01",
                         "M01", "P01"}},
                       {}}),
    [](const auto& tested) { return std::string(tested.param.label); });

// The lesson pattern under the regional settings of a locale given in the environment.
struct LessonCase {
    const char* hours;  // with a full stop; the locale's separator replaces it
    // What HORAS must read back as; "0" is stored as 1, so it still gives one lesson.
    double stored;
    // What SESIONES must hold: a "1" per lesson up to thirteen. Beyond that the number left over
    // stands in front of thirteen ones: 20 is "7" and thirteen ones, 113 is "100" and thirteen
    // ones. A fraction rounds the count up and adds the byte BD, the half sign of Windows-1252, so
    // 2.5 gives three ones and the sign.
    const char* pattern;
};

// The values go in as one export, so their order here is also the order of the records read back.
// 13, 14 and 20 stand on both sides of the point where the leading number appears.
const LessonCase kLessonCases[] = {
    {"0", 1, "1"},
    {"0.5", 0.5, "1"},
    {"2", 2, "11"},
    {"2.5", 2.5, "111\xBD"},
    {"13", 13, "1111111111111"},
    {"14", 14, "11111111111111"},
    {"20", 20, "71111111111111"},
    {"113", 113, "1001111111111111"},
};

class LessonPattern : public SigadExport, public ::testing::WithParamInterface<const char*> {
protected:
    // A machine without the locale skips the test instead of failing it. GTEST_SKIP returns from
    // here and the body is then not run, so the tests can count on regional_ being the locale's.
    void SetUp() override {
        const auto regional = Regional::fromLocale(GetParam());
        if (!regional) GTEST_SKIP() << GetParam() << " is not installed";
        regional_ = *regional;
    }
    // Works on its own copy, so the table of cases stays as written: under a decimal comma "2.5"
    // becomes "2,5", and under a point it comes back unchanged.
    std::string local(std::string text) const {
        for (char& c : text)
            if (c == '.') c = regional_.decimalSeparator;
        return text;
    }
    Regional regional_;
};

TEST_P(LessonPattern, HoursAndSessions) {
    std::string inner = kCatalog + "<asignaturas>";
    for (const auto& c : kLessonCases)
        inner += "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"" + local(c.hours) + "\"/>";
    // The settings must be the same ones local() used, or the numbers with a fraction would be
    // refused.
    exportCentro(inner + "</asignaturas>", regional_);

    // The table is opened directly because HORAS is compared as a number, which the text rows of
    // the other tests do not allow for.
    tables::Table t;
    t.open(exchange.str(), "ASIGT");
    t.first();
    for (const auto& c : kLessonCases) {
        SCOPED_TRACE(c.hours);
        // An ASSERT, since with a record missing there would be nothing to read for the remaining
        // cases.
        ASSERT_FALSE(t.eof());
        EXPECT_DOUBLE_EQ(t.real("HORAS"), c.stored);
        EXPECT_EQ(t.text("SESIONES"), c.pattern);
        t.next();
    }
    // No record beyond the cases: together with the check in the loop this fixes the count
    // exactly.
    EXPECT_TRUE(t.eof());
}

// The separator of the other locale must be refused, not dropped or taken as the end of the
// number, which would turn 2.5 hours into 25 or 2 without a word.
TEST_P(LessonPattern, TheOtherSeparatorIsNoNumber) {
    const std::string other = regional_.decimalSeparator == '.' ? "2,5" : "2.5";
    EXPECT_THROW(lessonsFromHours(other, regional_), qv::Error);
    // The same number with the right separator is accepted, so the error above comes from the
    // separator alone.
    EXPECT_FLOAT_EQ(lessonsFromHours(local("2.5"), regional_).hours, 2.5f);
}

INSTANTIATE_TEST_SUITE_P(Locales, LessonPattern, ::testing::Values(qv::test::kPointLocale, qv::test::kCommaLocale),
                         [](const auto& tested) {
                             // GoogleTest does not take points or hyphens in a test name, and
                             // locale names have them: es_ES.UTF-8 would become esxESxUTFx8.
                             std::string name = tested.param;
                             for (char& c : name)
                                 if (c == '.' || c == '-' || c == '_') c = 'x';
                             return name;
                         });

// Calls the conversion directly, with a fixed decimal point, so these cases need no export and no
// installed locale.
TEST(Lessons, EdgesOfThePattern) {
    const struct {
        const char* hours;
        // Negative hours are kept as they are; it is the pattern that has no lesson for them.
        float stored;
        // For 1e9 the leading number is 1000000000 less the thirteen ones, 999999987. With -2.5
        // there are no ones, yet the half mark remains.
        const char* pattern;
    } cases[] = {
        {"1.5", 1.5f, "11\xBD"},
        {"13.5", 13.5f, "11111111111111\xBD"},  // 14 lessons: "1" in front of thirteen, then the half
        {"0.1", 0.1f, "1"},                    // no whole hour: no half mark
        {"-2", -2.0f, ""},
        {"-2.5", -2.5f, "\xBD"},
        {"1e9", 1e9f, "999999987" "1111111111111"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hours);
        const Lessons l = lessonsFromHours(c.hours, pointRegional());
        EXPECT_FLOAT_EQ(l.hours, c.stored);
        EXPECT_EQ(l.pattern, c.pattern);
    }
}

// Every file of the exchange directory with its content.
std::map<std::string, std::string> snapshot(const std::string& dir) {
    // Keyed by path relative to the directory and sorted, so two snapshots compare equal whatever
    // order the file system lists the entries in. Directories themselves are not recorded, so an
    // empty one makes no difference.
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(dir).string()] = test::readFile(entry.path().string());
    return files;
}

// The subject's identifier and the text of nhoras. An empty nhoras stops the run, whereas a
// missing one merely has its element passed over.
class BadHours : public SigadExport, public ::testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(BadHours, StopTheRunAndLeaveTheDirectoryAsItWas) {
    // A good export first, so that there are tables the failed one could damage.
    exportCentro(kCatalog + "<asignaturas>"
                            "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"2\"/>"
                            "</asignaturas>");
    const auto before = snapshot(exchange.str());
    // Two empty snapshots would be equal and the test would prove nothing.
    ASSERT_FALSE(before.empty());

    const auto [casig, hours] = GetParam();
    try {
        // This school differs from the first in its subject and hours, and its first assignment is
        // valid. Had anything been written before the second one failed, the snapshot would
        // change.
        exportCentro("<materias>" + materia("OTRA", "DOC", "M01") + "</materias><asignaturas>"
                     "<dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/>"
                     "<dasignatura cgrupo=\"G01\" casig=\"" + std::string(casig) +
                     "\" cprofe=\"P01\" nhoras=\"" + hours + "\"/></asignaturas>");
        // Does not leave the test, so the directory is still compared afterwards.
        ADD_FAILURE() << "the export went through";
    } catch (const qv::Error& e) {
        // Where it is; and a number written with the other decimal separator says which one is wanted.
        const std::string hint =
            std::string(hours) == "2,5" ? " (el separador decimal de la configuración regional es «.»)" : "";
        EXPECT_EQ(std::string(e.what()), "'" + std::string(hours) + "' no es un valor punto flotante válido" + hint +
                                             ", en dasignatura nº 2 (línea 2).");
    }
    // Compares contents too, not just names: a table rewritten in place would be noticed.
    EXPECT_EQ(snapshot(exchange.str()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadHours,
    ::testing::Values(std::pair{"M01", "dos"}, std::pair{"M01", ""}, std::pair{"M01", "2,5"},
                      std::pair{"M01", "2 h"},
                      // The hours are read before the subject is looked at.
                      std::pair{"M99", "tres"}));

// Two elements of a list with one identifier: the assignments that name it reach the first
// alone, and the second's record is named by nothing. Each is written; the report says which.
TEST_F(SigadExport, AnIdentifierGivenTwiceIsSaid) {
    using Rows = std::vector<std::vector<std::string>>;
    // PAZ's code is given with spaces around it and must still clash with ANA's, so codes are
    // compared trimmed. LUIS and EVA share an empty code, as do two of the rooms, which is not a
    // clash.
    exportCentro(
        "<materias><dmaterias abrev=\"MAT\" nombre=\"Matematicas\" codigo_actividad=\"DOC\" codigo=\"M01\"/>"
        "<dmaterias abrev=\"LEN\" nombre=\"Lengua\" codigo_actividad=\"DOC\" codigo=\"M01\"/></materias>"
        "<profesores><profesor abrev=\"ANA\" codigo=\"P01\"/><profesor abrev=\"LUIS\" codigo=\"\"/>"
        "<profesor abrev=\"EVA\" codigo=\"\"/><profesor abrev=\"PAZ\" codigo=\" P01 \"/></profesores>"
        "<grupos><dgrupo nombre=\"1 ESO A\" codigo=\"G01\"/><dgrupo nombre=\"1 ESO B\" codigo=\"G02\"/></grupos>"
        "<aulas><daula nombre=\"Aula 1\" codigo=\"A01\"/><daula nombre=\"Aula 2\" codigo=\"\"/>"
        "<daula nombre=\"Aula 3\" codigo=\"\"/><daula nombre=\"Aula 4\" codigo=\"A01\"/></aulas>"
        "<asignaturas><dasignatura cgrupo=\"G01\" casig=\"M01\" cprofe=\"P01\" nhoras=\"1\"/></asignaturas>");
    // A repeated code does not drop a record: all four teachers are there in the order of the
    // input.
    EXPECT_EQ(rows("PROFT", {"ABREV", "IDPROF"}), (Rows{{"ANA", "P01"}, {"LUIS", ""}, {"EVA", ""}, {"PAZ", "P01"}}));
    // MAT, not LEN: of the two subjects with M01 the first is the one reached.
    EXPECT_EQ(rows("ASIGT", {"CASIG", "CPROF"}), (Rows{{"MAT", "ANA"}}));
    const std::string said = report.render();
    // The leading line break ties the match to the start of a line in the report.
    EXPECT_NE(said.find("\ndmaterias nº 2 (línea 2, codigo 'M01'): su código es también el del registro 1 de "
                        "ASIGNOMT, y lo que lo nombra irá a aquel."),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("\nprofesor nº 4 (línea 2, codigo 'P01'): su código es también el del registro 1 de PROFT"),
              std::string::npos)
        << said;
    // Nothing in the export names a room by its codigo, but the timetable goes back under it.
    EXPECT_EQ(rows("AULAT", {"IDAULA"}), (Rows{{"A01"}, {""}, {""}, {"A01"}}));
    EXPECT_NE(said.find("\ndaula nº 4 (línea 2, codigo 'A01'): su código es también el del registro 1 de AULAT, y en "
                        "el horario que vuelva a SIGAD serán una sola aula."),
              std::string::npos)
        << said;
    // Two without one, and the groups, each its own, are no news.
    EXPECT_EQ(said.find("profesor nº 3"), std::string::npos) << said;
    // Rooms 2 and 3 both lack a code, and the third must not be reported as repeating the second.
    EXPECT_EQ(said.find("daula nº 3"), std::string::npos) << said;
    EXPECT_EQ(said.find("dgrupo"), std::string::npos) << said;
}

// An identifier with a character the tables lack goes to them with "?" in its place, and so would
// the timetable go back to SIGAD: said of each list whose identifiers come back.
TEST_F(SigadExport, AnIdentifierTheTablesCannotHoldIsSaid) {
    // The euro sign exists in Windows-1252 and the Chinese characters do not, so the subject's
    // code survives while those of the teacher, the room and the first group lose a character.
    exportCentro("<materias><dmaterias abrev=\"MAT\" nombre=\"Matematicas\" codigo_actividad=\"DOC\" codigo=\"M€\"/>"
                 "</materias><profesores><profesor abrev=\"ANA\" codigo=\"P王\"/></profesores>"
                 "<aulas><daula nombre=\"Aula 1\" codigo=\"A李\"/></aulas>"
                 "<grupos><dgrupo nombre=\"1 ESO A\" codigo=\"G王\"/><dgrupo nombre=\"1 ESO B\" codigo=\"G?\"/></grupos>");
    const std::string said = report.render();
    for (const char* expected :
         {"\nprofesor nº 1 (línea 2, codigo 'P王'): su código lleva caracteres que las tablas no guardan, y el "
          "horario volverá a SIGAD con «P?», que SIGAD no reconocerá.",
          "\ndaula nº 1 (línea 2, codigo 'A李'): su código lleva caracteres",
          "\ndgrupo nº 1 (línea 2, codigo 'G王'): su código lleva caracteres"}) {
        // The first text is a full line; the others stop after the part that names the element and
        // the trouble, enough to show that rooms and groups are checked as well.
        EXPECT_NE(said.find(expected), std::string::npos) << expected << "\n" << said;
    }
    // The euro sign is one of Windows-1252's; a "?" of the file's own is no loss.
    EXPECT_EQ(said.find("dmaterias nº 1"), std::string::npos) << said;
    EXPECT_EQ(said.find("dgrupo nº 2"), std::string::npos) << said;
}

}  // namespace
}  // namespace qv::sigad::testing
