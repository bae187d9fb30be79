// Locate: the first record in stored order whose fields equal the values exactly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "tables/dbf.h"

using namespace qv::tables;
using qv::test::TempDir;

namespace {

// Gives each test its own ASIGT of six records, numbered 1 to 6 in N by stored order, so that the
// value of N tells which record a locate stopped at.
class DbfLocate : public ::testing::Test {
protected:
    void SetUp() override {
        createTable(dir.str(), "ASIGT", {{"CASIG", Kind::Text, 10}, {"CGRUP", Kind::Text, 10}, {"N", Kind::Integer}});
        table.open(dir.str(), "ASIGT", Table::Mode::Exclusive);
        struct Row {
            const char* asig;
            const char* grup;
        };
        int n = 0;
        // Records 1 and 4 hold the same codes, record 2 differs from them only in letter case, and
        // record 6 has an empty CASIG: the cases below depend on this order.
        for (Row r : {Row{"MAT", "1A"}, Row{"mat", "1A"}, Row{"MAT", "1B"}, Row{"MAT", "1A"}, Row{"LEN", "1A"},
                      Row{"", "2A"}}) {
            table.append();
            table.setText("CASIG", r.asig);
            table.setText("CGRUP", r.grup);
            table.setInteger("N", ++n);
            table.post();
        }
        table.first();
    }
    // Declared before the table so that it is destroyed after it: the table is gone before its
    // folder is removed.
    TempDir dir;
    Table table;
};

TEST_F(DbfLocate, FindsTheFirstExactMatch) {
    struct Case {
        const char* fields;
        std::vector<std::string> values;
        long long n;  // 0: not found
    };
    const Case cases[] = {
        {"CASIG", {"MAT"}, 1},
        {"CASIG", {"mat"}, 2},  // letter case counts
        {"CASIG", {"Mat"}, 0},
        {"CASIG;CGRUP", {"MAT", "1B"}, 3},
        {"CASIG;CGRUP", {"MAT", "1A"}, 1},  // record 4 is the same: the first wins
        {"CGRUP;CASIG", {"1A", "LEN"}, 5},
        {"CASIG ; CGRUP", {"mat", "1A"}, 2},
        {"CASIG;CGRUP", {"LEN", "1B"}, 0},
        {"CASIG", {"MA"}, 0},  // whole value, not a prefix
        {"CASIG", {"MATE"}, 0},
        {"CASIG", {""}, 6},
        {"casig", {"LEN"}, 5},  // field names are not case-sensitive
        {"N", {"4"}, 4},
        {"N", {"04"}, 4},  // numbers compare by value
        {"N", {"4.0"}, 4},
        {"N", {"4.5"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fields) + " = " + c.values.front());
        // Every case starts from record 3, which is itself a MAT. Finding N = 1 for "MAT"
        // therefore shows that the search begins at the top of the table, not at the current
        // record, and a failed search that moved would show too.
        table.first();
        table.next();
        table.next();  // now on N = 3
        const bool found = table.locate(c.fields, c.values);
        EXPECT_EQ(found, c.n != 0);
        EXPECT_EQ(table.integer("N"), found ? c.n : 3);  // not found: the current record stays
    }
}

TEST_F(DbfLocate, SeesRecordsPostedAfterTheIndexWasBuilt) {
    // This search fails, but it makes the table look through its records before the new ones
    // exist; the locates further down must still see those.
    ASSERT_FALSE(table.locate("CASIG;CGRUP", {"FIS", "1A"}));
    table.append();
    table.setText("CASIG", "FIS");
    table.setText("CGRUP", "1A");
    table.setInteger("N", 7);
    table.post();
    table.append();
    table.setText("CASIG", "MAT");  // a later duplicate does not replace the first
    table.setText("CGRUP", "1A");
    table.setInteger("N", 8);
    table.post();
    // Moves off the appended records, so that reaching N = 7 takes a real search.
    table.first();
    ASSERT_TRUE(table.locate("CASIG;CGRUP", {"FIS", "1A"}));
    EXPECT_EQ(table.integer("N"), 7);
    ASSERT_TRUE(table.locate("CASIG;CGRUP", {"MAT", "1A"}));
    EXPECT_EQ(table.integer("N"), 1);
}

TEST_F(DbfLocate, FindsTheSameAfterReopening) {
    // Closing first means that the records are then found from what the file holds, not from what
    // this object had in memory.
    table.close();
    table.open(dir.str(), "ASIGT");
    ASSERT_TRUE(table.locate("CASIG;CGRUP", {"MAT", "1B"}));
    EXPECT_EQ(table.integer("N"), 3);
}

TEST_F(DbfLocate, BadRequestsAreErrors) {
    try {
        table.locate("CASIG;CURSO", {"MAT", "1"});
        // FAIL returns from the test at once, so only a thrown error reaches the checks of the
        // message, which must name both the unknown field and the table.
        FAIL() << "accepted";
    } catch (const qv::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("CURSO"), std::string::npos) << m;
        EXPECT_NE(m.find("ASIGT"), std::string::npos) << m;
    }
    // Two fields with one value is an error, not a search that finds nothing.
    EXPECT_THROW(table.locate("CASIG;CGRUP", {"MAT"}), qv::Error);
}

}  // namespace
