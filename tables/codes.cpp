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
typename BasicCodeAllocator<Char>::Text BasicCodeAllocator<Char>::allocate(const Text& candidate) {
    lastWanted_ = cutCode(candidate, variant_);
    lastNumbered_ = true;
    auto commit = [this](const Text& numbered, const Text& code) {
        registry_.add(variant_.registerBeforeCut ? numbered : code);
        written_.add(code);
        lastCode_ = code;
        return code;
    };

    const Text probe = variant_.probeWidth != 0 ? candidate.substr(0, variant_.probeWidth) : candidate;
    if (!registry_.find(probe)) {
        Text code = cutCode(candidate, variant_);
        if (!clashes(code)) {
            lastNumbered_ = false;
            return commit(candidate, code);
        }
    }

    const Text stem = stemOf(candidate, variant_.stem);
    std::uint64_t& next = nextCounter_.try_emplace(registry_.key(stem), 1).first->second;
    for (std::uint64_t k = next;; ++k) {
        const Text digits = digitsOf<Text>(k);
        const Text numbered = stem + digits;
        if (const auto family = familyOf(registry_, stem, digits.size(), variant_)) {
            std::uint64_t& floor =
                familyNext_.try_emplace(*family, lowestWithDigits(digits.size())).first->second;
            if (k < floor) {
                k = floor - 1;  // the loop steps on to the floor
                continue;
            }
            // The family's test first: a counter that it rejects is rejected for every stem of
            // the family for good, since the registry and the written codes only grow.
            Text code = cutCode(numbered, variant_);
            bool free = !clashes(code);
            if (!free && cutDropsDigits(numbered.size(), digits.size(), variant_)) {
                Text whole = keepCounter(stem, digits, variant_.columnWidth);
                if (whole != code && !clashes(whole)) {
                    code = std::move(whole);
                    free = true;
                }
            }
            if (!free) {
                if (floor == k) floor = k + 1;
                continue;
            }
            if (registry_.find(numbered)) continue;
            next = k;
            return commit(numbered, code);
        }
        if (registry_.find(numbered)) continue;
        Text code = cutCode(numbered, variant_);
        if (clashes(code)) {
            // While the cut keeps the counter whole, the next counter gives a new code. Once
            // it drops digits (8 + 2 from the hundredth on, or the column's cut), counters
            // repeat their codes, so the code takes the whole counter instead.
            if (!cutDropsDigits(numbered.size(), digits.size(), variant_)) continue;
            Text whole = keepCounter(stem, digits, variant_.columnWidth);
            if (whole == code || clashes(whole)) continue;
            code = whole;
        }
        // Every counter below k is taken for good; k itself may still offer its other form.
        next = k;
        return commit(numbered, code);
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
