// The report names each code that had to be numbered to stay unique: the code the record would
// have had, the one it got, and the name it stands for; codes only cut to their column are not.
#include "export_fixture.h"

namespace qv::ga::test {
namespace {

TEST_F(ExportFixture, TheReportNamesEveryCodeNumberedToStayUnique) {
    exportar(elements("materias", "materia", {"Matemáticas I", "Matemáticas II", "Lengua", "LENGUA"}) +
             elements("tareas", "tarea", {"Matemáticas III"}) +
             "<profesores>"
             "<profesor><nombre>PEREZ</nombre><nombreCompleto>Pérez, Ana</nombreCompleto></profesor>"
             "<profesor><nombre>perez</nombre><nombreCompleto>Pérez, Luis</nombreCompleto></profesor>"
             "<profesor><nombre>MARTINEZSOTO</nombre><nombreCompleto>Martínez</nombreCompleto></profesor>"
             "</profesores>" +
             "<aulas><aula><nombre>LABORATORIO 1</nombre></aula><aula><nombre>LABORATORIO 2</nombre></aula>"
             "<aula><nombre>GEN1</nombre></aula></aulas>"
             "<conjuntoDeAulas><general nombre=\"GEN\" numero=\"1\"/></conjuntoDeAulas>"
             "<grupos>"
             "<grupo><nombre>1º ESO A</nombre><nivel>ESO</nivel><curso>1</curso><unidad>A</unidad></grupo>"
             "<grupo><nombre>1º ESO A bis</nombre><nivel>ESO</nivel><curso>1</curso><unidad>A</unidad></grupo>"
             "</grupos>");
    const std::vector<std::string> expected = {
        "ASIGNOMT: «Matemática» → «Matemátic1», «Matemáticas II»",
        "ASIGNOMT: «Matemática» → «Matemátic2», «Matemáticas III»",
        "PROFT: «perez» → «perez1», «Pérez, Luis»",
        "AULAT: «LABORATORI» → «LABORATOR1», «LABORATORIO 2»",
        "AULAT: «GEN1» → «GEN11», «GEN»",
        "GRUPOST: «ESO1A» → «ESO1A1», «1º ESO A bis»",
    };
    EXPECT_EQ(report_.codesChanged(), expected);
    // Their count first, then each.
    const std::string rendered = report_.render();
    const auto count = rendered.find("Códigos cambiados para que no se repitan: 6\n  ASIGNOMT: «Matemática»");
    EXPECT_NE(count, std::string::npos) << rendered;
}

TEST_F(ExportFixture, CodesThatNeedNoNumberAreNotReported) {
    exportar(elements("materias", "materia", {"Lengua", "Lengua"}) +
             "<profesores><profesor><nombre>MARTINEZSOTO</nombre><nombreCompleto>M</nombreCompleto></profesor>"
             "</profesores>");
    EXPECT_TRUE(report_.codesChanged().empty()) << report_.render();
    EXPECT_EQ(report_.render().find("Códigos cambiados"), std::string::npos);
}

}  // namespace
}  // namespace qv::ga::test
