// Two names that Windows-1252 writes alike (a character the code page lacks becomes "?") are
// still two subjects, tasks, teachers and groups: each keeps its own code and its own sessions.
#include "export_fixture.h"
#include "support/name_pairs.h"

namespace qv::ga::test {
namespace {

using qv::test::NamePair;

class NamesLostToTheCodePage : public ExportFixture, public ::testing::WithParamInterface<NamePair> {
protected:
    // Both names as subject, task ("T" before the name), teacher and group (with the same
    // level, course and unit, so that only the name tells the groups apart), and one session
    // for each name, b's first.
    std::string school(const std::string& a, const std::string& b) {
        auto grupo = [](const std::string& nombre) {
            return "<grupo>" + element("nombre", nombre) + "<nivel>ESO</nivel><curso>1</curso><unidad>A</unidad></grupo>";
        };
        auto profesor = [](const std::string& nombre) {
            return "<profesor>" + element("nombre", nombre) + element("nombreCompleto", nombre) + "</profesor>";
        };
        auto sesion = [](const std::string& id, const std::string& nombre) {
            return "<sesion id=\"" + id + "\">" + element("materia", nombre) + element("profesor", nombre) +
                   element("grupo", nombre) + element("tarea", "T" + nombre) + "</sesion>";
        };
        return elements("materias", "materia", {a, b}) + elements("tareas", "tarea", {"T" + a, "T" + b}) +
               "<profesores>" + profesor(a) + profesor(b) + "</profesores><grupos>" + grupo(a) + grupo(b) +
               "</grupos><sesionesLectivas>" + sesion("2", b) + sesion("1", a) + "</sesionesLectivas>";
    }
};

TEST_P(NamesLostToTheCodePage, EachKeepsItsCodeAndItsSessions) {
    const NamePair& c = GetParam();
    exportar(school(c.a, c.b));

    const Rows asignomt = {{c.codeA, "F"}, {c.codeB, "F"}, {"T" + c.codeA, "T"}, {"T" + c.codeB, "T"}};
    EXPECT_EQ(rows("ASIGNOMT", {"COD", "ESTAREA"}), asignomt);
    EXPECT_EQ(column("PROFT", "ABREV"), (std::vector<std::string>{c.codeA, c.codeB}));
    EXPECT_EQ(column("GRUPOST", "ABREV"), (std::vector<std::string>{"ESO1A", "ESO1A1"}));

    // Subject, teacher, group and task of each session: those of its own name.
    const Rows asigt = {
        {"2", c.codeB, c.codeB, "ESO1A1", "T" + c.codeB},
        {"1", c.codeA, c.codeA, "ESO1A", "T" + c.codeA},
    };
    EXPECT_EQ(rows("ASIGT", {"GA_SESION", "CASIG", "CPROF", "CGRUP", "CTAREA"}), asigt);
    EXPECT_TRUE(report_.skipped().empty()) << report_.render();
}

INSTANTIATE_TEST_SUITE_P(Pairs, NamesLostToTheCodePage, ::testing::ValuesIn(qv::test::kNamePairs),
                         [](const auto& tested) { return "pair" + std::to_string(tested.index); });

// The same name is one subject, as letter case and all, and its sessions all find it; a name
// that only Windows-1252 makes equal to it is another.
TEST_F(ExportFixture, TheSameNameIsOneSubject) {
    const std::string wang = "\xE7\x8E\x8B", li = "\xE6\x9D\x8E";
    exportar(elements("materias", "materia", {wang + "a", wang + "A", li + "a"}) +
             "<sesionesLectivas>"
             "<sesion id=\"1\">" + element("materia", wang + "a") + "</sesion>"
             "<sesion id=\"2\">" + element("materia", wang + "a") + "</sesion>"
             "<sesion id=\"3\">" + element("materia", li + "a") + "</sesion>"
             "<sesion id=\"4\">" + element("materia", wang + "A") + "</sesion>"  // the repetition wrote no record
             "</sesionesLectivas>");
    EXPECT_EQ(column("ASIGNOMT", "COD"), (std::vector<std::string>{"?a", "?a1"}));
    const Rows asigt = {{"1", "?a"}, {"2", "?a"}, {"3", "?a1"}};
    EXPECT_EQ(rows("ASIGT", {"GA_SESION", "CASIG"}), asigt);
    ASSERT_EQ(report_.skipped().size(), 2u) << report_.render();
    EXPECT_EQ(report_.skipped()[0], "materia nº 2 (línea 2): la materia «" + wang + "A» está repetida");
}

}  // namespace
}  // namespace qv::ga::test
