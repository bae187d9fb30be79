// Code registries and short-code allocation.
//
// Every subject, task, teacher, room and group gets a short code of at most 10 characters,
// unique within its table, under which the timetabler knows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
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

    explicit Registry(Compare compare = Compare::IgnoreCase)
        : compare_(compare),
          keys_(16, KeyHash{compare == Compare::IgnoreCase}, KeyEqual{compare == Compare::IgnoreCase}) {}

    bool find(std::string_view text) const;
    void add(const std::string& text);
    std::size_t size() const { return items_.size(); }
    const std::vector<std::string>& items() const { return items_; }
    Compare compare() const { return compare_; }

    // The form under which this registry compares: foldCase or the text itself.
    std::string key(const std::string& text) const;

private:
    // Hash and equality in the comparison form, taken from the text as given: a lookup folds
    // letter case as it goes instead of building the folded text first.
    struct KeyHash {
        bool fold;
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const;
    };
    struct KeyEqual {
        bool fold;
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };

    Compare compare_;
    std::vector<std::string> items_;
    std::unordered_set<std::string, KeyHash, KeyEqual> keys_;  // the first spelling of each
};

// How a builder allocates its codes: the variants of one algorithm.
//  1. If the registry finds the probe (the candidate, or its first `probeWidth` characters),
//     take the stem and try stem + 1, 2, 3, … until the registry does not find one.
//  2. If the result is longer than 10 characters and `cut8plus2`, it becomes its first
//     8 characters and its last 2; a result still longer than `columnWidth` is cut to it.
//  3. The registry receives the code (or, with `registerBeforeCut`, the result of step 1).
// On top of that, the code finally written is never one that the registry already holds nor
// one already written through this allocator: while it is, the counter goes on and the cut is
// made again. Where the cut of a numbered code clashes, the code keeps its whole counter
// instead (the stem shortened to make room for it), so that the counter always ends up
// somewhere free. Where nothing clashes, the codes are those of the three steps alone.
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

// The variant of each builder. Registries: IgnoreCase unless said otherwise.
// Ferrondo subjects and tasks (over the shared CodigosCortos; each builder makes its own
// allocator, the registry keeps them apart), teachers and rooms (ordinary and generic rooms
// through one allocator).
inline constexpr CodeVariant kFerrondoVariant{};
// Ferrondo groups: the registry holds the codes as numbered, before the cut.
inline constexpr CodeVariant kFerrondoGroupsVariant{.registerBeforeCut = true};
// Maltesor subjects, over CodigosCortos (Registry::Compare::Exact): the first 10 characters
// of the abbreviation are looked up; when free, the whole abbreviation is the code.
inline constexpr CodeVariant kMaltesorSubjectsVariant{
    .stem = CodeVariant::Stem::First9, .probeWidth = kCodeWidth};
// Maltesor teachers: the builder passes the abbreviation already cut to 10 characters, so
// that the registry holds what is written; a numbered code is not cut to 8 + 2.
inline constexpr CodeVariant kMaltesorTeachersVariant{
    .stem = CodeVariant::Stem::First9, .cut8plus2 = false};
// Maltesor rooms: a stem of 8 characters.
inline constexpr CodeVariant kMaltesorRoomsVariant{.stem = CodeVariant::Stem::First8};
// Maltesor groups.
inline constexpr CodeVariant kMaltesorGroupsVariant{.stem = CodeVariant::Stem::First9};

// One table's allocation: a registry (shared between builders or local to one) and the codes
// already written through this allocator, compared as the registry compares. Candidates are
// Windows-1252 texts.
class CodeAllocator {
public:
    CodeAllocator(Registry& registry, CodeVariant variant)
        : registry_(registry), variant_(variant), written_(registry.compare()) {}
    std::string allocate(const std::string& candidate);

private:
    bool clashes(const std::string& code) const;

    Registry& registry_;
    CodeVariant variant_;
    Registry written_;
    // Per stem (in the registry's comparison form), the lowest counter not yet known to be
    // taken. The registry and the written codes only grow, so a counter once taken stays
    // taken, and a long run of equal candidates does not count from 1 every time.
    std::unordered_map<std::string, std::uint64_t> nextCounter_;
    // Per family of stems (see familyOf in codes.cpp) and counter length, the lowest counter
    // not yet known to clash for every stem of the family. Many stems that differ only past
    // their 8th character (a name with a site number) meet the same clashes; without this
    // each new stem would walk again through every counter its family has used.
    std::unordered_map<std::string, std::uint64_t> familyNext_;
};

}  // namespace qv::tables
