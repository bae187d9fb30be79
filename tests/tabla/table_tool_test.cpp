// qv-tabla: the records and the layout of tables of every level, and its messages.
#include <gtest/gtest.h>

#include <sstream>

#include "support/raw_dbf.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/table_print.h"
#include "tools/table_tool.h"

using qv::test::TempDir;
namespace tb = qv::tables;

namespace {

// What one run of the tool leaves behind: its exit status and the text of its two streams, kept
// apart so that a test can check that a failed run writes nothing to the normal output.
struct Result {
    int status;
    std::string out, err;
};

// Runs the tool inside the test process, with string streams in place of the real ones. `args`
// holds only the arguments, without a program name: an empty list is the case where the table is
// missing.
Result run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = qv::tools::runTableTool(args, out, err);
    return {status, out.str(), err.str()};
}

// A dBase III table as an old program writes it: version 0x03, 32-byte field descriptors.
// NOMBRE C(12), HORAS N(6,2), ACTIVO L; the second of three records is deleted.
std::string dbase3Table() {
    // Each record string is 20 bytes long: the deletion flag (a space, or '*' for deleted) and
    // then 12 + 6 + 1 bytes of fields with no separators. The padding spaces must keep that sum,
    // or the later fields shift.
    return qv::test::rawTable(0x03, {{"NOMBRE", 'C', 12, 0}, {"HORAS", 'N', 6, 2}, {"ACTIVO", 'L', 1, 0}},
                              {
                                  " \xC1lgebra, 1    3.50T",  // "Álgebra, 1" in Windows-1252
                                  "*Borrada       1.00F",
                                  " Dijo \"no\"    12.25F",
                              });
}

}  // namespace

TEST(TableTool, ReadsAHandWrittenDbase3TableAsCsvAndText) {
    TempDir dir;
    const std::string path = dir.write("VIEJA.DBF", dbase3Table());

    // The comma forces quotes around the first name, and the quotes inside the last one are
    // doubled. HORAS keeps its two decimals, and the deleted record is left out.
    const Result csv = run({"--formato", "csv", path});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out,
              "NOMBRE,HORAS,ACTIVO\r\n"
              "\"\xC3\x81lgebra, 1\",3.50,T\r\n"
              "\"Dijo \"\"no\"\"\",12.25,F\r\n");

    // Text is the format when none is given. Columns are as wide as their longest content, not as
    // the field: NOMBRE takes 10 of its 12, counting "Á" as one character although it is two bytes
    // in UTF-8.
    const Result text = run({path});
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out,
              "NOMBRE      HORAS  ACTIVO\n"
              "----------  -----  ------\n"
              "\xC3\x81lgebra, 1   3.50  T\n"
              "Dijo \"no\"   12.25  F\n");

    // The count is 2, not the 3 records stored, because the deleted one is not counted.
    const Result layout = run({"--estructura", path});
    EXPECT_EQ(layout.status, 0) << layout.err;
    EXPECT_EQ(layout.out,
              "VIEJA: dBase III o IV, 3 campos, 2 registros\n\n"
              "campo   tipo      ancho  decimales\n"
              "------  --------  -----  ---------\n"
              "NOMBRE  texto        12          0\n"
              "HORAS   num\xC3\xA9rico      6          2\n"
              "ACTIVO  l\xC3\xB3gico        1          0\n");
}

TEST(TableTool, ReadsALevel7TableOurEngineWrote) {
    TempDir dir;
    // A field name longer than 10 characters makes the engine write level 7.
    tb::createTable(dir.str(), "TRAMOS", {{"DIA", tb::Kind::Integer}, {"DESCRIPCIONTRAMO", tb::Kind::Text, 20}});
    {
        // The block ends the table's life before the tool opens the same file, since posted
        // records may reach the file only when it is closed.
        tb::Table t;
        t.open(dir.str(), "TRAMOS");
        t.append();
        t.setInteger("DIA", -3);
        // The literal is split because the "a" after \xF1 would otherwise be read as another
        // hexadecimal digit of the escape.
        t.setText("DESCRIPCIONTRAMO", "Ma\xF1""ana");  // "Mañana"
        t.post();
    }
    // The lower-case name must still find the table created as TRAMOS; the next run leaves out the
    // extension.
    const Result csv = run({"--formato", "csv", dir.file("tramos.dbf")});
    EXPECT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out, "DIA,DESCRIPCIONTRAMO\r\n-3,Ma\xC3\xB1""ana\r\n");

    // As CSV, the layout starts directly with its column names, without the summary line that the
    // text form has.
    const Result layout = run({"--estructura", "--formato", "csv", dir.file("TRAMOS")});
    EXPECT_EQ(layout.status, 0) << layout.err;
    EXPECT_EQ(layout.out,
              "campo,tipo,ancho,decimales\r\n"
              "DIA,num\xC3\xA9rico,11,0\r\n"
              "DESCRIPCIONTRAMO,texto,20,0\r\n");
    const Result summary = run({"--estructura", dir.file("TRAMOS.DBF")});
    EXPECT_EQ(summary.out.substr(0, summary.out.find('\n')), "TRAMOS: dBase 7, 2 campos, 1 registro");
}

TEST(TableTool, BadArgumentsAndUnreadableTablesGiveSpanishMessages) {
    TempDir dir;
    // The explicit length keeps the final zero byte, where a plain C string would end.
    dir.write("ROTA.DBF", std::string("\x03\x63\x05\x11\x09\x00", 6));  // cut inside its header
    const std::string valid = dir.write("VIEJA.DBF", dbase3Table());
    // Status 64 goes with a wrong command line, 2 with a table that cannot be opened or read.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string message;  // the first line of what goes to the error stream
    } cases[] = {
        {{}, 64, "Falta la tabla que mostrar."},
        {{"--formato"}, 64, "Falta el formato tras --formato (csv o texto)."},
        {{"--formato", "xml", valid}, 64, "Formato desconocido: «xml» (csv o texto)."},
        {{"--filas", valid}, 64, "Opción desconocida: «--filas»."},
        {{valid, valid}, 64, "Sobra el argumento «" + valid + "»: se muestra una sola tabla."},
        {{dir.file("NOHAY.DBF")}, 2, "No existe la tabla «NOHAY» en «" + dir.str() + "»."},
        {{"/no/existe/ASIGT.DBF"}, 2, "No existe la carpeta «/no/existe»."},
        {{dir.file("ROTA.DBF")}, 2, "La tabla «ROTA» está dañada: el archivo es más corto que una cabecera dBase."},
    };
    for (const Case& c : cases) {
        const Result r = run(c.args);
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty());
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message);
    }
}

// Besides commas, quotes and line breaks, a semicolon or a space at either end also brings quotes;
// the empty value stays bare.
TEST(TableTool, CsvFieldsAreQuotedOnlyWhereNeeded) {
    const std::pair<std::string, std::string> cases[] = {
        {"ADM2", "ADM2"},          {"", ""},
        {"a,b", "\"a,b\""},        {"a;b", "\"a;b\""},
        {"di\"jo", "\"di\"\"jo\""}, {"dos\nl\xC3\xADneas", "\"dos\nl\xC3\xADneas\""},
        {" lado", "\" lado\""},    {"lado ", "\"lado \""},
    };
    for (const auto& [in, expected] : cases) EXPECT_EQ(tb::csvField(in), expected) << in;
}
