// Code registries and short-code allocation.
//
// Every subject, task, teacher, room and group gets a short code of at most 10 characters,
// unique within its table, under which the timetabler knows it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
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
// The same on the input's own characters (base/cp1252.h): a letter that Windows-1252 holds
// folds as it does there; any other character is its own.
std::u32string foldCase(const std::u32string& chars);

// An ordered list of texts with find and add. Find is O(1): a hash on the comparison's own
// form of the text. Over Windows-1252 texts (Registry), as the tables hold them, or over the
// input's own characters (NameRegistry), where two names that Windows-1252 writes alike
// ("王" and "李" are both "?") stay two names.
template <class Char>
class BasicRegistry {
public:
    using Text = std::basic_string<Char>;
    using View = std::basic_string_view<Char>;

    enum class Compare {
        IgnoreCase,  // keeps every text added, in insertion order; "MAT" finds "mat"
        Exact,       // letter case counts; a text added twice is kept once
    };

    explicit BasicRegistry(Compare compare = Compare::IgnoreCase)
        : compare_(compare),
          keys_(16, KeyHash{compare == Compare::IgnoreCase}, KeyEqual{compare == Compare::IgnoreCase}) {}

    bool find(View text) const;
    void add(const Text& text);
    std::size_t size() const { return items_.size(); }
    const std::vector<Text>& items() const { return items_; }
    Compare compare() const { return compare_; }

    // The form under which this registry compares: foldCase or the text itself.
    Text key(const Text& text) const;

private:
    // Hash and equality in the comparison form, taken from the text as given: a lookup folds
    // letter case as it goes instead of building the folded text first.
    struct KeyHash {
        bool fold;
        using is_transparent = void;
        std::size_t operator()(View text) const;
    };
    struct KeyEqual {
        bool fold;
        using is_transparent = void;
        bool operator()(View a, View b) const;
    };

    Compare compare_;
    std::vector<Text> items_;
    std::unordered_set<Text, KeyHash, KeyEqual> keys_;  // the first spelling of each
};

using Registry = BasicRegistry<char>;
using NameRegistry = BasicRegistry<char32_t>;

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

// One table's allocation: a registry (shared between builders or local to one) and the codes
// already written through this allocator, compared as the registry compares. Candidates are
// Windows-1252 texts (CodeAllocator) or the input's own characters (NameCodeAllocator): the
// second gives each record the code it has in the input's own text, which is the code the
// first gives wherever no character is lost to Windows-1252.
template <class Char>
class BasicCodeAllocator {
public:
    using Text = std::basic_string<Char>;

    BasicCodeAllocator(BasicRegistry<Char>& registry, CodeVariant variant)
        : registry_(registry), variant_(variant), written_(registry.compare()) {}
    Text allocate(const Text& candidate);

    // Of the last code allocated: whether it had to be numbered to stay unique, and the code
    // it would have had otherwise (the candidate as the column keeps it).
    bool lastNumbered() const { return lastNumbered_; }
    const Text& lastWanted() const { return lastWanted_; }
    const Text& lastCode() const { return lastCode_; }

private:
    bool clashes(const Text& code) const;
    // The steps of allocate: the candidate's own code where it is free; the code of one
    // counter, its cut or else its whole counter, where one is free; the first counter from k
    // on whose cut may be free, where every counter below `limit` has its whole counter's code
    // taken; the bookkeeping of the code given.
    std::optional<Text> ownCode(const Text& candidate) const;
    std::optional<Text> numberedCode(const Text& stem, const Text& digits, const Text& numbered) const;
    std::uint64_t firstCutThatMayBeFree(const Text& stem, std::uint64_t k, std::uint64_t limit);
    Text commit(const Text& numbered, const Text& code);

    BasicRegistry<Char>& registry_;
    CodeVariant variant_;
    BasicRegistry<Char> written_;
    // Per stem (in the registry's comparison form), the lowest counter not yet known to be
    // taken. The registry and the written codes only grow, so a counter once taken stays
    // taken, and a long run of equal candidates does not count from 1 every time.
    std::unordered_map<Text, std::uint64_t> nextCounter_;
    // Per family of stems (see familyOf in codes.cpp) and counter length, the lowest counter
    // not yet known to clash for every stem of the family. Many stems that differ only past
    // their 8th character (a name with a site number) meet the same clashes; without this
    // each new stem would walk again through every counter its family has used.
    std::unordered_map<Text, std::uint64_t> familyNext_;
    // Where the cut would drop digits, the code keeps the whole counter behind the stem's first
    // characters, whichever stem they begin: per those characters (comparison form) and counter
    // length, the lowest counter whose such code is not yet known to be taken. Stems that differ
    // past them (rooms "Aula 204 …", "Aula 205 …") would each walk again every counter that the
    // others took.
    std::unordered_map<Text, std::uint64_t> wholeNext_;
    // The first 8 characters (comparison form) of stems whose 100 codes cut to 8 + 2 are all
    // taken: their cut is never free again.
    std::unordered_set<Text> endingsTaken_;
    bool lastNumbered_ = false;
    Text lastWanted_;
    Text lastCode_;
};

using CodeAllocator = BasicCodeAllocator<char>;
using NameCodeAllocator = BasicCodeAllocator<char32_t>;

// The codes of a table whose records later builders find by their code (a session names its
// teacher by the teacher's code): each record gets the code written, Windows-1252, and the
// code it has in the input's own characters, the one that names of the input are compared
// with. Where no character is lost to Windows-1252 the two are the same text; where one is,
// the written code may be numbered apart (王 and 李 are "?" and "?1") while the other stays
// the name's own.
struct NamedCode {
    std::string written;
    std::u32string own;
};

class NamedCodeAllocator {
public:
    NamedCodeAllocator(Registry& written, NameRegistry& own, CodeVariant variant)
        : written_(written, variant), own_(own, variant) {}
    // The candidate in the input's own characters (base/cp1252.h).
    NamedCode allocate(const std::u32string& candidate);
    // The allocation of the codes written.
    const CodeAllocator& written() const { return written_; }

private:
    CodeAllocator written_;
    NameCodeAllocator own_;
};

}  // namespace qv::tables
