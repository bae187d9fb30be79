// Code registries and short-code allocation.
//
// Every subject, task, teacher, room and group gets a short code of at most 10 characters,
// unique within its table, under which the timetabler knows it.
#pragma once
#include <string>
#include <unordered_set>
#include <vector>

namespace qv::tables {

// The longest short code; the code columns (COD, ABREV) are this wide.
constexpr std::size_t kCodeWidth = 10;

// Windows-1252 text folded to one letter case, accented letters included ("Á" and "á" fold
// alike). The form under which a case-blind registry compares.
std::string foldCase(const std::string& cp1252);

// An ordered list of texts with find and add. Find is O(1): a hash on the comparison's own
// form of the text.
class Registry {
public:
    enum class Compare {
        IgnoreCase,  // keeps every text added, in insertion order; "MAT" finds "mat"
        Exact,       // letter case counts; a text added twice is kept once
    };

    explicit Registry(Compare compare = Compare::IgnoreCase) : compare_(compare) {}

    bool find(const std::string& text) const;
    void add(const std::string& text);
    std::size_t size() const { return items_.size(); }
    const std::vector<std::string>& items() const { return items_; }
    Compare compare() const { return compare_; }

private:
    std::string key(const std::string& text) const;

    Compare compare_;
    std::vector<std::string> items_;
    std::unordered_set<std::string> keys_;
};

// How a builder allocates its codes: the variants of one algorithm.
//  1. If the registry finds the probe (the candidate, or its first `probeWidth` characters),
//     take the stem and try stem + 1, 2, 3, … until the registry does not find one.
//  2. If the result is longer than 10 characters and `cut8plus2`, it becomes its first
//     8 characters and its last 2.
//  3. The registry receives the code (or, with `registerBeforeCut`, the result of step 1).
// On top of that, the code finally written is never one already written by this allocation:
// while it is, the counter goes on and the cut is made again.
struct CodeVariant {
    enum class Stem {
        DropLastWhenTen,  // the candidate without its last character when it has exactly 10
        First9,           // its first 9 characters, or all of it when shorter
        First8,           // its first 8 characters, or all of it when shorter
    };
    Stem stem = Stem::DropLastWhenTen;
    // 0: the whole candidate is looked up. Otherwise only its first probeWidth characters
    // are looked up and, when they are free, the whole candidate is the code.
    std::size_t probeWidth = 0;
    bool cut8plus2 = true;
    bool registerBeforeCut = false;
    // A code longer than this is cut to it by the column (after every other step).
    std::size_t columnWidth = kCodeWidth;
};

// One table's allocation: a registry (shared between builders or local to one) and the codes
// already written through this allocator. Candidates are Windows-1252 texts.
class CodeAllocator {
public:
    CodeAllocator(Registry& registry, CodeVariant variant) : registry_(registry), variant_(variant) {}
    std::string allocate(const std::string& candidate);

private:
    Registry& registry_;
    CodeVariant variant_;
    Registry written_{Registry::Compare::IgnoreCase};
};

}  // namespace qv::tables
