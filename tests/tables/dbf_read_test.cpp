// Reading tables written by other programs, laid down byte by byte, and damaged tables.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/exchange_dir.h"

using namespace qv::tables;
using qv::test::TempDir;

namespace {

struct RawField {
    std::string name;
    char type;
    unsigned char length, decimals;
};

// Clipper and FoxPro keep the high byte of a long text width in the decimals byte.
std::size_t width(const RawField& f, bool level7) {
    return f.length + (f.type == 'C' && !level7 ? 256u * f.decimals : 0u);
}

void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

// A table as another program writes it: the header of its level, the descriptors, the
// terminator, `extra` bytes inside the header after it (FoxPro's backlink), the records
// (deletion flag included) and 0x1A.
std::string rawTable(unsigned char version, const std::vector<RawField>& fields,
                     const std::vector<std::string>& records, std::size_t extra = 0) {
    const bool level7 = (version & 0x07) == 4;
    const std::size_t start = level7 ? 68 : 32, step = level7 ? 48 : 32;
    const std::size_t headerLength = start + step * fields.size() + 1 + extra;
    std::size_t recordLength = 1;
    for (const RawField& f : fields) recordLength += width(f, level7);

    std::string b(headerLength, '\0');
    b[0] = static_cast<char>(version);
    b[1] = 99, b[2] = 12, b[3] = 31;  // 31 December 1999
    put16(b, 4, static_cast<unsigned>(records.size()));
    put16(b, 8, static_cast<unsigned>(headerLength));
    put16(b, 10, static_cast<unsigned>(recordLength));
    b[28] = 0x01;  // a production index that we do not use
    b[29] = 0x58;
    if (level7) b.replace(32, 8, "DBWINWE0");
    std::size_t at = start;
    for (const RawField& f : fields) {
        b.replace(at, f.name.size(), f.name);
        const std::size_t typeAt = at + (level7 ? 32 : 11);
        b[typeAt] = f.type;
        b[level7 ? typeAt + 1 : at + 16] = static_cast<char>(f.length);
        b[level7 ? typeAt + 2 : at + 17] = static_cast<char>(f.decimals);
        at += step;
    }
    b[at] = 0x0D;
    for (const std::string& r : records) {
        EXPECT_EQ(r.size(), recordLength) << "record laid down wrongly: " << r;
        b += r;
    }
    return b + '\x1A';
}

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
// the values do); a double is flipped whole when negative.
TEST(DbfForeignTable, Level7BinaryNumbersReadWithTheirSign) {
    const std::vector<RawField> fields = {{"ENTERO", 'I', 4, 0}, {"AUTOINC", '+', 4, 0}, {"DOBLE", 'O', 8, 0}};
    //                                    flag ENTERO              AUTOINC             DOBLE
    const std::vector<std::string> records = {
        std::string(" ") + std::string("\x80\x00\x00\x03", 4) + std::string("\x80\x00\x00\x03", 4) +
            std::string("\xC0\x08\x00\x00\x00\x00\x00\x00", 8),
        std::string(" ") + "\x7F\xFF\xFF\xFE" + "\x7F\xFF\xFF\xFE" + "\x3F\xFF\xFF\xFF\xFF\xFF\xFF\xFF",
    };
    TempDir dir;
    dir.write("BINARIO.DBF", rawTable(0x04, fields, records));
    Table t;
    t.open(dir.str(), "BINARIO");
    struct Expected {
        long long whole;
        const char* text;
    };
    for (const Expected e : {Expected{3, "3"}, Expected{-2, "-2"}}) {
        SCOPED_TRACE(e.text);
        ASSERT_FALSE(t.eof());
        std::vector<std::string_view> views;
        for (const char* field : {"ENTERO", "AUTOINC", "DOBLE"}) {
            SCOPED_TRACE(field);
            EXPECT_EQ(t.integer(field), e.whole);
            EXPECT_DOUBLE_EQ(t.real(field), static_cast<double>(e.whole));
            EXPECT_EQ(t.text(field), e.text);
            EXPECT_FALSE(t.isBlank(field));
            views.push_back(t.textView(t.field(field)));
        }
        // Each number's text stays while the others are read.
        for (const std::string_view view : views) EXPECT_EQ(view, e.text);
        t.next();
    }
    EXPECT_TRUE(t.eof());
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
