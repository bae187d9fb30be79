// The records that names lead to: the same record a search of the stored values finds, where
// no character is lost to Windows-1252, and each name its own where characters are.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "tables/record_names.h"

using namespace qv::tables;
using qv::test::TempDir;

namespace {

constexpr int kWidth = 10;

class RecordNames : public ::testing::Test {
protected:
    // A table NOM with one text column of kWidth characters holding the names (UTF-8), and
    // the same names noted as its builder notes them.
    void write(const std::vector<std::string>& names) {
        createTable(dir.str(), "NOM", {{"NOMBRE", Kind::Text, kWidth}});
        table.open(dir.str(), "NOM", Table::Mode::Exclusive);
        for (const std::string& name : names) {
            table.append();
            table.setText("NOMBRE", qv::utf8ToCp1252(name));
            table.post();
            records.add(qv::utf8ToChars(name), kWidth, table.recordNumber());
        }
    }

    // The record a search of the stored values finds for the text, by number; nullopt when none.
    std::optional<std::size_t> located(const std::string& utf8) {
        if (!table.locate("NOMBRE", {qv::utf8ToCp1252(utf8)})) return std::nullopt;
        return table.recordNumber();
    }

    TempDir dir;
    Table table;
    RecordsByName records;
};

// Names within the code page: the record is the one the search of the table finds, in every
// case the search has (letter case, trailing blanks, a cut value, the first of two, none).
TEST_F(RecordNames, WithinTheCodePageTheSameRecordAsASearchOfTheTable) {
    write({"MAT", "mat", "Lengua  ", "ABCDEFGHIJKL", "MAT", "", "Matem\xC3\xA1tica", "a b",
           "\xC3\x81rea t\xC3\xA9\x63nica", "Dibujo \xC3\xA9 "});
    const char* const searched[] = {"MAT",          "mat",        "Mat",          "Lengua",  "Lengua ",
                                    "ABCDEFGHIJ",   "ABCDEFGHIJKL", "ABCDEFGHIJK", "",        "Matem\xC3\xA1tica",
                                    "MATEM\xC3\x81TICA", "a b",    "a",            "x",
                                    // ten characters in more bytes: cut and trimmed by characters (\x63 is "c",
                                    // which a hex escape would otherwise take as one of its digits)
                                    "\xC3\x81rea t\xC3\xA9\x63nica", "\xC3\x81rea t\xC3\xA9\x63ni",
                                    "\xC3\x81rea t\xC3\xA9\x63n", "Dibujo \xC3\xA9", "Dibujo \xC3\xA9  "};
    for (const char* text : searched) {
        const std::optional<std::size_t> found = records.find(text);
        EXPECT_EQ(found, located(text)) << "'" << text << "'";
    }
    EXPECT_EQ(records.find("MAT"), 1u);  // the first of the two
    EXPECT_EQ(records.find(""), 6u);     // an empty value is a value
}

// Names that Windows-1252 writes alike lead each to its own record, where the search of the
// table gives the first of them for all.
TEST_F(RecordNames, NamesLostToTheCodePageLeadToTheirOwnRecords) {
    const std::vector<std::string> names = {
        "\xE7\x8E\x8B",         "\xE6\x9D\x8E",          // 王 李
        "\xC5\x81ucja",         "\xC5\x9Aucja",          // Łucja Śucja
        "Ana\xF0\x9F\x98\x80",  "Ana\xF0\x9F\x98\x8E",   // Ana😀 Ana😎
        "?",                                             // a question mark of its own
    };
    write(names);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(records.find(names[i]), i + 1) << names[i];
    EXPECT_EQ(located("\xE6\x9D\x8E"), 1u);  // what a search of the table would have given 李
    EXPECT_EQ(records.find("\xE5\xBC\xA0"), std::nullopt);  // 张: no record

    // go makes the record current; a name of no record leaves the current one.
    ASSERT_TRUE(records.go(table, "\xE6\x9D\x8E"));
    EXPECT_EQ(table.recordNumber(), 2u);
    EXPECT_FALSE(records.go(table, "nadie"));
    EXPECT_EQ(table.recordNumber(), 2u);
    ASSERT_TRUE(records.go(table, "?"));
    EXPECT_EQ(table.recordNumber(), 7u);
    EXPECT_EQ(table.text("NOMBRE"), "?");
}

// go by number: records that exist, none past the end or before the first, none deleted.
TEST_F(RecordNames, GoToARecordByItsNumber) {
    write({"UNO", "DOS", "TRES"});
    table.close();
    {
        // The deletion flag of record 2, as a dBase tool leaves it.
        std::fstream file(dir.file("NOM.DBF"), std::ios::in | std::ios::out | std::ios::binary);
        unsigned char header[12];
        file.read(reinterpret_cast<char*>(header), sizeof header);
        const std::size_t headerLength = header[8] | (header[9] << 8);
        const std::size_t recordLength = header[10] | (header[11] << 8);
        file.seekp(static_cast<std::streamoff>(headerLength + recordLength));
        file.put('*');
    }
    table.open(dir.str(), "NOM");
    table.first();
    EXPECT_TRUE(table.go(3));
    EXPECT_EQ(table.text("NOMBRE"), "TRES");
    for (std::size_t none : {0u, 2u, 4u}) {
        EXPECT_FALSE(table.go(none)) << none;
        EXPECT_EQ(table.recordNumber(), 3u) << none;
    }
    EXPECT_TRUE(table.go(1));
    EXPECT_EQ(table.text("NOMBRE"), "UNO");
}

}  // namespace
