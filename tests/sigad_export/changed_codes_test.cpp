// The report names each code that had to be numbered to stay unique: the code the record would
// have had, the one it got, and the name it stands for; codes only cut are not.
#include "sigad_fixture.h"

namespace qv::sigad::testing {
namespace {

TEST_F(SigadExport, TheReportNamesEveryCodeNumberedToStayUnique) {
    exportCentro("<materias>" + materia("MAT", "DOC", "M1", "Matemáticas") + materia("MAT", "DOC", "M2", "Matemáticas II") +
                 materia("mat", "DOC", "M3", "Otra") + materia("LECT", "DOC", "M4", "Lectura") +
                 materia("ABCDEFGHIJKL", "DOC", "M5", "Larga") + "</materias>"
                 "<profesores><profesor abrev=\"ANA\" nombre=\"Ana\" apellido1=\"Gil\" apellido2=\"Sanz\"/>"
                 "<profesor abrev=\"ana\" nombre=\"Ana\" apellido1=\"Ruiz\" apellido2=\"\"/></profesores>"
                 "<aulas><daula nombre=\"Aula de Musica\"/><daula nombre=\"Aula De Musica\"/></aulas>"
                 "<grupos><dgrupo nombre=\"1 ESO A\" codigo_nivel=\"ESO\" turno=\"M\" curso=\"1\"/>"
                 "<dgrupo nombre=\"1 ESO A\" codigo_nivel=\"ESO\" turno=\"M\" curso=\"1\"/></grupos>");
    const std::vector<std::string> expected = {
        "ASIGNOMT: «MAT» → «MAT1», «Matemáticas II»",
        "ASIGNOMT: «LECT» → «LECT1», «Lectura»",
        "PROFT: «ana» → «ana1», «Ana, Ruiz »",  // the separators are always written
        "AULAT: «ADM» → «ADM1», «Aula De Musica»",
        "GRUPOST: «M1ESOA» → «M1ESOA1», «1 ESO A»",
    };
    EXPECT_EQ(report.codesChanged(), expected);
    EXPECT_NE(report.render().find("Códigos cambiados para que no se repitan: 5\n  ASIGNOMT: «MAT» → «MAT1»"),
              std::string::npos)
        << report.render();
}

}  // namespace
}  // namespace qv::sigad::testing
