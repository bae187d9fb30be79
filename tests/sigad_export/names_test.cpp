// Two SIGAD identifiers or abbreviations that Windows-1252 writes alike (a character the code
// page lacks becomes "?") are still two: each subject, teacher and group keeps its own code,
// and each assignment finds its own.
#include "base/cp1252.h"
#include "sigad_fixture.h"
#include "support/name_pairs.h"

namespace qv::sigad::testing {
namespace {

using qv::test::NamePair;

class NamesLostToTheCodePage : public SigadExport, public ::testing::WithParamInterface<NamePair> {
protected:
    // Each name as abbreviation, name and identifier of a subject, a teacher and a group, and
    // one assignment for each, b's first.
    static std::string centro(const std::string& a, const std::string& b) {
        auto materia = [](const std::string& n) {
            return "<dmaterias abrev=\"" + n + "\" nombre=\"" + n + "\" codigo_actividad=\"DOC\" codigo=\"" + n + "\"/>";
        };
        auto profesor = [](const std::string& n) {
            return "<profesor abrev=\"" + n + "\" nombre=\"" + n + "\" codigo=\"" + n + "\"/>";
        };
        auto grupo = [](const std::string& n) {
            return "<dgrupo nombre=\"1 ESO " + n + "\" codigo_nivel=\"ESO\" turno=\"M\" curso=\"1\" codigo=\"" + n +
                   "\"/>";
        };
        auto asignatura = [](const std::string& n) {
            return "<dasignatura cgrupo=\"" + n + "\" casig=\"" + n + "\" cprofe=\"" + n + "\" nhoras=\"2\"/>";
        };
        return "<materias>" + materia(a) + materia(b) + "</materias><profesores>" + profesor(a) + profesor(b) +
               "</profesores><grupos>" + grupo(a) + grupo(b) + "</grupos><asignaturas>" + asignatura(b) +
               asignatura(a) + "</asignaturas>";
    }
};

TEST_P(NamesLostToTheCodePage, EachKeepsItsCodeAndItsAssignments) {
    const NamePair& c = GetParam();
    exportCentro(centro(c.a, c.b));

    EXPECT_EQ(column("ASIGNOMT", "COD"), (std::vector<std::string>{c.codeA, c.codeB, "LECT"}));
    EXPECT_EQ(column("PROFT", "ABREV"), (std::vector<std::string>{c.codeA, c.codeB}));
    const std::vector<std::string> grupos = column("GRUPOST", "ABREV");
    ASSERT_EQ(grupos.size(), 2u);
    EXPECT_NE(grupos[0], grupos[1]);

    // The identifiers as the table holds them: alike, which is the format's limit.
    const std::string idA = utf8ToCp1252(c.a), idB = utf8ToCp1252(c.b);
    ASSERT_EQ(idA, idB);
    const std::vector<std::vector<std::string>> asigt = {
        {c.codeB, c.codeB, grupos[1], idB},
        {c.codeA, c.codeA, grupos[0], idA},
    };
    EXPECT_EQ(rows("ASIGT", {"CASIG", "CPROF", "CGRUP", "IDASIG"}), asigt);
    EXPECT_TRUE(report.skipped().empty()) << report.render();
}

INSTANTIATE_TEST_SUITE_P(Pairs, NamesLostToTheCodePage, ::testing::ValuesIn(qv::test::kNamePairs),
                         [](const auto& tested) { return "pair" + std::to_string(tested.index); });

// The same identifier, with the same lost characters, finds the first record that has it, as
// a search of the table does; one that only Windows-1252 makes equal to it finds nothing.
TEST_F(SigadExport, TheSameIdentifierFindsTheFirstRecord) {
    const std::string wang = "\xE7\x8E\x8B", li = "\xE6\x9D\x8E";
    exportCentro("<materias>"
                 "<dmaterias abrev=\"A\" nombre=\"A\" codigo_actividad=\"DOC\" codigo=\"" + wang + "\"/>"
                 "<dmaterias abrev=\"B\" nombre=\"B\" codigo_actividad=\"DOC\" codigo=\"" + wang + "\"/>"
                 "</materias><asignaturas>"
                 "<dasignatura cgrupo=\"\" casig=\" " + wang + " \" cprofe=\"\" nhoras=\"1\"/>"
                 "<dasignatura cgrupo=\"\" casig=\"" + li + "\" cprofe=\"\" nhoras=\"1\"/>"
                 "</asignaturas>");
    EXPECT_EQ(column("ASIGT", "CASIG"), (std::vector<std::string>{"A"}));
    EXPECT_TRUE(skippedMentions({"dasignatura nº 2", li, "no se encuentra"})) << report.render();
}

}  // namespace
}  // namespace qv::sigad::testing
