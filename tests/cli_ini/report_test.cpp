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

}  // namespace
}  // namespace qv::shell
