#include "tables/codes.h"

#include <algorithm>
#include <array>
#include <optional>

#include "base/cp1252.h"

namespace qv::tables {

namespace {

// Windows-1252 upper-case letters and their lower-case partners: A-Z, the Latin-1 block
// (0xC0-0xDE, but 0xD7 is the multiplication sign) and the four letters in 0x80-0x9F.
constexpr std::array<unsigned char, 256> makeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 0x20);
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 0x20);
    table[0x8A] = 0x9A;  // Š š
    table[0x8C] = 0x9C;  // Œ œ
    table[0x8E] = 0x9E;  // Ž ž
    table[0x9F] = 0xFF;  // Ÿ ÿ
    return table;
}

constexpr std::array<unsigned char, 256> kFold = makeFoldTable();

// One unit in a case-blind registry's comparison form.
unsigned char foldUnit(char c) { return kFold[static_cast<unsigned char>(c)]; }
char32_t foldUnit(char32_t c) {
    if (c < 0x80) return kFold[c];
    unsigned char byte = 0;
    return cp1252ByteOf(c, byte) ? cp1252CodePoint(kFold[byte]) : c;
}

// The units as the hash takes them: a byte, or the four bytes of a character.
void mix(std::size_t& h, unsigned char unit) { h = (h ^ unit) * 1099511628211ull; }
void mix(std::size_t& h, char32_t unit) {
    for (int shift = 0; shift < 32; shift += 8) mix(h, static_cast<unsigned char>(unit >> shift));
}

}  // namespace

std::string foldCase(const std::string& cp1252) {
    std::string folded(cp1252);
    for (char& c : folded) c = static_cast<char>(foldUnit(c));
    return folded;
}

std::u32string foldCase(const std::u32string& chars) {
    std::u32string folded(chars);
    for (char32_t& c : folded) c = foldUnit(c);
    return folded;
}

template <class Char>
typename BasicRegistry<Char>::Text BasicRegistry<Char>::key(const Text& text) const {
    return compare_ == Compare::IgnoreCase ? foldCase(text) : text;
}

template <class Char>
std::size_t BasicRegistry<Char>::KeyHash::operator()(View text) const {
    std::size_t h = 14695981039346656037ull;
    for (Char c : text) {
        if constexpr (sizeof(Char) == 1) mix(h, fold ? foldUnit(c) : static_cast<unsigned char>(c));
        else mix(h, fold ? foldUnit(c) : c);
    }
    return h;
}

template <class Char>
bool BasicRegistry<Char>::KeyEqual::operator()(View a, View b) const {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && (!fold || foldUnit(a[i]) != foldUnit(b[i]))) return false;
    }
    return true;
}

template <class Char>
bool BasicRegistry<Char>::find(View text) const {
    return keys_.find(text) != keys_.end();
}

template <class Char>
void BasicRegistry<Char>::add(const Text& text) {
    bool isNew = keys_.insert(text).second;
    // The exact registry is a set: a text added twice is kept once. The case-blind one is a
    // plain list and keeps every text, in the order given.
    if (isNew || compare_ == Compare::IgnoreCase) items_.push_back(text);
}

namespace {

template <class Text>
Text stemOf(const Text& candidate, CodeVariant::Stem stem) {
    switch (stem) {
        case CodeVariant::Stem::DropLastWhenTen:
            return candidate.size() == kCodeWidth ? candidate.substr(0, kCodeWidth - 1) : candidate;
        case CodeVariant::Stem::First9:
            return candidate.substr(0, 9);
        case CodeVariant::Stem::First8:
            return candidate.substr(0, 8);
    }
    return candidate;
}

template <class Text>
Text cutCode(const Text& code, const CodeVariant& variant) {
    Text cut = code;
    if (variant.cut8plus2 && cut.size() > kCodeWidth) cut = cut.substr(0, 8) + cut.substr(cut.size() - 2);
    if (cut.size() > variant.columnWidth) cut.resize(variant.columnWidth);
    // The column keeps no trailing blanks: "ALVAREZ P " would be stored as "ALVAREZ P", so it
    // is that code that must be free.
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    return cut;
}

bool cutDropsDigits(std::size_t length, std::size_t digits, const CodeVariant& variant) {
    if (variant.cut8plus2 && length > kCodeWidth) {
        if (digits > 2) return true;
        length = kCodeWidth;
    }
    return length > variant.columnWidth;
}

// The numbered code with its whole counter: the stem gives way to the digits. Different
// counters of the same length never meet this way, which is what ends the search.
template <class Text>
Text keepCounter(const Text& stem, const Text& digits, std::size_t width) {
    if (digits.size() >= width) return digits.substr(digits.size() - width);
    return stem.substr(0, std::min(stem.size(), width - digits.size())) + digits;
}

// The first counter with this many digits.
std::uint64_t lowestWithDigits(std::size_t digits) {
    std::uint64_t k = 1;
    for (std::size_t i = 1; i < digits; ++i) k *= 10;
    return k;
}

// Where the cut to 8 + 2 applies to a numbered code (stem + digits longer than 10), the code
// is the stem's first 8 characters and the last 2 of stem + digits, and the code that keeps the
// whole counter is the stem's first 10 - digits characters and the counter: for a given counter
// both depend on the stem only through its first 8 characters (and its last one, for a counter
// of one digit). Whether they clash therefore holds for every stem of that family at once. The
// family in the registry's comparison form, with the counter's length; none where the numbered
// code is not cut, or where the column cuts differently.
template <class Char>
std::optional<std::basic_string<Char>> familyOf(const BasicRegistry<Char>& registry,
                                                const std::basic_string<Char>& stem, std::size_t digits,
                                                const CodeVariant& variant) {
    if (!variant.cut8plus2 || variant.columnWidth != kCodeWidth) return std::nullopt;
    if (stem.size() < 8 || stem.size() + digits <= kCodeWidth) return std::nullopt;
    std::basic_string<Char> family = registry.key(stem.substr(0, 8));
    family.push_back(static_cast<Char>(digits));
    if (digits == 1) family += registry.key(stem.substr(stem.size() - 1));
    return family;
}

// How many decimal digits a counter has.
std::size_t digitCount(std::uint64_t k) {
    std::size_t digits = 1;
    for (; k >= 10; k /= 10) ++digits;
    return digits;
}

// A counter's decimal digits as units of the text.
template <class Text>
Text digitsOf(std::uint64_t k) {
    const std::string digits = std::to_string(k);
    return Text(digits.begin(), digits.end());
}

}  // namespace

template <class Char>
bool BasicCodeAllocator<Char>::clashes(const Text& code) const {
    return registry_.find(code) || written_.find(code);
}

template <class Char>
std::optional<typename BasicCodeAllocator<Char>::Text> BasicCodeAllocator<Char>::ownCode(const Text& candidate) const {
    const Text probe = variant_.probeWidth != 0 ? candidate.substr(0, variant_.probeWidth) : candidate;
    if (registry_.find(probe)) return std::nullopt;
    Text code = cutCode(candidate, variant_);
    // An empty code names nothing: the timetabler and the import read an empty code as "no
    // teacher / room / group", so a record given it would lose every session that is its.
    // An empty candidate is numbered instead, as a taken one is.
    if (code.empty() || clashes(code)) return std::nullopt;
    return code;
}

template <class Char>
std::optional<typename BasicCodeAllocator<Char>::Text> BasicCodeAllocator<Char>::numberedCode(
    const Text& stem, const Text& digits, const Text& numbered) const {
    Text code = cutCode(numbered, variant_);
    if (!clashes(code)) return code;
    // While the cut keeps the counter whole, the next counter gives a new code. Once it drops
    // digits (8 + 2 from the hundredth on, or the column's cut), counters repeat their codes,
    // so the code takes the whole counter instead.
    if (!cutDropsDigits(numbered.size(), digits.size(), variant_)) return std::nullopt;
    Text whole = keepCounter(stem, digits, variant_.columnWidth);
    if (whole == code || clashes(whole)) return std::nullopt;
    return whole;
}

template <class Char>
std::uint64_t BasicCodeAllocator<Char>::firstCutThatMayBeFree(const Text& stem, std::uint64_t k, std::uint64_t limit) {
    const std::size_t digits = digitCount(k);
    auto cutFree = [&](std::uint64_t j) { return !clashes(cutCode(stem + digitsOf<Text>(j), variant_)); };
    if (variant_.cut8plus2 && stem.size() + digits > kCodeWidth) {
        // The stem's first 8 characters and the counter's last two: a cycle of 100 counters,
        // provided the stem has its 8 characters (else the counter's first digits fill them).
        if (stem.size() < 8 || variant_.columnWidth != kCodeWidth) return k;
        const Text first8 = registry_.key(stem.substr(0, 8));
        if (endingsTaken_.count(first8) != 0) return limit;
        std::uint64_t j = k;
        for (; j < limit && j - k < 100; ++j)
            if (cutFree(j)) return j;
        if (j - k == 100) endingsTaken_.insert(first8);
        return limit;
    }
    // The column's cut: the stem and the counter's first digits, the same over each run of
    // counters that share them.
    const std::size_t dropped = stem.size() + digits - variant_.columnWidth;
    if (dropped > digits) return cutFree(k) ? k : limit;
    const std::uint64_t run = lowestWithDigits(dropped + 1);
    for (std::uint64_t j = k; j < limit; j = (j / run + 1) * run)
        if (cutFree(j)) return j;
    return limit;
}

template <class Char>
typename BasicCodeAllocator<Char>::Text BasicCodeAllocator<Char>::commit(const Text& numbered, const Text& code) {
    registry_.add(variant_.registerBeforeCut ? numbered : code);
    written_.add(code);
    lastCode_ = code;
    return code;
}

template <class Char>
typename BasicCodeAllocator<Char>::Text BasicCodeAllocator<Char>::allocate(const Text& candidate) {
    lastWanted_ = cutCode(candidate, variant_);
    if (const std::optional<Text> own = ownCode(candidate)) {
        lastNumbered_ = false;
        return commit(candidate, *own);
    }
    lastNumbered_ = true;

    // Counting from 1, the first counter whose code is free. What the memories below skip is
    // only what that count would have refused, since the registry and the written codes only
    // grow: a code once taken stays taken.
    const Text stem = stemOf(candidate, variant_.stem);
    std::uint64_t& next = nextCounter_.try_emplace(registry_.key(stem), 1).first->second;
    // The memories that apply to counters of one length, found when the count reaches it.
    std::size_t length = 0;
    std::uint64_t* familyFloor = nullptr;
    std::uint64_t* wholeFloor = nullptr;
    for (std::uint64_t k = next;; ++k) {
        if (const std::size_t digits = digitCount(k); digits != length) {
            length = digits;
            familyFloor = nullptr;
            if (const auto family = familyOf(registry_, stem, length, variant_))
                familyFloor = &familyNext_.try_emplace(*family, lowestWithDigits(length)).first->second;
            wholeFloor = nullptr;
            if (length < variant_.columnWidth && cutDropsDigits(stem.size() + length, length, variant_)) {
                Text begins = registry_.key(stem.substr(0, std::min(stem.size(), variant_.columnWidth - length)));
                begins.push_back(static_cast<Char>(length));
                wholeFloor = &wholeNext_.try_emplace(std::move(begins), lowestWithDigits(length)).first->second;
            }
        }

        // Counters refused for every stem of the family.
        if (familyFloor && k < *familyFloor) {
            k = *familyFloor - 1;  // the loop steps on to the floor
            continue;
        }
        // Where the cut drops digits, counters whose whole counter's code is taken, for every
        // stem that begins alike, and whose cut is taken too.
        if (wholeFloor && k < *wholeFloor) {
            const std::uint64_t free = firstCutThatMayBeFree(stem, k, *wholeFloor);
            if (free != k) {
                k = free - 1;
                continue;
            }
        }

        const Text digits = digitsOf<Text>(k);
        const Text numbered = stem + digits;
        const std::optional<Text> code = numberedCode(stem, digits, numbered);
        if (!code) {
            // A counter refused for one stem of the family is refused for all of them for good.
            // Where the cut drops digits, a counter is refused only when its whole counter's
            // code is taken, and that code is taken for every stem that begins alike.
            if (familyFloor && *familyFloor == k) *familyFloor = k + 1;
            if (wholeFloor && *wholeFloor == k) *wholeFloor = k + 1;
            continue;
        }
        if (registry_.find(numbered)) continue;
        // Every counter below k is taken for good; k itself may still offer its other form.
        next = k;
        return commit(numbered, *code);
    }
}

NamedCode NamedCodeAllocator::allocate(const std::u32string& candidate) {
    NamedCode code;
    code.written = written_.allocate(charsToCp1252(candidate));
    code.own = own_.allocate(candidate);
    return code;
}

template class BasicRegistry<char>;
template class BasicRegistry<char32_t>;
template class BasicCodeAllocator<char>;
template class BasicCodeAllocator<char32_t>;

}  // namespace qv::tables
