// The field descriptors of every table that each converter's export writes: name, dBase type,
// width and decimals, in order. The timetabler reads the tables by these columns, and a boolean
// stored as a one-character text holds the same "T"/"F" and would pass any test of values.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gestion_aula/ferrondo.h"
#include "shell/export_driver.h"
#include "shell/report.h"
#include "sigad/exportar.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "xml/document.h"

using qv::test::TempDir;

namespace {

// One column as the test compares it. Both sides of the comparison use this form: the tables below
// spell out the expected columns, and the test copies the stored ones into it.
struct Descriptor {
    std::string name;
    char type;
    int width;
    int decimals;
    // Compares all four members, and the vector comparison built on it also checks length and
    // order, so a missing, extra or swapped column fails as surely as a wrong width.
    bool operator==(const Descriptor&) const = default;
};
using Descriptors = std::vector<Descriptor>;

// GoogleTest finds this by argument-dependent lookup and prints a failed comparison readably:
// real("HORAS") shows as "HORAS N(20,4)".
std::ostream& operator<<(std::ostream& os, const Descriptor& d) {
    return os << d.name << ' ' << d.type << '(' << d.width << ',' << d.decimals << ')';
}

// How the layouts' logical types are stored.
Descriptor text(const std::string& name, int width) { return {name, 'C', width, 0}; }
// Differs from text(name, 1) in the type letter alone; width and decimals are equal.
Descriptor boolean(const std::string& name) { return {name, 'L', 1, 0}; }
// Eleven characters hold any signed 32-bit number, as -2147483648 takes exactly 11.
Descriptor whole(const std::string& name) { return {name, 'N', 11, 0}; }
// The width counts the point and the decimals: 20 - 1 - 4 leaves 15 characters for the sign and
// the whole part.
Descriptor real(const std::string& name) { return {name, 'N', 20, 4}; }

// Keys are table names without the extension, as the test passes them to open(). The number of
// entries matters too: it must equal the number of tables written, so a table added to the export
// needs an entry here.
const std::map<std::string, Descriptors> kFerrondo = {
    {"ASIGNOMT",
     {text("COD", 10), text("CODLARGO", 10), text("NOMBRE", 80), text("MATERIA", 8), text("CODTAREA", 10),
      boolean("ESTAREA")}},
    {"PROFT", {text("ABREV", 10), text("NOMBRE", 80), text("DEPART", 40), whole("DNI"), text("X_EMPLEADO", 10)}},
    {"AULAT",
     {text("ABREV", 10), text("NOMBRE", 80), text("EDIFICIO", 1), whole("MAXALUM"), text("GA_GENERICA", 1)}},
    {"GRUPOST",
     {text("ABREV", 10), text("TURNO", 1), text("NIVEL", 5), text("CURSO", 3), text("GRUPO", 2),
      text("DESCRIP", 80)}},
    {"ASIGT",
     {text("CASIG", 10), text("CPROF", 10), text("CGRUP", 10), text("CAULA", 10), text("TURNO", 1),
      text("NIVEL", 5), text("CURSO", 3), text("GRUPO", 2), real("HORAS"), text("SESIONES", 20),
      text("NCONEX", 4), text("CTAREA", 10), whole("GA_SESION")}},
    {"DIASHORAST",
     {text("DIHO", 10), text("CODDIHO", 10), text("DIA", 20), text("TEXTODIA", 20), text("HORA", 8),
      text("TEXTOHOR", 20), text("HORADESDE", 8), text("HORAHASTA", 8), text("MINUTOS", 8),
      text("GA_MARCO_ID", 2), text("GA_SUBMARCO", 2), text("GA_DIA", 1), text("GA_HORADESDE", 8),
      text("GA_HORAHASTA", 8), text("GA_TIPO", 20)}},
};

// Not interchangeable with the map above even where table names match: DNI is text here and a
// number there, CTAREA comes before NCONEX here and after it there, and there is no DIASHORAST.
const std::map<std::string, Descriptors> kMaltesor = {
    {"ASIGNOMT",
     {text("COD", 10), text("CODLARGO", 10), text("NOMBRE", 80), text("DENIVEL", 5), text("DECURSO", 3),
      text("CODTAREA", 10), boolean("ESTAREA"), text("IDASIG", 10)}},
    {"PROFT", {text("ABREV", 10), text("NOMBRE", 80), text("DEPART", 40), text("DNI", 14), text("IDPROF", 10)}},
    {"AULAT", {text("ABREV", 10), text("NOMBRE", 80), text("EDIFICIO", 1), whole("MAXALUM"), text("IDAULA", 20)}},
    {"GRUPOST",
     {text("ABREV", 10), text("TURNO", 1), text("NIVEL", 5), text("CURSO", 3), text("GRUPO", 2),
      text("DESCRIP", 80), text("TUTOR", 10), text("IDGRUPO", 10)}},
    {"ASIGT",
     {text("CASIG", 10), text("CPROF", 10), text("CGRUP", 10), text("CAULA", 10), text("TURNO", 1),
      text("NIVEL", 5), text("CURSO", 3), text("GRUPO", 2), real("HORAS"), text("SESIONES", 20),
      text("CTAREA", 10), text("NCONEX", 4), text("IDCURSO", 10), text("IDGRUP", 10), text("IDASIG", 10),
      text("IDPROF", 10)}},
};

struct Converter {
    const char* label;
    const char* school;  // in tests/data
    // A plain function pointer, so the builders are made when the test runs, and only a function
    // without parameters fits.
    std::vector<qv::shell::Builder> (*builders)();
    const std::map<std::string, Descriptors>* tables;
};

// Without this GoogleTest would print the parameter as raw bytes.
void PrintTo(const Converter& c, std::ostream* os) { *os << c.label; }

// Gives buildersWith, which needs a Regional, the parameterless signature that Converter::builders
// takes.
std::vector<qv::shell::Builder> maltesorBuilders() { return qv::sigad::buildersWith(qv::sigad::Regional{}); }

class ExportedLayout : public ::testing::TestWithParam<Converter> {};

TEST_P(ExportedLayout, EveryTableHasItsFieldsWithTheirTypesAndWidths) {
    const Converter& c = GetParam();
    qv::xml::Document doc;
    const auto loaded = doc.load(std::string(QV_TEST_DATA_DIR) + "/" + c.school);
    // Stops here on a failed load, since the export would have no school to work from.
    ASSERT_TRUE(loaded.ok) << loaded.message;
    TempDir exchange;
    qv::shell::Report report;
    qv::shell::runBuilders(doc, exchange.str(), c.builders(), report);

    for (const auto& [name, expected] : *c.tables) {
        SCOPED_TRACE(name);
        qv::tables::Table t;
        t.open(exchange.str(), name);
        Descriptors stored;
        for (const auto& column : t.columns()) stored.push_back({column.name, column.type, column.width, column.decimals});
        EXPECT_EQ(stored, expected);
    }
    // And no other table.
    std::size_t tables = 0;
    // The loop above opens only the expected names, so it cannot notice an extra table; this count
    // does. The extension is matched in capitals, and subfolders are not searched.
    for (const auto& entry : std::filesystem::directory_iterator(exchange.path()))
        if (entry.path().extension() == ".DBF") ++tables;
    EXPECT_EQ(tables, c.tables->size());
}

// The label becomes the end of the test's name, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Converters, ExportedLayout,
                         ::testing::Values(Converter{"Ferrondo", "ga_small_school.xml", qv::ga::builders, &kFerrondo},
                                           Converter{"Maltesor", "sigad_small_school.xml", maltesorBuilders,
                                                     &kMaltesor}),
                         [](const auto& tested) { return std::string(tested.param.label); });

}  // namespace
