// A small school's file, ISO-8859-1 with accented names, exported end to end.
#include <cstdint>

#include "export_fixture.h"

namespace qv::ga::test {
namespace {

const std::string kSchool = std::string(QV_TEST_DATA_DIR) + "/ga_small_school.xml";

using qv::test::readFile;

class SchoolTest : public ExportFixture {
protected:
    // A failed ASSERT returns from this helper alone, and the calling test goes on with nothing
    // exported.
    void exportSchool() {
        xml::Document doc;
        const auto loaded = doc.load(kSchool);
        ASSERT_TRUE(loaded.ok) << loaded.message;
        exportar(doc);
    }
};

TEST_F(SchoolTest, EveryTable) {
    exportSchool();

    // Codes are cut to ten characters and must differ: "Matemáticas II" would repeat "Matemática",
    // so COD becomes "Matemátic1" while CODLARGO keeps the plain cut. Tasks follow the subjects in
    // the same table.
    EXPECT_EQ(rows("ASIGNOMT", {"COD", "CODLARGO", "NOMBRE", "MATERIA", "CODTAREA", "ESTAREA"}),
              (Rows{{"Lengua Cas", "Lengua Cas", "Lengua Castellana y Literatura", "", "", "F"},
                    {"Matemática", "Matemática", "Matemáticas", "", "", "F"},
                    {"Educación", "Educación", "Educación Física", "", "", "F"},
                    {"Inglés", "Inglés", "Inglés", "", "", "F"},
                    {"Matemátic1", "Matemática", "Matemáticas II", "", "", "F"},
                    {"Guardia", "Guardia", "Guardia", "", "Guardia", "T"},
                    {"Reunión de", "Reunión de", "Reunión de Departamento", "", "Reunión de", "T"}}));

    // Codes that differ only in letter case count as equal, hence the number in "garcía1" after
    // "GARCÍA".
    EXPECT_EQ(rows("PROFT", {"ABREV", "NOMBRE", "DEPART", "DNI", "X_EMPLEADO"}),
              (Rows{{"GARCÍA", "García López, María Ángeles", "", "", ""},
                    {"MUÑOZ", "Muñoz Pérez, José", "", "", ""},
                    {"garcía1", "García Ibáñez, Íñigo", "", "", ""}}));

    EXPECT_EQ(rows("AULAT", {"ABREV", "NOMBRE", "EDIFICIO", "MAXALUM", "GA_GENERICA"}),
              (Rows{{"Aula 1.01", "Aula 1.01", "", "", "N"},
                    {"Laboratori", "Laboratorio de Física", "", "", "N"},
                    {"Gimnasio", "Gimnasio", "", "", "N"},
                    {"Aula rica1", "Aula genérica", "", "", "S"},
                    {"Aula rica2", "Aula genérica", "", "", "S"}}));

    EXPECT_EQ(rows("GRUPOST", {"ABREV", "TURNO", "NIVEL", "CURSO", "GRUPO", "DESCRIP"}),
              (Rows{{"ESO1ºA", "", "ESO", "1º", "A", "1º ESO A"},
                    {"BACH2ºB", "", "BACH", "2º", "B", "2º Bachillerato B"}}));

    // "Matemátic1" in session 103 shows that the code comes from the subject's record and is not
    // cut again from the name. SESIONES has a 1 for each weekly hour here, so 5 gives 11111. The
    // session without a group has no level, course or unit either.
    EXPECT_EQ(
        rows("ASIGT", {"CASIG", "CPROF", "CGRUP", "CAULA", "TURNO", "NIVEL", "CURSO", "GRUPO", "HORAS",
                       "SESIONES", "NCONEX", "CTAREA", "GA_SESION"}),
        (Rows{{"Lengua Cas", "GARCÍA", "ESO1ºA", "", "", "ESO", "1º", "A", "4", "1111", "", "", "101"},
              {"Matemátic1", "MUÑOZ", "BACH2ºB", "", "", "BACH", "2º", "B", "5", "11111", "", "", "103"},
              {"Guardia", "garcía1", "", "", "", "", "", "", "2", "11", "", "Guardia", "104"}}));

    EXPECT_EQ(rows("DIASHORAST", {"DIHO", "CODDIHO", "DIA", "TEXTODIA", "HORA", "TEXTOHOR", "HORADESDE",
                                  "HORAHASTA", "MINUTOS", "GA_MARCO_ID", "GA_SUBMARCO", "GA_DIA",
                                  "GA_HORADESDE", "GA_HORAHASTA", "GA_TIPO"}),
              (Rows{{"11", "", "1", "Lunes", "1", "08:30-09:25", "08:30", "09:25", "55", "7", "1", "0",
                     "08:30:00", "09:25:00", "Lectivo"},
                    {"12", "", "1", "Lunes", "2", "09:25-10:20", "09:25", "10:20", "55", "7", "1", "0",
                     "09:25:00", "10:20:00", "Lectivo"},
                    {"33", "", "3", "Miércoles", "3", "10:20-10:50", "10:20", "10:50", "30", "7", "1", "2",
                     "10:20:00", "10:50:00", "Recreo"}}));

    // The order is that of writing, and the counts leave out the skipped elements.
    const std::vector<std::pair<std::string, std::size_t>> written = {
        {"ASIGNOMT", 7}, {"PROFT", 3}, {"AULAT", 5}, {"GRUPOST", 2}, {"ASIGT", 3}, {"DIASHORAST", 3}};
    EXPECT_EQ(report_.tables(), written);
    // Each by its number among its kind and its line in the file.
    const std::vector<std::string> skipped = {
        "tarea nº 3 (línea 15): la tarea «inglés» está repetida",
        "sesion nº 2 (línea 61, sesión 102): la materia «Religión» no está en ASIGNOMT"};
    EXPECT_EQ(report_.skipped(), skipped);
}

// GRUPOST as a dBase IV file, laid out byte by byte from its six text fields.
TEST_F(SchoolTest, GroupsTableBytes) {
    exportSchool();
    const std::string actual = readFile(tables::findTableFile(dir_, "GRUPOST"));
    // Without enough bytes, the substr below could throw instead of failing with a clear message.
    ASSERT_GT(actual.size(), 4u);

    // Widths are in bytes, and the order is that of the fields within a record.
    const std::vector<std::pair<std::string, int>> fields = {{"ABREV", 10}, {"TURNO", 1}, {"NIVEL", 5},
                                                             {"CURSO", 3},  {"GRUPO", 2}, {"DESCRIP", 80}};
    // A 32-byte file header, 32 bytes for each of the six fields, and the terminator. A record has
    // one flag byte before its fields.
    const int headerLength = 32 + 32 * 6 + 1;              // 225
    const int recordLength = 1 + 10 + 1 + 5 + 3 + 2 + 80;  // 102
    // Low byte first, so 225 becomes E1 00.
    auto le16 = [](int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; };

    std::string expected;
    expected += '\x03';
    expected += actual.substr(1, 3);  // the date of the last update: today's, not fixed
    // The record count, 2, in four bytes, low byte first. The braces keep the zero bytes, at which
    // a plain literal would end.
    expected += std::string{'\x02', '\0', '\0', '\0'};
    expected += le16(headerLength) + le16(recordLength);
    // Twelve bytes come before these, so the language driver lands at offset 29 and the two zeros
    // after it complete the 32.
    expected += std::string(17, '\0');
    expected += '\x58';  // language driver: Windows-1252
    expected += std::string(2, '\0');
    for (const auto& [name, width] : fields) {
        // The name takes 11 bytes filled with zeros; with the type, four zeros, the width and 15
        // zeros the descriptor makes 32.
        expected += name + std::string(11 - name.size(), '\0');
        expected += 'C';
        expected += std::string(4, '\0');
        expected += char(width);
        expected += std::string(15, '\0');
    }
    expected += '\x0D';
    // The text must fit its width, since the unsigned subtraction would wrap round.
    auto pad = [](const std::string& text, std::size_t width) {
        return text + std::string(width - text.size(), ' ');
    };
    // These are Windows-1252 bytes, one per character. The literals are split after \xBA because A
    // and B are hexadecimal digits and would be read as part of the escape.
    const std::vector<std::vector<std::string>> records = {
        {"ESO1\xBA"
         "A",
         "", "ESO", "1\xBA", "A", "1\xBA ESO A"},
        {"BACH2\xBA"
         "B",
         "", "BACH", "2\xBA", "B", "2\xBA Bachillerato B"}};
    for (const auto& record : records) {
        // A space marks a record that is not deleted.
        expected += ' ';
        for (std::size_t i = 0; i < fields.size(); ++i) expected += pad(record[i], fields[i].second);
    }
    expected += '\x1A';

    // Checks the expected bytes themselves first: 225 + 2 * 102 + 1 = 430.
    ASSERT_EQ(expected.size(), std::size_t(headerLength + 2 * recordLength + 1));
    EXPECT_EQ(actual, expected);
}

TEST_F(SchoolTest, AnErrorLeavesThePreviousExportAsItWas) {
    exportSchool();
    const auto before = snapshot();
    // Stops here if the first export wrote nothing, as two empty snapshots would compare equal.
    ASSERT_FALSE(before.empty());

    // Earlier tables change too (a room renamed), and the last one meets a bad day.
    std::string text = readFile(kSchool);
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"Gimnasio", "Biblioteca"}, {"<dia>2</dia>", "<dia>X</dia>"}}) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    xml::Document doc;
    ASSERT_TRUE(doc.loadFromMemory(text).ok);
    try {
        exportar(doc);
        // Does not end the test, so the files are still compared below.
        ADD_FAILURE() << "the export completed";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "'X' no es un valor entero válido, en tramo nº 3 (línea 101).");
    }
    // The maps hold paths as well as bytes, so a file left over from the failed export would also
    // make them differ.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace qv::ga::test
