// Pairs of names that Windows-1252 writes alike (a character the code page lacks becomes "?"),
// for the tests that check each still stands for its own record in either converter.
#pragma once
#include <ostream>
#include <string>

namespace qv::test {

struct NamePair {
    const char* what;
    std::string a, b;          // UTF-8, equal in Windows-1252
    std::string codeA, codeB;  // their codes as written (all ASCII here)
};

inline void PrintTo(const NamePair& c, std::ostream* os) { *os << c.what; }

inline const NamePair kNamePairs[] = {
    {"CJK", "\xE7\x8E\x8B", "\xE6\x9D\x8E", "?", "?1"},                        // 王 李
    {"Polish letters", "\xC5\x81ucja", "\xC5\x9Aucja", "?ucja", "?ucja1"},     // Łucja Śucja
    {"emoji", "Ana\xF0\x9F\x98\x80", "Ana\xF0\x9F\x98\x8E", "Ana?", "Ana?1"},  // Ana😀 Ana😎
    {"a question mark after 王", "\xE7\x8E\x8B", "?", "?", "?1"},
};

}  // namespace qv::test
