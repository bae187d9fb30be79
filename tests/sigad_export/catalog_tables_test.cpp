// ASIGNOMT, PROFT, AULAT and GRUPOST: codes, record contents and what is passed over.
#include <set>

#include "sigad_fixture.h"
#include "base/error.h"

namespace qv::sigad::testing {
namespace {

// One row of a parameterised suite. The label ends the test's name, so Google Test needs it made
// of letters, digits or underscores and different from the others in its suite.
struct CodeCase {
    const char* label;
    std::vector<std::string> inputs;  // one element per input
    std::vector<std::string> codes;   // the codes expected, in order
};

class SubjectCodes : public SigadExport, public ::testing::WithParamInterface<CodeCase> {};

// The order of the inputs matters, since a code depends on those handed out before it. The table
// closes with the fixed LECT task; that row is checked and dropped, so the expected lists hold
// subject codes only.
TEST_P(SubjectCodes, AllocatedFromTheAbbreviation) {
    std::string inner = "<materias>";
    for (const auto& abrev : GetParam().inputs) inner += materia(abrev);
    exportCentro(inner + "</materias>");
    auto codes = column("ASIGNOMT", "COD");
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), "LECT");
    codes.pop_back();
    EXPECT_EQ(codes, GetParam().codes);
}

// A repeat gets a counter, and the end is shortened to keep within ten characters: the second
// ABCDEFGHIJ becomes ABCDEFGHI1, the eleventh ABCDEFGH10. A longer abbreviation keeps its first
// eight and last two characters, so MATEMATICAS gives MATEMATI plus AS. A clash is numbered from
// the full abbreviation, not from that cut form, hence MATEMATIC1 and not MATEMATIA1. Letter case
// tells subject codes apart.
INSTANTIATE_TEST_SUITE_P(
    Edges, SubjectCodes,
    ::testing::Values(
        CodeCase{"ThreeTimesMat", {"MAT", "MAT", "MAT"}, {"MAT", "MAT1", "MAT2"}},
        CodeCase{"LetterCaseCounts", {"MAT", "mat", "Mat"}, {"MAT", "mat", "Mat"}},
        CodeCase{"TenCharactersTwice", {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJ", "ABCDEFGHI1"}},
        CodeCase{"LongIsCutEightPlusTwo", {"MATEMATICAS"}, {"MATEMATIAS"}},
        // The same long abbreviation twice no longer shares a code.
        CodeCase{"LongTwiceStaysUnique", {"MATEMATICAS", "MATEMATICAS"}, {"MATEMATIAS", "MATEMATIC1"}},
        // An empty code would name nothing: the first empty one is numbered too.
        CodeCase{"EmptyAbbreviations", {"", " ", ""}, {"1", "2", "3"}},
        // The fixed task keeps LECT to itself.
        CodeCase{"LectIsReserved", {"LECT", "lect"}, {"LECT1", "lect"}},
        CodeCase{"BlanksAroundAreTrimmed", {"  FIS ", "FIS"}, {"FIS", "FIS1"}},
        CodeCase{"CounterOfTwoDigits",
                 std::vector<std::string>(11, "ABCDEFGHIJ"),
                 {"ABCDEFGHIJ", "ABCDEFGHI1", "ABCDEFGHI2", "ABCDEFGHI3", "ABCDEFGHI4", "ABCDEFGHI5",
                  "ABCDEFGHI6", "ABCDEFGHI7", "ABCDEFGHI8", "ABCDEFGHI9", "ABCDEFGH10"}}),
    [](const auto& tested) { return std::string(tested.param.label); });

// Blanks around the attribute values must be gone from the record. CODLARGO is the first ten
// characters of the trimmed name: Lengua Castellana y Literatura gives "Lengua Cas".
TEST_F(SigadExport, SubjectRecordAndClosingTask) {
    exportCentro(
        "<materias><dmaterias abrev=\" LCL \" nombre=\" Lengua Castellana y Literatura \""
        " codigo_actividad=\"DOC\" denivel=\" ESO \" decurso=\"1\" codigo=\" 1001 \"/></materias>");
    const std::vector<std::string> fields = {"COD",     "CODLARGO", "NOMBRE",
                                             "DENIVEL", "DECURSO",  "CODTAREA", "IDASIG"};
    const auto got = rows("ASIGNOMT", fields);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (std::vector<std::string>{"LCL", "Lengua Cas", "Lengua Castellana y Literatura",
                                                "ESO", "1", "DOC", "1001"}));
    EXPECT_EQ(got[1], (std::vector<std::string>{"LECT", "LECTIVA", "Materia Lectiva de Docencia Directa",
                                                "", "", "LECT", "LECT"}));
    // ESTAREA is read as a boolean from the table itself: false for the subject, true for the
    // closing task.
    tables::Table t;
    t.open(exchange.str(), "ASIGNOMT");
    t.first();
    EXPECT_FALSE(t.boolean("ESTAREA"));
    t.next();
    EXPECT_TRUE(t.boolean("ESTAREA"));
    EXPECT_EQ(reported("ASIGNOMT"), 2u);
}

TEST_F(SigadExport, NoSubjectsGivesOnlyTheClosingTask) {
    exportCentro("");
    EXPECT_EQ(column("ASIGNOMT", "COD"), std::vector<std::string>{"LECT"});
    EXPECT_EQ(column("PROFT", "ABREV"), std::vector<std::string>{});
    EXPECT_EQ(column("AULAT", "ABREV"), std::vector<std::string>{});
    EXPECT_EQ(column("GRUPOST", "ABREV"), std::vector<std::string>{});
    EXPECT_EQ(column("ASIGT", "CASIG"), std::vector<std::string>{});
    EXPECT_EQ(reported("ASIGT"), 0u);
}

// A subject whose abbreviation equals its activity code is skipped, and two empty values count as
// equal. The skipped GUAR must not use up its code: the later one, with activity DOC, gets GUAR
// and not GUAR1.
TEST_F(SigadExport, AbbreviationEqualToActivityIsPassedOverAndNotTaken) {
    exportCentro("<materias>" + materia("GUAR", "GUAR", "9001") + materia("", "", "9002") +
                 materia("GUAR", "DOC", "1001") + "</materias>");
    EXPECT_EQ(column("ASIGNOMT", "COD"), (std::vector<std::string>{"GUAR", "LECT"}));
    EXPECT_EQ(column("ASIGNOMT", "IDASIG"), (std::vector<std::string>{"1001", "LECT"}));
    EXPECT_TRUE(skippedMentions({"dmaterias nº 1", "9001", "GUAR"}));
    EXPECT_TRUE(skippedMentions({"dmaterias nº 2", "9002"}));
    EXPECT_EQ(report.skipped().size(), 2u);
}

// Absent attributes do not stop the run. The teacher's name is then only its separators, seen as a
// comma once trailing blanks are dropped, and the group's code shrinks to the last letter of its
// name because shift, course and level add nothing.
TEST_F(SigadExport, AMissingAttributeReadsAsEmpty) {
    exportCentro("<materias><dmaterias abrev=\"MAT\" codigo=\"1\"/></materias>"
                 "<profesores><profesor abrev=\"ANA\"/></profesores>"
                 "<aulas><daula nombre=\"Aula de Musica\"/></aulas>"
                 "<grupos><dgrupo nombre=\"1 ESO A\"/></grupos>");
    EXPECT_EQ(rows("ASIGNOMT", {"COD", "NOMBRE", "CODTAREA"})[0],
              (std::vector<std::string>{"MAT", "", ""}));
    EXPECT_EQ(rows("PROFT", {"ABREV", "NOMBRE", "IDPROF"})[0],
              (std::vector<std::string>{"ANA", ",", ""}));
    EXPECT_EQ(rows("AULAT", {"ABREV", "IDAULA"})[0], (std::vector<std::string>{"AdM", ""}));
    EXPECT_EQ(rows("GRUPOST", {"ABREV", "GRUPO"})[0], (std::vector<std::string>{"A", "A"}));
}

class TeacherCodes : public SigadExport, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(TeacherCodes, AllocatedFromTheAbbreviation) {
    std::string inner = "<profesores>";
    for (const auto& abrev : GetParam().inputs)
        inner += "<profesor abrev=\"" + abrev + "\" nombre=\"N\" apellido1=\"A\" apellido2=\"B\"/>";
    exportCentro(inner + "</profesores>");
    EXPECT_EQ(column("PROFT", "ABREV"), GetParam().codes);
    EXPECT_EQ(reported("PROFT"), GetParam().codes.size());
}

// Teacher codes clash whatever their letter case, unlike subject codes: ana after three ANA
// becomes ana3, in its own spelling. A long abbreviation is cut to its first ten characters, not
// to eight plus two, so ABCDEFGHIJKL and ABCDEFGHIJXY meet at ABCDEFGHIJ and the second is
// numbered.
INSTANTIATE_TEST_SUITE_P(
    Edges, TeacherCodes,
    ::testing::Values(
        CodeCase{"AnaThriceThenLowerCase", {"ANA", "ANA", "ANA", "ana"}, {"ANA", "ANA1", "ANA2", "ana3"}},
        CodeCase{"EmptyAbbreviations", {"", "", ""}, {"1", "2", "3"}},
        // Abbreviations that differ only after the tenth character keep apart.
        CodeCase{"LongAbbreviationsStayApart", {"ABCDEFGHIJKL", "ABCDEFGHIJXY"}, {"ABCDEFGHIJ", "ABCDEFGHI1"}},
        CodeCase{"LongAbbreviationAloneIsCut", {"GARCIAPEREZJ"}, {"GARCIAPERE"}},
        CodeCase{"CounterOfTwoDigitsStaysUnique",
                 std::vector<std::string>(11, "ABCDEFGHIJ"),
                 {"ABCDEFGHIJ", "ABCDEFGHI1", "ABCDEFGHI2", "ABCDEFGHI3", "ABCDEFGHI4", "ABCDEFGHI5",
                  "ABCDEFGHI6", "ABCDEFGHI7", "ABCDEFGHI8", "ABCDEFGHI9", "ABCDEFGH10"}}),
    [](const auto& tested) { return std::string(tested.param.label); });

// NOMBRE is the first name, a comma and a blank, the first surname, a blank and the second
// surname. An empty part leaves its separators, so Ana with only the second surname Gil has two
// blanks after the comma.
TEST_F(SigadExport, TeacherFullNameKeepsItsSeparators) {
    exportCentro(
        "<profesores>"
        "<profesor abrev=\"ANA\" nombre=\" Ana \" apellido1=\"\" apellido2=\"Gil\" departamen=\" Lengua \""
        " documento=\" 12345678Z \" codigo=\" 2001 \"/>"
        "<profesor abrev=\"JOSE\" nombre=\"José\" apellido1=\"García\" apellido2=\"Pérez\" departamen=\"\""
        " documento=\"\" codigo=\"2002\"/>"
        "</profesores>");
    // The text is read back in Windows-1252, one byte for each accented letter. The literal is
    // split after \xED because the next letter, a, is a hex digit and would be taken into the
    // escape.
    EXPECT_EQ(rows("PROFT", {"ABREV", "NOMBRE", "DEPART", "DNI", "IDPROF"}),
              (std::vector<std::vector<std::string>>{
                  {"ANA", "Ana,  Gil", "Lengua", "12345678Z", "2001"},
                  {"JOSE", "Jos\xE9, Garc\xED" "a P\xE9rez", "", "", "2002"}}));
}

TEST_F(SigadExport, TeacherWithEmptySurnames) {
    exportCentro("<profesores><profesor abrev=\"ANA\" nombre=\"Ana\" apellido1=\"\" apellido2=\"\"/>"
                 "</profesores>");
    // "Ana, " plus a blank: the padding blanks of the column are not part of the read text,
    // so the comma is the last thing that can be seen.
    EXPECT_EQ(column("PROFT", "NOMBRE"), std::vector<std::string>{"Ana,"});
}

class RoomCodes : public SigadExport, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(RoomCodes, AllocatedFromTheName) {
    std::string inner = "<aulas>";
    for (const auto& name : GetParam().inputs) inner += "<daula nombre=\"" + name + "\"/>";
    exportCentro(inner + "</aulas>");
    EXPECT_EQ(column("AULAT", "ABREV"), GetParam().codes);
}

// The code is the first character of each word: Aula de Musica gives AdM. With fewer than three of
// them the first eight characters of the name serve instead, so "Aula 12" does not become A1.
// Twelve initials are cut to the first eight and the last two, abcdefgh plus kl. Clashes ignore
// letter case, accented letters included, so Sdé after SdÉ is numbered. An eight-character stem
// has room for the counter: Bibliote1.
INSTANTIATE_TEST_SUITE_P(
    Edges, RoomCodes,
    ::testing::Values(
        CodeCase{"MusicTwiceThenCapitalDe",
                 {"Aula de Musica", "Aula de Musica", "Aula De Musica"}, {"AdM", "AdM1", "ADM2"}},
        CodeCase{"OneWordGivesEightCharacters", {"Biblioteca", "Gimnasio"}, {"Bibliote", "Gimnasio"}},
        CodeCase{"TwoInitialsFallBackToTheName", {"Aula 12"}, {"Aula 12"}},
        CodeCase{"EmptyNameThrice", {"", "", ""}, {"1", "2", "3"}},
        CodeCase{"LongInitialsAreCut", {"a b c d e f g h i j k l"}, {"abcdefghkl"}},
        CodeCase{"EightCharacterStem", {"Biblioteca", "Biblioteca"}, {"Bibliote", "Bibliote1"}},
        CodeCase{"AccentedInitials", {"Sala de \xC3\x89xito", "Sala de \xC3\xA9xito"},
                 {"Sd\xC9", "Sd\xE9" "1"}}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST_F(SigadExport, RoomRecord) {
    exportCentro("<aulas>"
                 "<daula nombre=\" Aula de Musica \" capacidad_alumnos=\" 30 \" codigo=\"AULA-0001-MUSICA-X\"/>"
                 "<daula nombre=\"Gimnasio\" capacidad_alumnos=\"\" codigo=\"3002\"/>"
                 "</aulas>");
    tables::Table t;
    t.open(exchange.str(), "AULAT");
    t.first();
    EXPECT_EQ(t.text("NOMBRE"), "Aula de Musica");
    EXPECT_EQ(t.integer("MAXALUM"), 30);
    EXPECT_EQ(t.text("IDAULA"), "AULA-0001-MUSICA-X");  // IDAULA is 20 wide
    EXPECT_TRUE(t.isBlank("EDIFICIO"));
    t.next();
    // An empty capacity is stored as a blank field, which differs from a capacity of zero.
    EXPECT_TRUE(t.isBlank("MAXALUM"));
}

// A capacity beyond 32 bits is no whole number either.
TEST_F(SigadExport, RoomCapacityThatIsNoNumberStopsTheRun) {
    // 2147483648 is one more than the largest signed 32-bit value, so it checks the exact upper
    // limit; the last two values lie far outside on either side.
    for (const std::string capacity : {"treinta", "2147483648", "99999999999", "-99999999999"}) {
        SCOPED_TRACE(capacity);
        try {
            exportCentro("<aulas><daula nombre=\"Aula\" capacidad_alumnos=\"" + capacity + "\"/></aulas>");
            // A run that completes must fail here, because the check of the message sits in the
            // handler and would not be reached.
            ADD_FAILURE() << "exported";
        } catch (const qv::Error& e) {
            EXPECT_EQ(e.what(),
                      "'" + capacity + "' no es un valor entero válido para el campo 'MAXALUM', en daula nº 1 (línea 2).");
        }
        EXPECT_EQ(tables::findTableFile(exchange.str(), "AULAT"), "");
    }
}

class GroupCodes : public SigadExport, public ::testing::WithParamInterface<CodeCase> {};

// Inputs are "turno|curso|codigo_nivel|nombre".
TEST_P(GroupCodes, AllocatedFromShiftCourseLevelAndLetter) {
    std::string inner = "<grupos>";
    for (const auto& in : GetParam().inputs) {
        std::vector<std::string> p;
        // Splits at the bars. The piece after the last bar is added separately, so an empty name
        // still gives p[3]. Each input needs three bars, or the indexing below would run past the
        // end of p.
        std::size_t start = 0, bar;
        while ((bar = in.find('|', start)) != std::string::npos) p.push_back(in.substr(start, bar - start)), start = bar + 1;
        p.push_back(in.substr(start));
        inner += "<dgrupo turno=\"" + p[0] + "\" curso=\"" + p[1] + "\" codigo_nivel=\"" + p[2] +
                 "\" nombre=\"" + p[3] + "\"/>";
    }
    exportCentro(inner + "</grupos>");
    EXPECT_EQ(column("GRUPOST", "ABREV"), GetParam().codes);
}

// The code joins shift, course, level and the last letter of the name: M, 1, ESO and A make
// M1ESOA. Ten characters fit whole; TT123BACHIZ has eleven and keeps TT123BAC plus IZ. A counter
// may push out the group's letter, as when the second M12BACHILX becomes M12BACHIL1.
INSTANTIATE_TEST_SUITE_P(
    Edges, GroupCodes,
    ::testing::Values(
        CodeCase{"SameGroupThrice", {"M|1|ESO|1 ESO A", "M|1|ESO|1 ESO A", "M|1|ESO|1 ESO A"},
                 {"M1ESOA", "M1ESOA1", "M1ESOA2"}},
        CodeCase{"EmptyNameHasNoLetter", {"M|1|ESO|"}, {"M1ESO"}},
        CodeCase{"WholeShiftInTheCode", {"MT|2|BACH|2 BACH B"}, {"MT2BACHB"}},
        CodeCase{"TenCharactersTaken", {"M|12|BACHIL|X", "M|12|BACHIL|X"}, {"M12BACHILX", "M12BACHIL1"}},
        CodeCase{"TenCharactersFit", {"T|123|BACHI|Z"}, {"T123BACHIZ"}},
        CodeCase{"ElevenCharactersCut", {"TT|123|BACHI|Z"}, {"TT123BACIZ"}},
        CodeCase{"LetterCaseIgnored", {"m|1|eso|a", "M|1|ESO|A"}, {"m1esoa", "M1ESOA1"}}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST_F(SigadExport, GroupRecord) {
    exportCentro("<grupos>"
                 "<dgrupo nombre=\" 1\xC2\xBA ESO A \" codigo_nivel=\" ESO \" turno=\" MT \" curso=\" 1 \""
                 " codigo=\" 4001 \"/>"
                 "<dgrupo nombre=\"\" codigo_nivel=\"ESO\" turno=\"M\" curso=\"2\" codigo=\"4002\"/>"
                 "</grupos>");
    // TURNO holds only the first character of the shift, M for MT, while ABREV uses all of it.
    // GRUPO is the last letter of the trimmed name and stays empty without one.
    EXPECT_EQ(rows("GRUPOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "DESCRIP", "TUTOR", "IDGRUPO"}),
              (std::vector<std::vector<std::string>>{
                  {"MT1ESOA", "M", "ESO", "1", "A", "1\xBA ESO A", "", "4001"},
                  {"M2ESO", "M", "ESO", "2", "", "", "", "4002"}}));
}

TEST_F(SigadExport, EveryCodeUniqueAmongManyClashes) {
    // Many long abbreviations sharing their first characters: no two records share a code.
    std::string subjects = "<materias>", teachers = "<profesores>";
    for (int i = 0; i < 30; ++i) {
        // Seven abbreviations of twelve characters, each used four or five times. As subjects they
        // cut to seven codes, ABCDEFGHK0 to ABCDEFGHK6; as teachers they all cut to ABCDEFGHIJ.
        // Both tables therefore need counters of two digits.
        const std::string abrev = "ABCDEFGHIJK" + std::to_string(i % 7);
        subjects += materia(abrev);
        teachers += "<profesor abrev=\"" + abrev + "\"/>";
    }
    exportCentro(subjects + "</materias>" + teachers + "</profesores>");
    for (const auto& [table, field] : {std::pair{"ASIGNOMT", "COD"}, std::pair{"PROFT", "ABREV"}}) {
        const auto codes = column(table, field);
        std::set<std::string> distinct(codes.begin(), codes.end());
        EXPECT_EQ(distinct.size(), codes.size()) << table;
        for (const auto& c : codes) EXPECT_LE(c.size(), 10u) << table;
    }
}

// Codes remembered from the first run would turn the second into MAT1 and ANA1. The single MAT and
// ANA also show that the second run replaces the records and does not add to them.
TEST_F(SigadExport, EachRunStartsWithEmptyRegistries) {
    const std::string inner = "<materias>" + materia("MAT") + "</materias>"
                              "<profesores><profesor abrev=\"ANA\"/></profesores>";
    exportCentro(inner);
    exportCentro(inner);
    EXPECT_EQ(column("ASIGNOMT", "COD"), (std::vector<std::string>{"MAT", "LECT"}));
    EXPECT_EQ(column("PROFT", "ABREV"), std::vector<std::string>{"ANA"});
}

}  // namespace
}  // namespace qv::sigad::testing
