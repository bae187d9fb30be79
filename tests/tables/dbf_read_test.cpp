// Reading tables written by other programs, laid down byte by byte, and damaged tables.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/locales.h"
#include "support/raw_dbf.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/exchange_dir.h"

using namespace qv::tables;
using qv::test::put16;
using qv::test::rawTable;
using qv::test::RawField;
using qv::test::TempDir;

namespace {

const std::vector<RawField> kFields = {
    {"NOMBRE", 'C', 8, 0}, {"HORAS", 'N', 6, 2}, {"CUENTA", 'F', 5, 0}, {"ACTIVO", 'L', 1, 0}, {"NOTA", 'N', 4, 1}};

//                                 flag NOMBRE      HORAS     CUENTA   L    NOTA
const std::vector<std::string> kRecords = {
    std::string(" ") + "Ana     " + "  2.50" + "   12" + "T" + " 1.5",
    std::string("*") + "Borrado " + "  9.99" + "   99" + "T" + " 9.9",
    std::string(" ") + "  Luis  " + "      " + "     " + "F" + "    ",
    std::string(" ") + "Eva\xF1    " + " -0.75" + "   -3" + "?" + "-2.5",
};

struct Level {
    const char* label;
    unsigned char version;
    std::size_t extra;
};

class DbfForeignTable : public ::testing::TestWithParam<Level> {};

TEST_P(DbfForeignTable, ReadsEveryLiveRecord) {
    TempDir dir;
    dir.write("ajeno.dbf", rawTable(GetParam().version, kFields, kRecords, GetParam().extra));
    Table t;
    t.open(dir.str(), "AJENO");
    EXPECT_EQ(t.recordCount(), 4u);
    ASSERT_EQ(t.columns().size(), 5u);
    EXPECT_EQ(t.columns()[1].name, "HORAS");
    EXPECT_EQ(t.columns()[1].type, 'N');
    EXPECT_EQ(t.columns()[1].width, 6);
    EXPECT_EQ(t.columns()[1].decimals, 2);
    EXPECT_EQ(t.columns()[2].type, 'F');

    struct Expected {
        std::string name;
        std::string hoursText;
        double hours;
        long long count;
        bool active;
        long long mark;  // NOTA rounded
    };
    const Expected expected[] = {
        {"Ana", "2.50", 2.5, 12, true, 2},
        {"  Luis", "", 0.0, 0, false, 0},
        {"Eva\xF1", "-0.75", -0.75, -3, false, -3},
    };
    t.first();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(t.eof());
        EXPECT_EQ(t.text("NOMBRE"), e.name);
        EXPECT_EQ(t.text("HORAS"), e.hoursText);
        for (const char* field : {"NOMBRE", "HORAS", "CUENTA", "ACTIVO", "NOTA"})
            EXPECT_EQ(t.textView(t.field(field)), t.text(field)) << field;
        EXPECT_EQ(t.isBlank("HORAS"), e.hoursText.empty());
        EXPECT_DOUBLE_EQ(t.real("HORAS"), e.hours);
        EXPECT_EQ(t.integer("CUENTA"), e.count);
        EXPECT_DOUBLE_EQ(t.real("CUENTA"), static_cast<double>(e.count));
        EXPECT_EQ(t.boolean("ACTIVO"), e.active);
        EXPECT_EQ(t.integer("NOTA"), e.mark);
        t.next();
    }
    EXPECT_TRUE(t.eof());
    EXPECT_FALSE(t.locate("NOMBRE", {"Borrado"}));
    EXPECT_TRUE(t.locate("NOMBRE", {"  Luis"}));
}

INSTANTIATE_TEST_SUITE_P(Versions, DbfForeignTable,
                         ::testing::Values(Level{"DBaseIII", 0x03, 0}, Level{"DBaseIIIMemo", 0x83, 0},
                                           Level{"DBaseIVMemo", 0x8B, 0}, Level{"FoxPro", 0x30, 263},
                                           Level{"Level7", 0x04, 0}, Level{"Level7Memo", 0x8C, 0}),
                         [](const auto& tested) { return std::string(tested.param.label); });

TEST(DbfForeignTable, Level7KeepsLongNames) {
    TempDir dir;
    dir.write("DIASHORAST.DBF", rawTable(0x04, {{"GA_MARCO_ID", 'C', 2, 0}, {"GA_SUBMARCO", 'C', 2, 0}},
                                         {"  7 3", "*xxyy", " 8 4 "}));
    Table t;
    t.open(dir.str(), "DIASHORAST");
    EXPECT_EQ(t.text("GA_MARCO_ID"), " 7");  // leading blanks are data, trailing ones padding
    EXPECT_EQ(t.text("GA_SUBMARCO"), " 3");
    t.next();
    EXPECT_EQ(t.text("GA_MARCO_ID"), "8");
    EXPECT_EQ(t.text("GA_SUBMARCO"), "4");
}

// Level 7 binary numbers are big-endian with the sign bit flipped (so that their bytes sort as
// the values do); a double is flipped whole when negative. The bytes are written out by hand.
TEST(DbfForeignTable, Level7BinaryNumbersReadWithTheirSign) {
    struct Row {
        const char* integerBytes;  // 4 bytes, for both I and +
        long long whole;
        const char* doubleBytes;  // 8 bytes
        double real;
        const char* realText;
    };
    const Row rows[] = {
        {"\x80\x00\x00\x03", 3, "\xC0\x08\x00\x00\x00\x00\x00\x00", 3.0, "3"},
        {"\x7F\xFF\xFF\xFE", -2, "\x3F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", -2.0, "-2"},
        {"\x80\x00\x00\x00", 0, "\x80\x00\x00\x00\x00\x00\x00\x00", 0.0, "0"},
        {"\xFF\xFF\xFF\xFF", 2147483647, "\xC0\x04\x00\x00\x00\x00\x00\x00", 2.5, "2.5"},
        {"\x00\x00\x00\x01", -2147483647, "\x40\x17\xFF\xFF\xFF\xFF\xFF\xFF", -0.75, "-0.75"},
        {"\x80\x00\x01\x00", 256, "\xC0\x59\x00\x00\x00\x00\x00\x00", 100.0, "100"},
    };
    std::vector<std::string> records;
    for (const Row& r : rows)
        records.push_back(" " + std::string(r.integerBytes, 4) + std::string(r.integerBytes, 4) +
                          std::string(r.doubleBytes, 8));
    TempDir dir;
    dir.write("BINARIO.DBF",
              rawTable(0x04, {{"ENTERO", 'I', 4, 0}, {"AUTOINC", '+', 4, 0}, {"DOBLE", 'O', 8, 0}}, records));
    Table t;
    t.open(dir.str(), "BINARIO");
    for (const Row& r : rows) {
        SCOPED_TRACE(r.realText);
        ASSERT_FALSE(t.eof());
        std::vector<std::string_view> views;
        for (const char* field : {"ENTERO", "AUTOINC"}) {
            SCOPED_TRACE(field);
            EXPECT_EQ(t.integer(field), r.whole);
            EXPECT_DOUBLE_EQ(t.real(field), static_cast<double>(r.whole));
            EXPECT_EQ(t.text(field), std::to_string(r.whole));
            EXPECT_FALSE(t.isBlank(field));
            views.push_back(t.textView(t.field(field)));
        }
        // Each number's text stays while the others are read.
        for (const std::string_view view : views) EXPECT_EQ(view, std::to_string(r.whole));
        EXPECT_DOUBLE_EQ(t.real("DOBLE"), r.real);
        EXPECT_EQ(t.integer("DOBLE"), std::llround(r.real));
        EXPECT_EQ(t.text("DOBLE"), r.realText);
        EXPECT_FALSE(t.isBlank("DOBLE"));
        t.next();
    }
    EXPECT_TRUE(t.eof());
}

// A double's text does not follow the process's locale: a window program runs with the
// user's, where the decimal separator may be a comma.
TEST(DbfForeignTable, BinaryDoubleTextIgnoresTheLocale) {
    TempDir dir;
    dir.write("BINARIO.DBF", rawTable(0x04, {{"DOBLE", 'O', 8, 0}},
                                      {" " + std::string("\xC0\x04\x00\x00\x00\x00\x00\x00", 8)}));
    const qv::test::ScopedNumericLocale comma(qv::test::kCommaLocale);
    if (!comma.active()) GTEST_SKIP() << qv::test::kCommaLocale << " is not installed";
    Table t;
    t.open(dir.str(), "BINARIO");
    EXPECT_EQ(t.text("DOBLE"), "2.5");
}

// Visual FoxPro's integers are little-endian and signed as they are.
TEST(DbfForeignTable, FoxProIntegersReadWithTheirSign) {
    TempDir dir;
    dir.write("ENTEROS.DBF", rawTable(0x30, {{"N", 'I', 4, 0}},
                                      {" " + std::string("\x03\x00\x00\x00", 4), " " + std::string("\xFE\xFF\xFF\xFF", 4),
                                       " " + std::string("\x00\x01\x00\x80", 4)},
                                      263));
    Table t;
    t.open(dir.str(), "ENTEROS");
    for (const long long expected : {3LL, -2LL, -2147483392LL}) {
        SCOPED_TRACE(expected);
        ASSERT_FALSE(t.eof());
        EXPECT_EQ(t.integer("N"), expected);
        EXPECT_EQ(t.text("N"), std::to_string(expected));
        t.next();
    }
    EXPECT_TRUE(t.eof());
}

// A number read through a field handle (in place, where it is plain and whole) is the number
// read by the field's name, whatever another program stored in the column.
TEST(DbfForeignTable, NumbersByHandleAsByName) {
    const std::vector<std::string> stored = {"3",   "  3",   "3.00",   "3.",    "0003.000", "-3",
                                             "-0.00", "3.5",  "2.49",   "3.01",  "1e2",      "",
                                             "123456789012345", "1234567890123456", "9999999999999999999", "tres"};
    std::vector<std::string> records;
    for (const auto& s : stored) records.push_back(" " + std::string(20 - s.size(), ' ') + s);
    TempDir dir;
    dir.write("NUMEROS.DBF", rawTable(0x03, {{"N", 'N', 20, 2}}, records));
    Table t;
    t.open(dir.str(), "NUMEROS");
    const Table::Field n = t.field("N");
    for (const auto& s : stored) {
        SCOPED_TRACE("\"" + s + "\"");
        ASSERT_FALSE(t.eof());
        // Each read by name, then by handle: the same value, or the same refusal.
        std::optional<long long> integer;
        std::optional<double> real;
        try {
            integer = t.integer("N");
        } catch (const qv::Error&) {
        }
        try {
            real = t.real("N");
        } catch (const qv::Error&) {
        }
        if (integer) EXPECT_EQ(t.integer(n), *integer);
        else EXPECT_THROW(t.integer(n), qv::Error);
        if (real) {
            const double byHandle = t.real(n);
            EXPECT_EQ(byHandle, *real);
            EXPECT_EQ(std::signbit(byHandle), std::signbit(*real));
        } else {
            EXPECT_THROW(t.real(n), qv::Error);
        }
        t.next();
    }
    EXPECT_TRUE(t.eof());
    t.close();
    EXPECT_THROW(t.integer(n), qv::Error);
}

TEST(DbfForeignTable, LongTextFieldOfClipperAndFoxPro) {
    // Width 300: length byte 44, decimals byte 1.
    const std::vector<RawField> fields = {{"NOTAS", 'C', 44, 1}, {"N", 'N', 2, 0}};
    std::string notes;
    for (int i = 0; i < 300; ++i) notes += static_cast<char>('a' + i % 26);
    for (unsigned char version : {0x03, 0x30}) {
        SCOPED_TRACE(static_cast<int>(version));
        TempDir dir;
        dir.write("LARGA.DBF", rawTable(version, fields, {" " + notes + " 7"}, version == 0x30 ? 263 : 0));
        Table t;
        t.open(dir.str(), "LARGA");
        ASSERT_EQ(t.columns().size(), 2u);
        EXPECT_EQ(t.columns()[0].width, 300);
        EXPECT_EQ(t.columns()[0].decimals, 0);
        EXPECT_EQ(t.text("NOTAS"), notes);
        EXPECT_EQ(t.integer("N"), 7);
    }
}

// Each damage applied to an otherwise sound table.
struct Damage {
    const char* label;
    void (*apply)(std::string&);
};

class DbfDamagedTable : public ::testing::TestWithParam<Damage> {};

TEST_P(DbfDamagedTable, IsAClearErrorNamingTheTable) {
    TempDir dir;
    std::string b = rawTable(0x03, kFields, kRecords);
    GetParam().apply(b);
    dir.write("ROTA.DBF", b);
    Table t;
    try {
        t.open(dir.str(), "ROTA");
        FAIL() << "opened";
    } catch (const qv::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("«ROTA»"), std::string::npos) << m;
        EXPECT_NE(m.find("dañada"), std::string::npos) << m;
    }
    EXPECT_FALSE(t.isOpen());
}

INSTANTIATE_TEST_SUITE_P(
    Damages, DbfDamagedTable,
    ::testing::Values(
        Damage{"LastRecordCut", [](std::string& b) { b.resize(b.size() - 10); }},
        Damage{"MoreRecordsThanTheFileHolds", [](std::string& b) { put16(b, 4, 1000); }},
        Damage{"HugeRecordCount", [](std::string& b) { b[7] = '\x7F'; }},
        Damage{"ShorterThanAHeader", [](std::string& b) { b.resize(20); }},
        Damage{"HeaderLongerThanTheFile", [](std::string& b) { put16(b, 8, 0xFFFF); }},
        Damage{"HeaderLengthTooSmall", [](std::string& b) { put16(b, 8, 10); }},
        Damage{"RecordLengthTooLong", [](std::string& b) { put16(b, 10, 99); }},
        Damage{"RecordLengthZero", [](std::string& b) { put16(b, 10, 0); }},
        Damage{"FieldOfLengthZero", [](std::string& b) { b[32 + 16] = 0; }},
        Damage{"NoFieldAtAll", [](std::string& b) { b[32] = 0x0D; }},
        Damage{"EmptyFile", [](std::string& b) { b.clear(); }}),
    [](const auto& tested) { return std::string(tested.param.label); });

TEST(DbfOpen, MissingTableOrDirectory) {
    TempDir dir;
    Table t;
    try {
        t.open(dir.str(), "NOHAY");
        FAIL() << "opened";
    } catch (const qv::Error& e) {
        EXPECT_NE(std::string(e.what()).find("«NOHAY»"), std::string::npos) << e.what();
    }
    const std::string missing = dir.file("falta");
    for (auto action : {+[](const std::string& d) { Table().open(d, "NOHAY"); },
                        +[](const std::string& d) { createTable(d, "NOHAY", {{"A", Kind::Text, 1}}); }}) {
        try {
            action(missing);
            ADD_FAILURE() << "no error";
        } catch (const qv::Error& e) {
            EXPECT_EQ(e.what(), missingExchangeDirectoryMessage(missing));
        }
    }
}

}  // namespace
