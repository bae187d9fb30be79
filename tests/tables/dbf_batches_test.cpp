// Posted records reach the file in batches and records on disk are read when first needed:
// whatever the order of writing and reading, a table object sees every record it holds, and
// the file holds every posted record once the table is closed.
#include <gtest/gtest.h>

#include <string>

#include "support/temp_dir.h"
#include "tables/dbf.h"

using namespace qv::tables;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

unsigned long countInHeader(const std::string& bytes) {
    unsigned long n = 0;
    for (int i = 3; i >= 0; --i) n = (n << 8) | static_cast<unsigned char>(bytes.at(4 + static_cast<std::size_t>(i)));
    return n;
}

std::string code(int i) { return "K" + std::to_string(i); }

void post(Table& t, int from, int to) {
    for (int i = from; i < to; ++i) {
        t.append();
        t.setText("CASIG", code(i));
        t.setInteger("NUM", i);
        t.post();
    }
}

// More than one batch: records well past the first write are still read back.
constexpr int kMany = 30000;

TEST(DbfBatches, ReadingBackWhatTheSameTableWrote) {
    TempDir dir;
    createTable(dir.str(), "ASIGT", {{"CASIG", Kind::Text, 10}, {"NUM", Kind::Integer}});
    Table t;
    t.open(dir.str(), "ASIGT");
    post(t, 0, kMany);
    // Some records are in the file by now, the last ones are not yet: both are found.
    for (int i : {0, 1, kMany / 2, kMany - 2, kMany - 1}) {
        ASSERT_TRUE(t.locate("CASIG", {code(i)})) << i;
        EXPECT_EQ(t.integer("NUM"), i);
    }
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n) ASSERT_EQ(t.text("CASIG"), code(n));
    EXPECT_EQ(n, kMany);
    // Posting after reading: the new records are seen, and the first match stays the first.
    post(t, kMany, kMany + 10);
    post(t, 5, 6);
    ASSERT_TRUE(t.locate("CASIG", {code(kMany + 9)}));
    EXPECT_EQ(t.integer("NUM"), kMany + 9);
    ASSERT_TRUE(t.locate("CASIG", {code(5)}));
    EXPECT_EQ(t.integer(t.field("NUM")), 5);
    t.close();

    const std::string b = readFile(dir.file("ASIGT.DBF"));
    EXPECT_EQ(countInHeader(b), static_cast<unsigned long>(kMany + 11));
    EXPECT_EQ(b.size(), 32u + 2 * 32u + 1u + (kMany + 11) * 22u + 1u);
    EXPECT_EQ(b.back(), '\x1A');
}

TEST(DbfBatches, AppendingToATableThatWasNotRead) {
    TempDir dir;
    createTable(dir.str(), "ASIGT", {{"CASIG", Kind::Text, 10}, {"NUM", Kind::Integer}});
    {
        Table t;
        t.open(dir.str(), "ASIGT");
        post(t, 0, kMany);
    }
    {
        Table t;
        t.open(dir.str(), "ASIGT");
        post(t, kMany, 2 * kMany);
    }
    Table t;
    t.open(dir.str(), "ASIGT");
    EXPECT_EQ(t.recordCount(), static_cast<std::size_t>(2 * kMany));
    const Table::Field casig = t.field("casig");
    int n = 0;
    for (t.first(); !t.eof(); t.next(), ++n) {
        ASSERT_EQ(t.text(casig), code(n));
        ASSERT_EQ(t.text("CASIG"), t.text(casig));
    }
    EXPECT_EQ(n, 2 * kMany);
    EXPECT_THROW(t.field("NOHAY"), qv::Error);
}

// A SOLUC of kMany records, closed: far more than one part of it is read at a time.
void writeSoluc(const TempDir& dir) {
    createTable(dir.str(), "SOLUC", {{"CASIG", Kind::Text, 10}, {"NUM", Kind::Integer}});
    Table t;
    t.open(dir.str(), "SOLUC");
    post(t, 0, kMany);
}

// A table read in order is read a part at a time: going back, locating in the middle of a
// read, or a damaged record far down the file all behave as if it had been read whole.
TEST(DbfBatches, ReadingInPartsAsNavigationReachesThem) {
    TempDir dir;
    writeSoluc(dir);
    Table t;
    t.open(dir.str(), "SOLUC");
    int n = 0;
    for (t.first(); !t.eof() && n < kMany / 2; t.next(), ++n) ASSERT_EQ(t.integer("NUM"), n);
    // Back to the start and forth again, then to the last record and back.
    ASSERT_TRUE(t.go(2));
    EXPECT_EQ(t.text("CASIG"), code(1));
    t.next();
    EXPECT_EQ(t.text("CASIG"), code(2));
    ASSERT_TRUE(t.go(kMany));
    EXPECT_EQ(t.integer("NUM"), kMany - 1);
    ASSERT_TRUE(t.go(kMany / 2 + 1));
    EXPECT_EQ(t.integer("NUM"), kMany / 2);
    // A locate in the middle of the reading, then the reading goes on from its record.
    ASSERT_TRUE(t.locate("CASIG", {code(kMany - 3)}));
    t.next();
    EXPECT_EQ(t.text("CASIG"), code(kMany - 2));
    ASSERT_TRUE(t.go(kMany / 2 + 1));
    for (n = kMany / 2; !t.eof(); t.next(), ++n) ASSERT_EQ(t.integer("NUM"), n);
    EXPECT_EQ(n, kMany);
}

TEST(DbfBatches, ADamagedRecordFarDownIsAnErrorWhenReached) {
    TempDir dir;
    writeSoluc(dir);
    const int bad = kMany - 100;  // its number in the file is bad + 1
    std::string bytes = readFile(dir.file("SOLUC.DBF"));
    bytes.at(32u + 2 * 32u + 1u + static_cast<std::size_t>(bad) * 22u) = 'X';
    dir.write("SOLUC.DBF", bytes);

    Table t;
    t.open(dir.str(), "SOLUC");
    int n = 0;
    try {
        for (t.first(); !t.eof(); t.next(), ++n) ASSERT_EQ(t.integer("NUM"), n);
        ADD_FAILURE() << "the damaged table was read through";
    } catch (const qv::Error& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("«SOLUC»"), std::string::npos) << m;
        EXPECT_NE(m.find("registro " + std::to_string(bad + 1) + " "), std::string::npos) << m;
    }
    // Every record before it was read, none after it; and reading it again fails again.
    EXPECT_LE(n, bad);
    EXPECT_GT(n, 0);
    EXPECT_THROW(t.go(static_cast<std::size_t>(bad) + 1), qv::Error);
    // A locate needs the whole table: it too refuses it.
    Table whole;
    whole.open(dir.str(), "SOLUC");
    EXPECT_THROW(whole.locate("CASIG", {code(1)}), qv::Error);
}

}  // namespace
