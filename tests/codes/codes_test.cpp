#include <gtest/gtest.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "base/cp1252.h"
#include "codes/converter_variants.h"
#include "gestion_aula/code_variants.h"
#include "sigad/code_variants.h"
#include "tables/codes.h"

namespace qv::tables {
namespace {

std::vector<std::string> repeat(const std::string& text, int times) {
    return std::vector<std::string>(static_cast<std::size_t>(times), text);
}

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// ---- Comparison in the registries --------------------------------------------------------

struct FoldCase {
    const char* a;
    const char* b;
    bool sameIgnoringCase;
};

TEST(Registry, ComparesWindows1252LettersWithoutCase) {
    const FoldCase cases[] = {
        {"MAT", "mat", true},
        {"\xC1rbol", "\xE1RBOL", true},         // Árbol / áRBOL
        {"\xD1" "and\xFA", "\xF1" "AND\xDA", true},  // Ñandú / ñANDÚ
        {"\x8A", "\x9A", true},                 // Š š
        {"\x8C", "\x9C", true},                 // Œ œ
        {"\x8E", "\x9E", true},                 // Ž ž
        {"\x9F", "\xFF", true},                 // Ÿ ÿ
        {"\xC0\xDE", "\xE0\xFE", true},         // ends of the Latin-1 block
        {"\xD7", "\xF7", false},                // × and ÷ are not letters
        {"\xDF", "\xFF", false},                // ß has no capital here; it is not ÿ
        {"A1", "a2", false},
        {"MAT", "MAT ", false},
    };
    for (const auto& c : cases) {
        Registry blind;
        blind.add(c.a);
        EXPECT_EQ(blind.find(c.b), c.sameIgnoringCase) << c.a << " / " << c.b;
        EXPECT_EQ(foldCase(c.a) == foldCase(c.b), c.sameIgnoringCase) << c.a << " / " << c.b;

        Registry exact(Registry::Compare::Exact);
        exact.add(c.a);
        EXPECT_TRUE(exact.find(c.a));
        EXPECT_EQ(exact.find(c.b), std::string(c.a) == c.b) << c.a << " / " << c.b;
    }
}

// In the input's own characters a letter that Windows-1252 holds folds as there; a character
// it lacks is compared as it is, so that two names it would write alike stay two.
TEST(Registry, OwnCharactersFoldOnlyWhatTheCodePageHolds) {
    const struct {
        const char* a;  // UTF-8
        const char* b;
        bool sameIgnoringCase;
    } cases[] = {
        {"MAT", "mat", true},
        {"\xC3\x81rbol", "\xC3\xA1RBOL", true},          // Árbol / áRBOL
        {"\xC5\xA0", "\xC5\xA1", true},                  // Š š, in 0x80..0x9F
        {"\xE7\x8E\x8B", "\xE6\x9D\x8E", false},        // 王 / 李: both "?" in Windows-1252
        {"\xC5\x81ucja", "\xC5\x9Aucja", false},          // Łucja / Śucja
        {"Ana\xF0\x9F\x98\x80", "Ana\xF0\x9F\x98\x8E", false},  // Ana😀 / Ana😎
        {"?", "\xE7\x8E\x8B", false},                      // a question mark / 王
        {"\xE7\x8E\x8B" "a", "\xE7\x8E\x8B" "A", true},     // 王a / 王A
    };
    for (const auto& c : cases) {
        NameRegistry blind;
        blind.add(utf8ToChars(c.a));
        EXPECT_EQ(blind.find(utf8ToChars(c.b)), c.sameIgnoringCase) << c.a << " / " << c.b;
        EXPECT_EQ(foldCase(utf8ToChars(c.a)) == foldCase(utf8ToChars(c.b)), c.sameIgnoringCase)
            << c.a << " / " << c.b;
        NameRegistry exact(NameRegistry::Compare::Exact);
        exact.add(utf8ToChars(c.a));
        EXPECT_EQ(exact.find(utf8ToChars(c.b)), std::string(c.a) == c.b) << c.a << " / " << c.b;
    }
}

TEST(Registry, CaseBlindKeepsEveryTextInOrderExactKeepsOneCopy) {
    Registry blind;
    for (const char* t : {"mat", "MAT", "lengua", "mat"}) blind.add(t);
    EXPECT_EQ(blind.items(), (std::vector<std::string>{"mat", "MAT", "lengua", "mat"}));

    Registry exact(Registry::Compare::Exact);
    for (const char* t : {"MAT", "mat", "MAT", "LEN", "mat"}) exact.add(t);
    EXPECT_EQ(exact.items(), (std::vector<std::string>{"MAT", "mat", "LEN"}));
    EXPECT_FALSE(exact.find("Mat"));
}

// ---- Allocation, one table per builder variant ------------------------------------------

struct AllocationCase {
    const char* what;
    std::vector<std::string> candidates;
    std::vector<std::string> codes;
};

// The characters of a Windows-1252 text, as a name of the input that loses none of them.
std::u32string charsOf(const std::string& cp1252) { return utf8ToChars(cp1252ToUtf8(cp1252)); }

void expectCodes(const CodeVariant& variant, Registry::Compare compare, const AllocationCase& c) {
    Registry registry(compare);
    CodeAllocator allocator(registry, variant);
    std::vector<std::string> got;
    for (const auto& candidate : c.candidates) got.push_back(allocator.allocate(candidate));
    EXPECT_EQ(got, c.codes) << c.what;

    // In the input's own characters the same candidates, none of them lost to Windows-1252,
    // give the same codes: names are then matched with the codes as written.
    NameRegistry names(compare == Registry::Compare::Exact ? NameRegistry::Compare::Exact
                                                          : NameRegistry::Compare::IgnoreCase);
    NameCodeAllocator own(names, variant);
    std::vector<std::u32string> gotOwn, expectedOwn;
    for (const auto& candidate : c.candidates) gotOwn.push_back(own.allocate(charsOf(candidate)));
    for (const auto& code : c.codes) expectedOwn.push_back(charsOf(code));
    EXPECT_TRUE(gotOwn == expectedOwn) << c.what << " (in the input's own characters)";
}

std::vector<std::string> numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> out;
    for (int k = from; k <= to; ++k) out.push_back(stem + std::to_string(k));
    return out;
}

TEST(Allocation, Ferrondo) {
    const AllocationCase cases[] = {
        {"case ignored", {"MAT", "mat", "Mat"}, {"MAT", "mat1", "Mat2"}},
        {"ten characters lose the last", {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJ", "ABCDEFGHI1"}},
        {"eleventh ten-character candidate is cut",
         repeat("ABCDEFGHIJ", 11),
         concat(concat({"ABCDEFGHIJ"}, numbered("ABCDEFGHI", 1, 9)), {"ABCDEFGH10"})},
        {"twelfth ten-character candidate does not repeat the cut code",
         repeat("ABCDEFGHIJ", 12),
         concat(concat({"ABCDEFGHIJ"}, numbered("ABCDEFGHI", 1, 9)), {"ABCDEFGH10", "ABCDEFGH11"})},
        {"twelfth nine-character candidate does not repeat the cut code",
         repeat("ABCDEFGHI", 12),
         concat(concat({"ABCDEFGHI"}, numbered("ABCDEFGHI", 1, 9)), {"ABCDEFGH10", "ABCDEFGH11"})},
        {"teachers", {"PEREZ", "PEREZ", "perez"}, {"PEREZ", "PEREZ1", "perez2"}},
        {"long name cut to 8 + 2", {"MARTINEZSOTO"}, {"MARTINEZTO"}},
        {"long names sharing first 8 and last 2",
         {"MARTINEZSOTO", "MARTINEZ GOTO", "MARTINEZSOTO"},
         {"MARTINEZTO", "MARTINEZO1", "MARTINEZO2"}},
        {"accented letters clash without case",
         {"Matem\xE1tica", "Matem\xE1tica", "MATEM\xC1TICA"},
         {"Matem\xE1tica", "Matem\xE1tic1", "MATEM\xC1TIC2"}},
        {"rooms", {"AULA 1", "aula 1"}, {"AULA 1", "aula 11"}},
        {"generic room after an ordinary GEN1", {"GEN1", "GEN1", "GEN2"}, {"GEN1", "GEN11", "GEN2"}},
        {"a literal code equal to an earlier cut one",
         concat(repeat("ABCDEFGHIJ", 11), {"ABCDEFGH10"}),
         concat(concat({"ABCDEFGHIJ"}, numbered("ABCDEFGHI", 1, 9)), {"ABCDEFGH10", "ABCDEFGH11"})},
        // An empty code would name nothing: the first empty text is numbered too.
        {"empty texts", {"", ""}, {"1", "2"}},
    };
    for (const auto& c : cases) expectCodes(qv::ga::kVariante, Registry::Compare::IgnoreCase, c);
}

TEST(Allocation, FerrondoGroups) {
    const AllocationCase cases[] = {
        {"numbered", {"ESO1A", "ESO1A", "ESO1A"}, {"ESO1A", "ESO1A1", "ESO1A2"}},
        {"case ignored", {"ESO1A", "eso1a"}, {"ESO1A", "eso1a1"}},
        {"registry holds the uncut code",
         {"BACHILLERATO2B", "BACHILLERATO2B"},
         {"BACHILLE2B", "BACHILLEB1"}},
        {"ten characters met twice", {"CICLOFP1AB", "CICLOFP1AB"}, {"CICLOFP1AB", "CICLOFP1A1"}},
        {"two long codes sharing first 8 and last 2",
         {"BACHILLERATO2B", "BACHILLEXXXX2B"},
         {"BACHILLE2B", "BACHILLEB1"}},
        {"a short code equal to an earlier cut one",
         {"BACHILLERATO2B", "BACHILLE2B"},
         {"BACHILLE2B", "BACHILLE21"}},
    };
    for (const auto& c : cases) expectCodes(qv::ga::kVarianteGrupos, Registry::Compare::IgnoreCase, c);
}

TEST(Allocation, MaltesorSubjects) {
    const AllocationCase cases[] = {
        {"numbered", {"MAT", "MAT", "MAT"}, {"MAT", "MAT1", "MAT2"}},
        {"case counts", {"MAT", "mat", "Mat"}, {"MAT", "mat", "Mat"}},
        {"empty abbreviations", {"", "", ""}, {"1", "2", "3"}},
        {"ten characters", {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJ", "ABCDEFGHI1"}},
        {"long abbreviation cut to 8 + 2", {"ABCDEFGHIJKL"}, {"ABCDEFGHKL"}},
        {"same long abbreviation twice", {"ABCDEFGHIJKL", "ABCDEFGHIJKL"}, {"ABCDEFGHKL", "ABCDEFGHI1"}},
        {"probe of 10 characters found",
         {"ABCDEFGHIJ", "ABCDEFGHIJXY"},
         {"ABCDEFGHIJ", "ABCDEFGHI1"}},
        {"counter from 10 on is cut",
         repeat("ABCDEFGHIJ", 12),
         concat(concat({"ABCDEFGHIJ"}, numbered("ABCDEFGHI", 1, 9)), {"ABCDEFGH10", "ABCDEFGH11"})},
    };
    for (const auto& c : cases) expectCodes(qv::sigad::kSubjectsVariant, Registry::Compare::Exact, c);
}

TEST(Allocation, MaltesorTeachers) {
    const AllocationCase cases[] = {
        {"case ignored", {"ANA", "ANA", "ANA", "ana"}, {"ANA", "ANA1", "ANA2", "ana3"}},
        {"empty abbreviations", {"", "", ""}, {"1", "2", "3"}},
        {"ten characters", {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJ", "ABCDEFGHI1"}},
        // "ALVAREZ P 1" cut to ten characters ends in a blank, which the column drops.
        {"cut ending in a blank", {"ALVAREZ P", "ALVAREZ P "}, {"ALVAREZ P", "ALVAREZ P1"}},
        // The column would keep ABCDEFGHI1 of ABCDEFGHI10: the counter stays whole instead.
        {"column cut clash",
         repeat("ABCDEFGHIJ", 12),
         concat(concat({"ABCDEFGHIJ"}, numbered("ABCDEFGHI", 1, 9)), {"ABCDEFGH10", "ABCDEFGH11"})},
    };
    for (const auto& c : cases) expectCodes(qv::sigad::kTeachersVariant, Registry::Compare::IgnoreCase, c);
}

TEST(Allocation, MaltesorRooms) {
    const AllocationCase cases[] = {
        {"initials", {"AdM", "AdM", "ADM"}, {"AdM", "AdM1", "ADM2"}},
        {"stem of eight", {"ABCDEFGHIJ", "ABCDEFGHIJ"}, {"ABCDEFGHIJ", "ABCDEFGH1"}},
        {"empty names", {"", "", ""}, {"1", "2", "3"}},
        {"same long code twice", {"ABCDEFGHIJKL", "ABCDEFGHIJKL"}, {"ABCDEFGHKL", "ABCDEFGH1"}},
    };
    for (const auto& c : cases) expectCodes(qv::sigad::kRoomsVariant, Registry::Compare::IgnoreCase, c);
}

TEST(Allocation, MaltesorGroups) {
    const AllocationCase cases[] = {
        {"numbered", {"M1ESOA", "M1ESOA", "M1ESOA"}, {"M1ESOA", "M1ESOA1", "M1ESOA2"}},
        {"ten characters", {"M1BACHCNTA", "m1bachcnta"}, {"M1BACHCNTA", "m1bachcnt1"}},
        {"same long code twice", {"M2BACHCNTAB", "M2BACHCNTAB"}, {"M2BACHCNAB", "M2BACHCNT1"}},
    };
    for (const auto& c : cases) expectCodes(qv::sigad::kGroupsVariant, Registry::Compare::IgnoreCase, c);
}

// Subjects and tasks allocate through two allocators over one registry: the registry alone
// must keep the tasks' codes apart from the subjects'.
TEST(Allocation, SharedRegistryKeepsTwoBuildersApart) {
    Registry codigosCortos;
    std::vector<std::string> subjects;
    {
        CodeAllocator materias(codigosCortos, qv::ga::kVariante);
        subjects.push_back(materias.allocate("Guardia de"));
        for (int i = 0; i < 11; ++i) subjects.push_back(materias.allocate("ABCDEFGHIJ"));
    }
    CodeAllocator tareas(codigosCortos, qv::ga::kVariante);
    EXPECT_EQ(subjects.back(), "ABCDEFGH10");
    EXPECT_EQ(tareas.allocate("Guardia de"), "Guardia d1");
    EXPECT_EQ(tareas.allocate("ABCDEFGHIJ"), "ABCDEFGH11");
}

// Names that Windows-1252 writes alike: the codes written are numbered apart, since the
// table cannot hold them apart otherwise, while each name keeps its own code in its own
// characters, the one by which a session names it.
TEST(Allocation, NamesLostToTheCodePageKeepTheirOwnCodes) {
    const struct {
        const char* what;
        std::vector<std::string> names;  // UTF-8
        std::vector<std::string> written;
    } cases[] = {
        {"two CJK names", {"\xE7\x8E\x8B", "\xE6\x9D\x8E"}, {"?", "?1"}},
        {"Ł and Ś", {"\xC5\x81ucja", "\xC5\x9Aucja"}, {"?ucja", "?ucja1"}},
        {"emoji", {"Ana\xF0\x9F\x98\x80", "Ana\xF0\x9F\x98\x8E"}, {"Ana?", "Ana?1"}},
        {"a question mark after 王", {"\xE7\x8E\x8B", "?"}, {"?", "?1"}},
        {"ten characters", {"ABCDEFGHI\xE7\x8E\x8B", "ABCDEFGHI\xE6\x9D\x8E"}, {"ABCDEFGHI?", "ABCDEFGHI1"}},
        {"the same name twice", {"\xE7\x8E\x8B", "\xE7\x8E\x8B"}, {"?", "?1"}},
    };
    for (const auto& c : cases) {
        Registry written;
        NameRegistry own;
        NamedCodeAllocator allocator(written, own, qv::ga::kVariante);
        std::vector<std::string> gotWritten;
        std::vector<std::u32string> gotOwn;
        for (const auto& name : c.names) {
            const NamedCode code = allocator.allocate(utf8ToChars(name));
            gotWritten.push_back(code.written);
            gotOwn.push_back(code.own);
        }
        EXPECT_EQ(gotWritten, c.written) << c.what;
        if (c.names[0] == c.names[1]) {
            // The same name is numbered in its own characters too, as PEREZ and PEREZ are.
            EXPECT_TRUE(gotOwn[1] == utf8ToChars(c.names[1] + "1")) << c.what;
        } else {
            for (std::size_t i = 0; i < c.names.size(); ++i)
                EXPECT_TRUE(gotOwn[i] == utf8ToChars(c.names[i])) << c.what << " " << i;
        }
    }
}

// ---- Many codes -------------------------------------------------------------------------

TEST(Allocation, HundredThousandCodesStayUniqueAndShort) {
    // Repeated candidates, long ones sharing their ends, and a stream of distinct ones.
    const std::vector<std::string> patterns = {"ABCDEFGHIJ", "abcdefghij", "ABCDEFGHI",
                                               "MARTINEZSOTO", "MARTINEZ GOTO", "X"};
    for (const auto& v : test::kConverterVariants) {
        Registry registry(v.compare);
        CodeAllocator allocator(registry, v.variant);
        std::unordered_set<std::string> seen;
        for (int i = 0; i < 100000; ++i) {
            std::string candidate = i % 2 == 0 ? patterns[static_cast<std::size_t>(i / 2) % patterns.size()]
                                               : "C" + std::to_string(i % 7919);
            std::string code = allocator.allocate(candidate);
            ASSERT_LE(code.size(), kCodeWidth) << v.name << " " << candidate;
            ASSERT_TRUE(seen.insert(registry.key(code)).second)
                << v.name << ": " << code << " given twice (candidate " << candidate << ")";
        }
    }
}

}  // namespace
}  // namespace qv::tables
