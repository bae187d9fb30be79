// A small SIGAD school exported end to end, every table checked.
#include "sigad_fixture.h"

namespace qv::sigad::testing {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The document comes from a data file and is loaded here, not through exportDocument, so a failed
// load ends the whole test. After one export the five tables are read back from disk and then the
// report is compared with them, so both must agree on what was written.
TEST_F(SigadExport, SmallSchoolEndToEnd) {
    xml::Document doc;
    const auto loaded = doc.load(std::string(QV_TEST_DATA_DIR) + "/sigad_small_school.xml");
    ASSERT_TRUE(loaded.ok) << loaded.message;
    shell::runBuilders(doc, exchange.str(), buildersWith(pointRegional()), report);

    // The tables hold Windows-1252, so \xE1 is á and \xF3 is ó. CODLARGO is ten wide:
    // "Matemáticas" is cut to "Matemática", and "Educación Física" is read back as "Educación",
    // without the blank in tenth place. Some literals are split after an escape, as in "Ense\xF1"
    // "anzas", because a hexadecimal escape would otherwise swallow the a that follows.
    EXPECT_EQ(rows("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "DENIVEL", "DECURSO", "CODTAREA", "IDASIG"}),
              (Rows{{"LCL", "Lengua Cas", "Lengua Castellana y Literatura", "ESO", "1", "DOC", "1001"},
                    {"MAT", "Matem\xE1tica", "Matem\xE1ticas", "ESO", "1", "DOC", "1002"},
                    {"EF", "Educaci\xF3n", "Educaci\xF3n F\xEDsica", "ESO", "2", "DOC", "1003"},
                    {"MAT1", "Matem\xE1tica", "Matem\xE1ticas Orientadas a las Ense\xF1" "anzas Acad\xE9micas",
                     "ESO", "4", "DOC", "1004"},
                    {"LECT", "LECTIVA", "Materia Lectiva de Docencia Directa", "", "", "LECT", "LECT"}}));

    // NOMBRE joins the given name and the surnames with a comma. ABREV keeps its case, so
    // "jgarcia1" stays in small letters beside "JGARCIA".
    EXPECT_EQ(rows("PROFT", {"ABREV", "NOMBRE", "DEPART", "DNI", "IDPROF"}),
              (Rows{{"JGARCIA", "Jos\xE9, Garc\xED" "a P\xE9rez", "Matem\xE1ticas", "12345678Z", "2001"},
                    {"MLOPEZ", "Mar\xED" "a, L\xF3pez N\xFA\xF1" "ez", "Lengua Castellana y Literatura", "87654321X",
                     "2002"},
                    {"jgarcia1", "Juan, G\xF3mez", "Educaci\xF3n F\xEDsica", "11111111H", "2003"}}));

    EXPECT_EQ(rows("AULAT", {"ABREV", "NOMBRE", "IDAULA"}),
              (Rows{{"AdM", "Aula de M\xFAsica", "3001"},
                    {"Gimnasio", "Gimnasio", "3002"},
                    {"Aula 12", "Aula 12", "3003"}}));
    // MAXALUM is read apart from the text fields so that a blank can be told from a number: the
    // second room has to be blank, not 0.
    tables::Table aulat;
    aulat.open(exchange.str(), "AULAT");
    std::vector<std::string> capacities;
    for (aulat.first(); !aulat.eof(); aulat.next())
        capacities.push_back(aulat.isBlank("MAXALUM") ? "blank" : std::to_string(aulat.integer("MAXALUM")));
    EXPECT_EQ(capacities, (std::vector<std::string>{"30", "blank", "25"}));

    // ABREV is put together from the other fields: turn M, course 1, level ESO and group A give
    // M1ESOA. ASIGT names its groups by this code.
    EXPECT_EQ(rows("GRUPOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "DESCRIP", "TUTOR", "IDGRUPO"}),
              (Rows{{"M1ESOA", "M", "ESO", "1", "A", "1\xBA ESO A", "", "4001"},
                    {"M1ESOB", "M", "ESO", "1", "B", "1\xBA ESO B", "", "4002"},
                    {"M2ESOA", "M", "ESO", "2", "A", "2\xBA ESO A", "", "4003"}}));

    // Each row repeats the codes and identifiers of the tables above. The first one joins LCL with
    // 1001, MLOPEZ with 2002 and M1ESOA with 4001, so a change in how one of those codes is made
    // has to show here too.
    EXPECT_EQ(rows("ASIGT", {"CASIG", "CPROF", "CGRUP", "CAULA", "TURNO", "NIVEL", "CURSO", "GRUPO", "SESIONES",
                             "CTAREA", "NCONEX", "IDCURSO", "IDGRUP", "IDASIG", "IDPROF"}),
              (Rows{{"LCL", "MLOPEZ", "M1ESOA", "", "M", "ESO", "1", "A", "1111", "DOC", "", "", "4001", "1001", "2002"},
                    {"LCL", "MLOPEZ", "M1ESOB", "", "M", "ESO", "1", "B", "1111", "DOC", "", "", "4002", "1001", "2002"},
                    {"MAT", "JGARCIA", "M1ESOA", "", "M", "ESO", "1", "A", "1111", "DOC", "", "", "4001", "1002", "2001"},
                    {"EF", "jgarcia1", "M2ESOA", "", "M", "ESO", "2", "A", "11", "DOC", "", "", "4003", "1003", "2003"},
                    {"MAT1", "JGARCIA", "M2ESOA", "", "M", "ESO", "2", "A", "1111\xBD", "DOC", "", "", "4003", "1004",
                     "2001"}}));
    tables::Table asigt;
    asigt.open(exchange.str(), "ASIGT");
    // The hours are compared exactly, which holds because every expected value has an exact binary
    // form.
    std::vector<double> hours;
    for (asigt.first(); !asigt.eof(); asigt.next()) hours.push_back(asigt.real("HORAS"));
    EXPECT_EQ(hours, (std::vector<double>{4, 4, 4, 2, 3.5}));

    // The comparison covers the order of the tables as well as their counts, and the counts equal
    // the rows checked above.
    EXPECT_EQ(report.tables(), (std::vector<std::pair<std::string, std::size_t>>{
                                   {"ASIGNOMT", 5}, {"PROFT", 3}, {"AULAT", 3}, {"GRUPOST", 3}, {"ASIGT", 5}}));
    // With the number fixed at two, the two checks below account for all that was passed over.
    // Both lines name 9001: the subject left out and an assignment that refers to it.
    ASSERT_EQ(report.skipped().size(), 2u);
    EXPECT_TRUE(skippedMentions({"dmaterias nº 5", "9001", "GUAR"}));
    EXPECT_TRUE(skippedMentions({"dasignatura nº 6", "9001"}));
}

}  // namespace
}  // namespace qv::sigad::testing
