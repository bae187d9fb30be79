#include <gtest/gtest.h>

#include "shell/report.h"

namespace qv::shell {
namespace {

TEST(Report, RendersTablesThenPassedOverElements) {
    Report report;
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(report.render(), "");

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
              "Omitido: materia «Lengua»: repetida");

    report.clear();
    EXPECT_TRUE(report.empty());
    EXPECT_EQ(report.render(), "");
}

// Codes numbered to stay unique: their count, then each, after what was passed over; a long
// name shown by its beginning.
TEST(Report, ChangedCodesComeCountedAfterThePassedOver) {
    Report report;
    report.tableWritten("PROFT", 2);
    report.codeChanged("PROFT", "PEREZ", "PEREZ1", "Pérez, Luis");
    report.passedOver("materia «Lengua»: repetida");
    report.codeChanged("AULAT", "ABCDEFGHI", "ABCDEFGH11", std::string(100, 'x'));
    report.note("Nota.");
    EXPECT_FALSE(report.empty());
    EXPECT_EQ(report.render(),
              "PROFT: 2 registros escritos\n"
              "Omitido: materia «Lengua»: repetida\n"
              "Códigos cambiados para que no se repitan: 2\n"
              "  PROFT: «PEREZ» → «PEREZ1», «Pérez, Luis»\n"
              "  AULAT: «ABCDEFGHI» → «ABCDEFGH11», «" + std::string(80, 'x') + "…»\n"
              "Nota.");
    report.clear();
    EXPECT_TRUE(report.codesChanged().empty());
    report.codeChanged("PROFT", "A", "A1", "A");
    EXPECT_FALSE(report.empty());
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
         "«tramo»: 2 elementos escritos\nOmitido: nº 3: día 0\nIncompleto: nº 1: sin aula\n"
         "Incompleto: nº 2: sin sesión\nPágina no escrita"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Report report;
        // Lines given in another order than they are shown.
        for (const auto& line : c.notes) report.note(line);
        for (const auto& line : c.incomplete) report.incomplete(line);
        for (const auto& line : c.leftOut) report.passedOver(line);
        report.elementsWritten("tramo", c.written);
        EXPECT_FALSE(report.empty());
        EXPECT_EQ(report.render(), c.expected);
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
        EXPECT_FALSE(report.empty());
        report.clear();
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
