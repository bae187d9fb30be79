// Writing tables: the bytes on disk, the round trip and the rules for values.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform.h"
#include "support/fault_platform.h"
#include "support/locales.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

using namespace qv::tables;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

unsigned byteAt(const std::string& b, std::size_t i) { return static_cast<unsigned char>(b.at(i)); }
unsigned le16(const std::string& b, std::size_t i) { return byteAt(b, i) | byteAt(b, i + 1) << 8; }
unsigned long le32(const std::string& b, std::size_t i) {
    return le16(b, i) | static_cast<unsigned long>(le16(b, i + 2)) << 16;
}

struct Date {
    unsigned yy, mm, dd;
    bool operator==(const Date&) const = default;
};
Date today() {
    const std::tm tm = qv::base::platform().localTime(std::time(nullptr));
    return {static_cast<unsigned>(tm.tm_year), static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)};
}

std::vector<std::string> entries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(DbfWrite, DBaseIvBytesMatchTheLayout) {
    TempDir dir;
    const Layout layout{{"COD", Kind::Text, 10}, {"MAXALUM", Kind::Integer}, {"HORAS", Kind::Real},
                        {"ESTAREA", Kind::Boolean}};
    const Date before = today();
    createTable(dir.str(), "ASIGNOMT", layout);
    {
        Table t;
        t.open(dir.str(), "ASIGNOMT");
        t.append();
        t.setText("COD", "MAT");
        t.setInteger("MAXALUM", 30);
        t.setReal("HORAS", 2.5);
        t.setBoolean("ESTAREA", true);
        t.post();
        t.append();  // nothing but the code: the rest stays blank
        t.setText("COD", "LEN");
        t.post();
        t.close();
    }
    const Date after = today();
    const std::string b = readFile(dir.file("ASIGNOMT.DBF"));

    // 32 + 4 * 32 + 1 = 161 bytes of header; 1 + 10 + 11 + 20 + 1 = 43 bytes a record.
    ASSERT_EQ(b.size(), 161u + 2 * 43u + 1u);
    EXPECT_EQ(byteAt(b, 0), 0x03u);
    const Date stamp{byteAt(b, 1), byteAt(b, 2), byteAt(b, 3)};
    EXPECT_TRUE(stamp == before || stamp == after);
    EXPECT_EQ(le32(b, 4), 2u);
    EXPECT_EQ(le16(b, 8), 161u);
    EXPECT_EQ(le16(b, 10), 43u);
    EXPECT_EQ(byteAt(b, 29), 0x58u);

    struct Descriptor {
        const char* name;
        char type;
        unsigned length, decimals;
    };
    const Descriptor expected[] = {{"COD", 'C', 10, 0}, {"MAXALUM", 'N', 11, 0}, {"HORAS", 'N', 20, 4},
                                   {"ESTAREA", 'L', 1, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const std::size_t at = 32 + 32 * i;
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(b.substr(at, 11), std::string(expected[i].name) + std::string(11 - strlen(expected[i].name), '\0'));
        EXPECT_EQ(b[at + 11], expected[i].type);
        EXPECT_EQ(byteAt(b, at + 16), expected[i].length);
        EXPECT_EQ(byteAt(b, at + 17), expected[i].decimals);
    }
    EXPECT_EQ(byteAt(b, 160), 0x0Du);
    EXPECT_EQ(b.substr(161, 43), std::string(" MAT       ") + "         30" + "              2.5000" + "T");
    EXPECT_EQ(b.substr(204, 43), " LEN" + std::string(39, ' '));
    EXPECT_EQ(byteAt(b, 247), 0x1Au);
}

TEST(DbfWrite, LongFieldNameMakesLevel7) {
    TempDir dir;
    createTable(dir.str(), "AULAT", {{"ABREV", Kind::Text, 10}, {"GA_GENERICA", Kind::Text, 1}});
    {
        Table t;
        t.open(dir.str(), "AULAT");
        t.append();
        t.setText("ABREV", "A12");
        t.setText("GA_GENERICA", "S");
        t.post();
    }
    const std::string b = readFile(dir.file("AULAT.DBF"));
    // 68 + 2 * 48 + 1 = 165 bytes of header; 1 + 10 + 1 = 12 bytes a record.
    ASSERT_EQ(b.size(), 165u + 12u + 1u);
    EXPECT_EQ(byteAt(b, 0), 0x04u);
    EXPECT_EQ(le32(b, 4), 1u);
    EXPECT_EQ(le16(b, 8), 165u);
    EXPECT_EQ(le16(b, 10), 12u);
    EXPECT_EQ(byteAt(b, 29), 0x58u);
    EXPECT_EQ(b.substr(32, 32), "DBWINWE0" + std::string(24, '\0'));
    EXPECT_EQ(b.substr(68, 32), "ABREV" + std::string(27, '\0'));
    EXPECT_EQ(b[100], 'C');
    EXPECT_EQ(byteAt(b, 101), 10u);
    EXPECT_EQ(byteAt(b, 102), 0u);
    EXPECT_EQ(b.substr(116, 32), "GA_GENERICA" + std::string(21, '\0'));
    EXPECT_EQ(b[148], 'C');
    EXPECT_EQ(byteAt(b, 149), 1u);
    EXPECT_EQ(byteAt(b, 164), 0x0Du);
    EXPECT_EQ(b.substr(165, 12), " A12       S");
    EXPECT_EQ(byteAt(b, 177), 0x1Au);
}

TEST(DbfWrite, NewFileNameIsUpperCase) {
    TempDir dir;
    createTable(dir.str(), "Soluc", {{"A", Kind::Text, 1}});
    EXPECT_EQ(entries(dir), std::vector<std::string>{"SOLUC.DBF"});
}

// The same records read back, written at dBase IV and at level 7.
class DbfRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(DbfRoundTrip, EveryKindReadsBack) {
    TempDir dir;
    const bool level7 = GetParam();
    Layout layout{{"CODIGO", Kind::Text, 12}, {"ALUMNOS", Kind::Integer}, {"HORAS", Kind::Real},
                  {"TAREA", Kind::Boolean}};
    if (level7) layout.push_back({"GA_HORADESDE", Kind::Text, 8});
    createTable(dir.str(), "DIASHORAST", layout);

    struct Row {
        std::string code;  // Windows-1252
        long long count;
        double hours;
        bool task;
    };
    const Row rows[] = {
        {"Matem\xE1ticas", 2147483647, 1.25, true},
        {"  sangr\xED" "a", -2147483648LL, -0.3333, false},
        {"X", 0, 12345678.5, true},
    };
    {
        Table t;
        t.open(dir.str(), "DIASHORAST", Table::Mode::Exclusive);
        for (const Row& r : rows) {
            t.append();
            t.setText("CODIGO", r.code);
            t.setInteger("ALUMNOS", r.count);
            t.setReal("HORAS", r.hours);
            t.setBoolean("TAREA", r.task);
            if (level7) t.setText("GA_HORADESDE", "08:30:00");
            t.post();
        }
        t.append();  // a record with nothing set
        t.post();
    }
    Table t;
    t.open(dir.str(), "diashorast");
    EXPECT_EQ(t.recordCount(), 4u);
    ASSERT_EQ(t.columns().size(), layout.size());
    EXPECT_EQ(t.hasField("GA_HORADESDE"), level7);
    for (const Row& r : rows) {
        ASSERT_FALSE(t.eof());
        EXPECT_EQ(t.text("CODIGO"), r.code);
        EXPECT_EQ(t.integer("ALUMNOS"), r.count);
        EXPECT_DOUBLE_EQ(t.real("HORAS"), r.hours);
        EXPECT_EQ(t.boolean("TAREA"), r.task);
        if (level7) {
            EXPECT_EQ(t.text("GA_HORADESDE"), "08:30:00");
        }
        t.next();
    }
    ASSERT_FALSE(t.eof());
    for (const char* f : {"CODIGO", "ALUMNOS", "HORAS", "TAREA"}) {
        EXPECT_TRUE(t.isBlank(f)) << f;
        EXPECT_EQ(t.text(f), "") << f;
    }
    EXPECT_EQ(t.integer("ALUMNOS"), 0);
    EXPECT_EQ(t.real("HORAS"), 0.0);
    EXPECT_FALSE(t.boolean("TAREA"));
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_THROW(t.text("CODIGO"), qv::Error);
}

INSTANTIATE_TEST_SUITE_P(Levels, DbfRoundTrip, ::testing::Values(false, true),
                         [](const auto& tested) { return tested.param ? "Level7" : "DBaseIV"; });

// A table with one field of each kind, open with a blank record appended.
class DbfValues : public ::testing::Test {
protected:
    void SetUp() override {
        createTable(dir.str(), "AULAT", {{"NOMBRE", Kind::Text, 80}, {"MAXALUM", Kind::Integer},
                                          {"HORAS", Kind::Real}, {"ESTAREA", Kind::Boolean}});
        table.open(dir.str(), "AULAT");
        table.append();
    }
    // Posts the record and reads it back from the file.
    void reread() {
        table.post();
        table.close();
        table.open(dir.str(), "AULAT");
    }
    TempDir dir;
    Table table;
};

TEST_F(DbfValues, TextLongerThanItsFieldIsCut) {
    const std::string name(95, 'n');
    table.setText("NOMBRE", name);
    reread();
    EXPECT_EQ(table.text("NOMBRE"), name.substr(0, 80));
}

// Whoever watches is told of each text cut, whole, and of nothing else: a text that fits to the
// last character, a number or a truth value set from text.
TEST_F(DbfValues, EachTextCutIsToldWhole) {
    std::vector<std::pair<std::string, std::string>> cuts;
    table.onTextCut([&cuts](std::string_view field, std::string_view text) {
        cuts.emplace_back(std::string(field), std::string(text));
    });
    table.setText("NOMBRE", std::string(80, 'a'));
    table.setText("MAXALUM", "12");
    table.setText("HORAS", "2.5");
    table.setText("ESTAREA", "T");
    EXPECT_TRUE(cuts.empty());
    table.setText("nombre", std::string(81, 'b'));
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0], (std::pair<std::string, std::string>{"nombre", std::string(81, 'b')}));
    reread();
    EXPECT_EQ(table.text("NOMBRE"), std::string(80, 'b'));
}

TEST_F(DbfValues, IntegerFieldFromText) {
    struct Case {
        const char* text;
        bool blank;
        long long value;
    };
    const Case accepted[] = {{"", true, 0}, {"42", false, 42}, {"-7", false, -7}, {"+3", false, 3},
                             {"007", false, 7}, {" 12 ", false, 12}, {"2147483647", false, 2147483647LL},
                             {"-2147483648", false, -2147483648LL}};
    for (const Case& c : accepted) {
        SCOPED_TRACE(c.text);
        table.setInteger("MAXALUM", 5);  // something to overwrite
        table.setText("MAXALUM", c.text);
        EXPECT_EQ(table.isBlank("MAXALUM"), c.blank);
        EXPECT_EQ(table.integer("MAXALUM"), c.value);
    }
    reread();
    EXPECT_EQ(table.integer("MAXALUM"), -2147483648LL);
}

TEST_F(DbfValues, IntegerFieldRefusesOtherTexts) {
    struct Case {
        std::string text;     // Windows-1252
        std::string message;  // UTF-8
    };
    const Case refused[] = {
        {"12a", "'12a' no es un valor entero válido para el campo 'MAXALUM'"},
        {"1.5", "'1.5' no es un valor entero válido para el campo 'MAXALUM'"},
        {" ", "' ' no es un valor entero válido para el campo 'MAXALUM'"},
        {"-", "'-' no es un valor entero válido para el campo 'MAXALUM'"},
        {"a\xF1o", "'año' no es un valor entero válido para el campo 'MAXALUM'"},
        // Whole numbers are 32-bit, whatever room N(11,0) would have.
        {"2147483648", "'2147483648' no es un valor entero válido para el campo 'MAXALUM'"},
        {"-2147483649", "'-2147483649' no es un valor entero válido para el campo 'MAXALUM'"},
        {"99999999999", "'99999999999' no es un valor entero válido para el campo 'MAXALUM'"},
        {"-99999999999", "'-99999999999' no es un valor entero válido para el campo 'MAXALUM'"},
        {"100000000000", "'100000000000' no es un valor entero válido para el campo 'MAXALUM'"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.text);
        table.setInteger("MAXALUM", 5);
        try {
            table.setText("MAXALUM", c.text);
            ADD_FAILURE() << "accepted";
        } catch (const qv::Error& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        EXPECT_EQ(table.integer("MAXALUM"), 5);  // the field keeps its value
    }
}

TEST_F(DbfValues, IntegerOutOfColumnRangeIsRefused) {
    for (long long v : {99999999999LL, -9999999999LL}) {
        table.setInteger("MAXALUM", v);
        EXPECT_EQ(table.integer("MAXALUM"), v);
    }
    for (long long v : {100000000000LL, -10000000000LL}) EXPECT_THROW(table.setInteger("MAXALUM", v), qv::Error) << v;
}

TEST_F(DbfValues, RealFieldFromText) {
    table.setText("HORAS", "2.5");
    EXPECT_DOUBLE_EQ(table.real("HORAS"), 2.5);
    table.setText("HORAS", "1e3");
    EXPECT_DOUBLE_EQ(table.real("HORAS"), 1000.0);
    table.setText("HORAS", "");
    EXPECT_TRUE(table.isBlank("HORAS"));
    for (const char* bad : {"2,5", "dos", "nan", "inf"}) EXPECT_THROW(table.setText("HORAS", bad), qv::Error) << bad;
    EXPECT_THROW(table.setReal("HORAS", 1e17), qv::Error);  // does not fit N(20,4)
}

// Whatever the process's locale (a window program runs with the user's, whose decimal
// separator may be a comma), numbers are stored with a full stop, and a real that does not fit
// is named so in the message.
TEST_F(DbfValues, RealsAreStoredWithAFullStopInAnyLocale) {
    const qv::test::ScopedNumericLocale comma(qv::test::kCommaLocale);
    if (!comma.active()) GTEST_SKIP() << qv::test::kCommaLocale << " is not installed";
    table.setReal("NOMBRE", 2.5);
    table.setReal("HORAS", 0.25);
    reread();
    EXPECT_EQ(table.text("NOMBRE"), "2.5");
    EXPECT_EQ(table.text("HORAS"), "0.2500");
    table.append();
    try {
        table.setReal("HORAS", 1.5e17);
        ADD_FAILURE() << "stored";
    } catch (const qv::Error& e) {
        EXPECT_NE(std::string(e.what()).find("1.5e+17"), std::string::npos) << e.what();
    }
}

// A real is stored rounded to its four decimals, whether its scaled value is whole (hours,
// halves) or not, with no sign on a value that rounds to zero.
TEST_F(DbfValues, RealsAreStoredRoundedToFourDecimals) {
    struct Case {
        double value;
        const char* stored;
    };
    const Case cases[] = {
        {0.0, "0.0000"},          {-0.0, "0.0000"},         {3.0, "3.0000"},
        {2.5, "2.5000"},          {-2.25, "-2.2500"},       {0.0005, "0.0005"},
        {-0.0007, "-0.0007"},     {1.0 / 3, "0.3333"},      {2.0 / 3, "0.6667"},
        {0.00005, "0.0001"},      {-0.00004, "0.0000"},     {12345.6789, "12345.6789"},
        {0.1, "0.1000"},          {100000000000.0, "100000000000.0000"},
        {123456789012.5, "123456789012.5000"},              {99999999999.99, "99999999999.9900"},
    };
    for (const Case& c : cases) {
        table.setReal("HORAS", c.value);
        EXPECT_EQ(table.text("HORAS"), c.stored) << c.value;
    }
}

TEST_F(DbfValues, IntegerReadingRoundsAFraction) {
    struct Case {
        double stored;
        long long read;
    };
    for (const Case& c : {Case{2.4, 2}, Case{2.5, 3}, Case{-2.5, -3}, Case{0.0001, 0}}) {
        table.setReal("HORAS", c.stored);
        EXPECT_EQ(table.integer("HORAS"), c.read) << c.stored;
    }
}

TEST_F(DbfValues, UnknownFieldNamesFieldAndTable) {
    try {
        table.setText("NOMBRES", "x");
        FAIL() << "accepted";
    } catch (const qv::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("NOMBRES"), std::string::npos) << m;
        EXPECT_NE(m.find("AULAT"), std::string::npos) << m;
    }
}

// A field found once is set as its name sets it, and refused with the same words.
TEST_F(DbfValues, AFieldFoundOnceIsSetAsByItsName) {
    struct Case {
        const char* field;
        std::function<void(Table&, std::string_view)> byName;
        std::function<void(Table&, Table::Field)> byField;
    };
    const Case cases[] = {
        {"NOMBRE", [](Table& t, std::string_view f) { t.setText(f, std::string(95, 'n')); },
         [](Table& t, Table::Field f) { t.setText(f, std::string(95, 'n')); }},
        {"MAXALUM", [](Table& t, std::string_view f) { t.setText(f, " -12 "); },
         [](Table& t, Table::Field f) { t.setText(f, " -12 "); }},
        {"MAXALUM", [](Table& t, std::string_view f) { t.setInteger(f, 77); },
         [](Table& t, Table::Field f) { t.setInteger(f, 77); }},
        {"HORAS", [](Table& t, std::string_view f) { t.setReal(f, 2.5); },
         [](Table& t, Table::Field f) { t.setReal(f, 2.5); }},
        {"ESTAREA", [](Table& t, std::string_view f) { t.setBoolean(f, true); },
         [](Table& t, Table::Field f) { t.setBoolean(f, true); }},
        {"ESTAREA", [](Table& t, std::string_view f) { t.setText(f, "n"); },
         [](Table& t, Table::Field f) { t.setText(f, "n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        c.byName(table, c.field);
        table.post();
        table.append();
        c.byField(table, table.field(c.field));
        table.post();
        table.append();
    }
    reread();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        const std::string byName = table.text(c.field);
        table.next();
        EXPECT_EQ(table.text(c.field), byName);
        EXPECT_FALSE(byName.empty());
        table.next();
    }

    const Table::Field maxalum = table.field("MAXALUM");
    try {
        table.setText(maxalum, "12");
        ADD_FAILURE() << "accepted without a record appended";
    } catch (const qv::Error& e) {
        EXPECT_NE(std::string(e.what()).find("no hay ning\xC3\xBAn registro a\xC3\xB1""adido"), std::string::npos) << e.what();
    }
    table.append();
    try {
        table.setText(maxalum, "12a");
        ADD_FAILURE() << "accepted";
    } catch (const qv::Error& e) {
        EXPECT_STREQ(e.what(), "'12a' no es un valor entero v\xC3\xA1lido para el campo 'MAXALUM'");
    }
    EXPECT_THROW(table.setReal(Table::Field{4}, 1.0), qv::Error);  // the table has four fields
}

TEST_F(DbfValues, OnlyPostedRecordsAreWritten) {
    table.setText("NOMBRE", "posted");
    table.post();
    table.append();
    table.setText("NOMBRE", "abandoned");
    table.close();
    table.open(dir.str(), "AULAT");
    EXPECT_EQ(table.recordCount(), 1u);
    EXPECT_EQ(table.text("NOMBRE"), "posted");
    EXPECT_THROW(table.setText("NOMBRE", "no record appended"), qv::Error);
}

TEST(DbfCreate, ReplacesAnExistingTableWhateverTheCase) {
    struct Case {
        const char* label;
        std::vector<std::string> before;  // files present beforehand
    };
    const Case cases[] = {
        {"nothing", {}},
        {"dbf without mdx", {"PROFT.DBF"}},
        {"lower-case dbf and mdx", {"proft.dbf", "proft.mdx"}},
        {"mixed case", {"Proft.Dbf", "PROFT.mdx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        for (const std::string& f : c.before) dir.write(f, "old content that is not a table");
        dir.write("OTHER.DBF", "kept");
        createTable(dir.str(), "PROFT", {{"ABREV", Kind::Text, 10}});
        EXPECT_EQ(entries(dir), (std::vector<std::string>{"OTHER.DBF", "PROFT.DBF"}));
        Table t;
        t.open(dir.str(), "PROFT");
        EXPECT_EQ(t.recordCount(), 0u);
        EXPECT_TRUE(t.eof());
    }
}

TEST(DbfCreate, RefusesImpossibleLayouts) {
    TempDir dir;
    const Layout bad[] = {
        {},
        {{"A", Kind::Text, 0}},
        {{"A", Kind::Text, 255}},
        {{"A", Kind::Text, 1}, {"A", Kind::Integer}},
        {{std::string(32, 'X'), Kind::Integer}},
    };
    for (const Layout& layout : bad) EXPECT_THROW(createTable(dir.str(), "MALA", layout), qv::Error);
}

// The header stays right while a large table grows record by record, and the records are
// found again by key.
TEST(DbfScale, HundredsOfThousandsOfRecords) {
    TempDir dir;
    constexpr int n = 180000;
    createTable(dir.str(), "ASIGT", {{"CASIG", Kind::Text, 10}, {"NUM", Kind::Integer}});
    {
        Table t;
        t.open(dir.str(), "ASIGT");
        for (int i = 0; i < n; ++i) {
            t.append();
            t.setText("CASIG", "K" + std::to_string(i));
            t.setInteger("NUM", i);
            t.post();
        }
    }
    const std::string b = readFile(dir.file("ASIGT.DBF"));
    ASSERT_EQ(b.size(), 32u + 2 * 32u + 1u + n * 22u + 1u);
    EXPECT_EQ(le32(b, 4), static_cast<unsigned long>(n));
    Table t;
    t.open(dir.str(), "ASIGT");
    for (int i = n - 1; i >= 0; --i) {
        ASSERT_TRUE(t.locate("CASIG", {"K" + std::to_string(i)})) << i;
        ASSERT_EQ(t.integer("NUM"), i);
    }
}

// A table as full as dBase admits, its records a sparse file: one more is refused before it is
// written, since a table past 2 GB is refused by every program that opens it, this one too.
TEST(DbfScale, NoRecordTakesATablePastTwoGigabytes) {
    TempDir dir;
    createTable(dir.str(), "AULAT", {{"NOMBRE", Kind::Text, 254}});
    const std::string path = dir.file("AULAT.DBF");
    std::string bytes = readFile(path);
    const std::uint64_t header = le16(bytes, 8), record = le16(bytes, 10);
    ASSERT_EQ(record, 255u);
    const std::uint64_t full = (0x7FFFFFFFull - header - 1) / record;  // records, with the end mark after them
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((full >> (8 * i)) & 0xFF);
    bytes.resize(header);
    dir.write("AULAT.DBF", bytes);
    std::error_code grown;
    std::filesystem::resize_file(path, header + full * record + 1, grown);
    if (grown) GTEST_SKIP() << "this file system holds no sparse file of 2 GB";
    {
        std::FILE* f = std::fopen(path.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // The records' deletion flags where the engine looks at them when it opens the table,
        // and the end mark.
        for (const std::uint64_t at : {header, header + (full - 1) * record}) {
            std::fseek(f, static_cast<long>(at), SEEK_SET);
            std::fputc(' ', f);
        }
        std::fseek(f, static_cast<long>(header + full * record), SEEK_SET);
        std::fputc(0x1A, f);
        std::fclose(f);
    }
    const auto size = std::filesystem::file_size(path);

    Table t;
    t.open(dir.str(), "AULAT");
    EXPECT_EQ(t.recordCount(), full);
    t.append();
    t.setText("NOMBRE", "Aula 1");
    try {
        t.post();
        ADD_FAILURE() << "posted";
    } catch (const qv::Error& e) {
        EXPECT_NE(std::string(e.what()).find("«AULAT» no admite más registros: pasaría de los 2 GB"), std::string::npos)
            << e.what();
    }
    t.close();
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

// A failed write that the system reports only when the table is closed stops the run.
TEST(DbfWrite, AFailureReportedOnCloseIsAnError) {
    TempDir dir;
    createTable(dir.str(), "PROFT", {{"ABREV", Kind::Text, 10}});
    qv::test::FaultPlatform faults;
    qv::base::ScopedPlatform seam(faults);
    Table t;
    t.open(dir.str(), "PROFT");
    t.append();
    t.setText("ABREV", "ANA");
    t.post();
    faults.failOn("close");
    try {
        t.close();
        ADD_FAILURE() << "closed without error";
    } catch (const qv::Error& e) {
        EXPECT_EQ(std::string(e.what()), "No se puede grabar la tabla «PROFT»: No queda espacio en el dispositivo.");
    }
    EXPECT_FALSE(t.isOpen());
}
