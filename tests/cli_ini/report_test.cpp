/*
 * Fills a Report through its recording calls and compares the text that render() builds from them,
 * line by line and in full. Calls are made out of display order on purpose, since the order of the
 * sections belongs to render() and not to the caller. The tests also check that empty() notices
 * what was recorded and that clear() brings the report back to its first state. elementPlace, a
 * free function, is tested apart.
 */
#include <gtest/gtest.h>

#include "shell/report.h"

namespace qv::shell {
namespace {

TEST(Report, RendersTablesThenPassedOverElements) {
    Report report;
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(report.render(), "");

    // Rows for the same table add up in the place where it was first named: ASIGNOMT gets 12 and
    // later 3, and shows 15 on the first line. Only a count of 1 takes the singular; 0 takes the
    // plural.
    report.tableWritten("ASIGNOMT", 12);
    report.tableWritten("PROFT", 1);
    report.tableWritten("AULAT", 0);
    report.passedOver("materia «Lengua»: repetida");
    report.tableWritten("ASIGNOMT", 3);  // the tasks appended to the subjects
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(report.render(),
              "ASIGNOMT: 15 registros escritos\n"
              "PROFT: 1 registro escrito\n"
              "AULAT: 0 registros escritos\n"
              "Omitidos: 1\n"
              "  materia «Lengua»: repetida");

    // The running totals have to go too, not just the lines, or a reused report would add to the
    // counts of the run before.
    report.clear();
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(report.render(), "");
}

// Each kind counted, then its lines, in a fixed order whatever the order they came in: passed
// over, codes numbered to stay unique (a long name shown by its beginning), texts cut (whole),
// characters written as "?"; notes last. A warning, which puts the whole result in doubt, comes
// right after the counts: a long report must not hide it at its end.
TEST(Report, EachKindComesCountedThenItsLines) {
    Report report;
    report.tableWritten("PROFT", 2);
    report.codeChanged("PROFT", "PEREZ", "PEREZ1", "Pérez, Luis");
    report.passedOver("materia «Lengua»: repetida");
    report.characterReplaced(U'\u738B', "«materia» (línea 6)");
    // Lengths are counted in characters, not bytes: "Pérez " is 6 characters, though 7 bytes in
    // UTF-8, and with 85 more makes 91. The empty label in the other textCut call leaves out the
    // parentheses after the record number.
    report.textCut("PROFT", "NOMBRE", 80, 2, "perez1", "Pérez " + std::string(85, 'y'));
    // A control character is shown by its number alone, since it has nothing to print; the others
    // are followed by the character itself.
    report.characterReplaced(U'\x85', "el atributo «nombre» de «dmaterias»");
    report.characterReplaced(U'\U0001F600', "«nombre» (línea 9)");
    // A value from 0xDC00 up stands for a byte that was not valid UTF-8: 0xDCFF is reported as
    // byte 0xFF, not as a code point.
    report.characterReplaced(0xDCFF, "«nombre»");
    report.textCut("ASIGT", "SESIONES", 20, 7, "", "123456789012345678901");
    // The name of 100 letters is shown as its first 80 and an ellipsis, whereas the cut text of 91
    // characters above is shown in full.
    report.codeChanged("AULAT", "ABCDEFGHI", "ABCDEFGH11", std::string(100, 'x'));
    report.note("Nota.");
    report.warning("Atención: aviso.");
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(report.render(),
              "PROFT: 2 registros escritos\n"
              "Atención: aviso.\n"
              "Omitidos: 1\n"
              "  materia «Lengua»: repetida\n"
              "Códigos cambiados para que no se repitan: 2\n"
              "  PROFT: «PEREZ» → «PEREZ1», «Pérez, Luis»\n"
              "  AULAT: «ABCDEFGHI» → «ABCDEFGH11», «" + std::string(80, 'x') + "…»\n"
              "Textos cortados a la anchura de su campo: 2\n"
              "  PROFT, NOMBRE del registro 2 («perez1»): 80 de 91 caracteres, «Pérez " + std::string(85, 'y') + "»\n"
              "  ASIGT, SESIONES del registro 7: 20 de 21 caracteres, «123456789012345678901»\n"
              "Caracteres que Windows-1252 no tiene, escritos como «?»: 4\n"
              "  U+738B «王» en «materia» (línea 6)\n"
              "  U+0085 en el atributo «nombre» de «dmaterias»\n"
              "  U+1F600 «😀» en «nombre» (línea 9)\n"
              "  el byte 0xFF, que no es UTF-8, en «nombre»\n"
              "Nota.");
    report.clear();
    EXPECT_TRUE(report.empty());
    EXPECT_TRUE(report.codesChanged().empty());
    EXPECT_TRUE(report.textsCut().empty());
    EXPECT_TRUE(report.charactersReplaced().empty());
    // Each kind is recorded alone in a cleared report, so a kind that empty() forgot to look at
    // would fail here. The unary plus turns the lambdas into plain function pointers, giving the
    // list a single element type.
    for (void (*one)(Report&) : {+[](Report& r) { r.codeChanged("PROFT", "A", "A1", "A"); },
                                 +[](Report& r) { r.textCut("PROFT", "NOMBRE", 1, 1, "", "AB"); },
                                 +[](Report& r) { r.characterReplaced(U'\u738B', "«materia»"); },
                                 +[](Report& r) { r.warning("Atención."); }}) {
        report.clear();
        one(report);
        EXPECT_FALSE(report.empty());
    }
}

// How an element of the input is named: its number among its kind, then what is known of where it
// stands.
TEST(Report, AnElementIsNamedByItsNumberAndWhereItStands) {
    struct Case {
        long line;
        const char* detail;
        const char* expected;
    } const cases[] = {
        {12, "codigo '1204'", "dmaterias nº 4 (línea 12, codigo '1204')"},
        {12, "", "dmaterias nº 4 (línea 12)"},
        {0, "codigo '1204'", "dmaterias nº 4 (codigo '1204')"},
        {0, "", "dmaterias nº 4"},
    };
    for (const Case& c : cases) EXPECT_EQ(elementPlace("dmaterias", 4, c.line, c.detail), c.expected);
}

TEST(Report, AWriteBackRendersItsElementsThenWhatItLeftOutThenWhatItLeftIncomplete) {
    struct Case {
        const char* what;
        std::size_t written;
        std::vector<std::string> leftOut, incomplete, notes;
        std::string expected;
    } const cases[] = {
        {"nothing written", 0, {}, {}, {}, "«tramo»: 0 elementos escritos"},
        {"one", 1, {}, {}, {}, "«tramo»: 1 elemento escrito"},
        {"every kind", 2, {"nº 3: día 0"}, {"nº 1: sin aula", "nº 2: sin sesión"}, {"Página no escrita"},
         "«tramo»: 2 elementos escritos\nOmitidos: 1\n  nº 3: día 0\nIncompletos: 2\n  nº 1: sin aula\n"
         "  nº 2: sin sesión\nPágina no escrita"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report report;
        // Lines given in another order than they are shown.
        for (const auto& line : c.notes) report.note(line);
        // The count of elements, recorded last, is shown first; within one kind the lines keep the
        // order in which they were given.
        for (const auto& line : c.incomplete) report.incomplete(line);
        for (const auto& line : c.leftOut) report.passedOver(line);
        report.elementsWritten("tramo", c.written);
        EXPECT_FALSE(report.empty());
        EXPECT_EQ(report.render(), c.expected);
        // The lists can also be read back as they were recorded, without the heading or the
        // indentation that render() adds.
        EXPECT_EQ(report.skipped(), c.leftOut);
        EXPECT_EQ(report.incompletes(), c.incomplete);
        report.clear();
        EXPECT_TRUE(report.empty());
    }
}

// Where the result went comes first, however late in the run it is known.
TEST(Report, WhereTheResultWentIsTheFirstLine) {
    struct Case {
        const char* what;
        // A pointer to member lets both destinations go through the same steps below.
        void (Report::*destination)(const std::string&);
        const char* path;
        std::string expected;
    } const cases[] = {
        {"export", &Report::tablesWrittenIn, "C:\\KTEMP",
         "Tablas escritas en la carpeta de intercambio «C:\\KTEMP».\nASIGNOMT: 2 registros escritos"},
        {"import", &Report::fileWritten, "D:\\datos\\ResultadoQuorvelcentro.xml",
         "Archivo escrito: «D:\\datos\\ResultadoQuorvelcentro.xml».\nASIGNOMT: 2 registros escritos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report report;
        (report.*c.destination)(c.path);
        // The destination alone, with no table counted, already makes the report non-empty.
        EXPECT_FALSE(report.empty());
        report.clear();
        // The table is counted before the destination is given again, so the expected first line
        // cannot come from the order of the calls.
        report.tableWritten("ASIGNOMT", 2);
        (report.*c.destination)(c.path);
        EXPECT_EQ(report.render(), c.expected);
        report.clear();
        EXPECT_TRUE(report.empty());
        EXPECT_EQ(report.render(), "");
    }
}

}  // namespace
}  // namespace qv::shell
