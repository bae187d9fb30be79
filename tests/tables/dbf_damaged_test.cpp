// A SOLUC as the timetabler leaves it, damaged in the ways a damaged file cannot hide: each is
// refused with a message that names the table and what does not add up, never read with its
// values shifted, cut short or taken from the wrong bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "gestion_aula/ferrondo.h"
#include "shell/console.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

namespace fs = std::filesystem;
using qv::tables::Kind;
using qv::tables::Table;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

const qv::tables::Layout kSolucLayout = {
    {"ASIG", Kind::Text, 4}, {"PROF", Kind::Text, 4},  {"CODGRUPO", Kind::Text, 4}, {"TURNO", Kind::Text, 1},
    {"NIVEL", Kind::Text, 5}, {"CURSO", Kind::Text, 3}, {"GRUPO", Kind::Text, 1},    {"AULA", Kind::Text, 4},
    {"TAREA", Kind::Text, 4}, {"DIA", Kind::Real, 0},   {"HORA", Kind::Real, 0},     {"SESIONES", Kind::Real, 0}};

struct Placement {
    const char* asig;
    const char* prof;
    const char* grupo;
    const char* aula;
    double dia, hora;
};
const Placement kPlacements[] = {
    {"MAT", "ROME", "1A", "A1", 1, 3},
    {"LEN", "OMER", "1B", "", 2, 1},
    {"FIS", "SEVE", "2A", "LAB", 5, 6},
};

void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
unsigned get16(const std::string& b, std::size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
}

// The bytes of a sound SOLUC written by the engine.
std::string goodSoluc() {
    TempDir dir;
    qv::tables::createTable(dir.str(), "SOLUC", kSolucLayout);
    Table t;
    t.open(dir.str(), "SOLUC");
    for (const Placement& p : kPlacements) {
        t.append();
        t.setText("ASIG", p.asig);
        t.setText("PROF", p.prof);
        t.setText("CODGRUPO", p.grupo);
        t.setText("AULA", p.aula);
        t.setReal("DIA", p.dia);
        t.setReal("HORA", p.hora);
        t.setReal("SESIONES", 1);
        t.post();
    }
    t.close();
    return readFile(dir.file("SOLUC.DBF"));
}

// Reads every placement as the write-backs read them.
std::vector<std::string> readAll(const std::string& dir) {
    Table t;
    t.open(dir, "SOLUC", Table::Mode::Exclusive);
    std::vector<std::string> rows;
    for (t.first(); !t.eof(); t.next()) {
        std::ostringstream row;
        row << t.text("ASIG") << '|' << t.text("PROF") << '|' << t.text("CODGRUPO") << '|' << t.text("AULA") << '|'
            << t.integer("DIA") << '|' << t.integer("HORA");
        rows.push_back(row.str());
    }
    // Looked up as the write-backs look codes up.
    if (!t.locate("ASIG;CODGRUPO", {"LEN", "1B"})) rows.push_back("locate failed");
    return rows;
}

const std::vector<std::string> kExpectedRows = {"MAT|ROME|1A|A1|1|3", "LEN|OMER|1B||2|1", "FIS|SEVE|2A|LAB|5|6"};

// Where a field's descriptor starts: the engine writes dBase IV, 32 bytes of header and 32 a field.
std::size_t descriptor(std::size_t field) { return 32 + 32 * field; }

struct Damage {
    const char* label;
    void (*apply)(std::string&);
    const char* says;  // what the message must point at
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.label; }

class DamagedSoluc : public ::testing::TestWithParam<Damage> {};

TEST(DamagedSoluc, TheSoundTableReadsWhole) {
    TempDir dir;
    dir.write("SOLUC.DBF", goodSoluc());
    EXPECT_EQ(readAll(dir.str()), kExpectedRows);
}

TEST_P(DamagedSoluc, IsRefusedNamingTableAndFault) {
    std::string bytes = goodSoluc();
    GetParam().apply(bytes);
    TempDir dir;
    dir.write("SOLUC.DBF", bytes);
    try {
        const std::vector<std::string> rows = readAll(dir.str());
        ADD_FAILURE() << "read as " << ::testing::PrintToString(rows);
    } catch (const qv::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("«SOLUC»"), std::string::npos) << m;
        EXPECT_NE(m.find(GetParam().says), std::string::npos) << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedSoluc,
    ::testing::Values(
        // Every value would be read one byte later: "OMERO S  E" for "ROME".
        Damage{"HeaderLengthOneTooLong", [](std::string& b) { put16(b, 8, get16(b, 8) + 1); },
               "marca de borrado"},
        Damage{"HeaderLengthOneTooShort", [](std::string& b) { put16(b, 8, get16(b, 8) - 1); }, "marca de fin"},
        // The last placement would be dropped without a word.
        Damage{"CountTooSmall", [](std::string& b) { b[4] = 2; }, "más largo"},
        Damage{"CountTooLarge", [](std::string& b) { b[4] = 4; }, "más corto"},
        Damage{"CountZero", [](std::string& b) { b[4] = 0; }, "más largo"},
        Damage{"RecordWithoutFlag",
               [](std::string& b) { b[get16(b, 8) + 2 * get16(b, 10)] = 'X'; }, "registro 3"},
        Damage{"FirstRecordWithoutFlag", [](std::string& b) { b[get16(b, 8)] = '\0'; }, "registro 1"},
        Damage{"GarbageAfterTheEndMark", [](std::string& b) { b += "basura"; }, "más largo"},
        Damage{"OtherByteInPlaceOfTheEndMark", [](std::string& b) { b.back() = 'x'; }, "más largo"},
        Damage{"FieldNameTwice",
               [](std::string& b) { b.replace(descriptor(7), 4, "PROF"); }, "«PROF» aparece dos veces"},
        // DIA stored as a memo's block number would be read as a day.
        Damage{"UnknownTypeOfAFieldRead", [](std::string& b) { b[descriptor(9) + 11] = 'M'; },
               "«DIA»"},
        Damage{"BinaryTypeOfTheWrongWidth", [](std::string& b) { b[descriptor(10) + 11] = 'I'; },
               "«HORA»"}),
    [](const auto& tested) { return std::string(tested.param.label); });

// A field that no write-back reads may have any type: only what is read must be understood.
TEST(DamagedSoluc, AnUnreadFieldOfAnotherTypeIsNoDamage) {
    std::string bytes = goodSoluc();
    bytes[descriptor(3) + 11] = 'M';  // TURNO
    TempDir dir;
    dir.write("SOLUC.DBF", bytes);
    EXPECT_EQ(readAll(dir.str()), kExpectedRows);
}

// A header that claims far more than any table holds, in a sparse file that really is that
// large: refused before anything is allocated from the claim, and by the programs with their
// message and status, no output left.
TEST(DamagedSoluc, AbsurdSizeInASparseFile) {
    struct Case {
        const char* label;
        std::uint64_t size;
        const char* says;
    };
    const Case cases[] = {
        {"beyond what a dBase table holds", 524ull << 30, "2 GB"},
        {"of zeros, records and count agreeing", 0, "marca de borrado"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir ktemp, folder;
        std::string bytes = goodSoluc();
        const std::size_t header = get16(bytes, 8), record = get16(bytes, 10);
        std::uint64_t size = c.size;
        if (size == 0) {
            // As many records of zeros as a count of 20 million says, and the end mark.
            const std::uint32_t count = 20'000'000;
            for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((count >> (8 * i)) & 0xFF);
            size = header + std::uint64_t(count) * record;
        } else {
            bytes[4] = bytes[5] = bytes[6] = bytes[7] = '\xFF';
        }
        bytes.resize(header);
        const std::string path = ktemp.write("SOLUC.DBF", bytes);
        std::error_code grown;
        fs::resize_file(path, size, grown);
        if (grown) GTEST_SKIP() << "this file system holds no sparse file of " << size << " bytes";

        try {
            readAll(ktemp.str());
            ADD_FAILURE() << "read";
        } catch (const qv::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }

        const std::string input = folder.write("centro.xml", "<datosGHC/>");
        const qv::shell::CliProgram program{"ferrondo-cli", qv::ga::kTitle, "Gestión Aula", &qv::ga::builders,
                                            &qv::ga::importar};
        std::ostringstream out, err;
        EXPECT_EQ(qv::shell::runCli(program, {"importar", input, "--ktemp", ktemp.str()}, out, err),
                  qv::shell::kExitFailed);
        EXPECT_NE(err.str().find("«SOLUC»"), std::string::npos) << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder.path())) left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"centro.xml"});
    }
}

}  // namespace
