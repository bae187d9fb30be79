// The allocator remembers, per stem and per family of stems, which counters are taken, so that
// thousands of equal or similar names do not count from 1 every time. Whatever it skips must be
// what counting from 1 would have rejected: the codes are those of the plain algorithm, here
// written out without any memory, over the kind of names that merged school districts have.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codes/converter_variants.h"
#include "tables/codes.h"

namespace qv::tables {
namespace {

// The algorithm of codes.h, counting from 1 for every candidate.
class PlainAllocator {
public:
    PlainAllocator(Registry& registry, CodeVariant variant)
        : registry_(registry), variant_(variant), written_(registry.compare()) {}

    std::string allocate(const std::string& candidate) {
        const std::string probe = variant_.probeWidth != 0 ? candidate.substr(0, variant_.probeWidth) : candidate;
        if (!registry_.find(probe)) {
            const std::string code = cut(candidate);
            if (!clashes(code)) return commit(candidate, code);
        }
        const std::string stem = stemOf(candidate);
        for (unsigned long k = 1;; ++k) {
            const std::string digits = std::to_string(k);
            const std::string numbered = stem + digits;
            if (registry_.find(numbered)) continue;
            std::string code = cut(numbered);
            if (clashes(code)) {
                if (!dropsDigits(numbered.size(), digits.size())) continue;
                const std::string whole = keepCounter(stem, digits);
                if (whole == code || clashes(whole)) continue;
                code = whole;
            }
            return commit(numbered, code);
        }
    }

private:
    std::string commit(const std::string& numbered, const std::string& code) {
        registry_.add(variant_.registerBeforeCut ? numbered : code);
        written_.add(code);
        return code;
    }
    bool clashes(const std::string& code) const { return registry_.find(code) || written_.find(code); }
    std::string stemOf(const std::string& c) const {
        switch (variant_.stem) {
            case CodeVariant::Stem::DropLastWhenTen: return c.size() == kCodeWidth ? c.substr(0, kCodeWidth - 1) : c;
            case CodeVariant::Stem::First9: return c.substr(0, 9);
            case CodeVariant::Stem::First8: return c.substr(0, 8);
        }
        return c;
    }
    std::string cut(std::string code) const {
        if (variant_.cut8plus2 && code.size() > kCodeWidth) code = code.substr(0, 8) + code.substr(code.size() - 2);
        if (code.size() > variant_.columnWidth) code.resize(variant_.columnWidth);
        while (!code.empty() && code.back() == ' ') code.pop_back();
        return code;
    }
    bool dropsDigits(std::size_t length, std::size_t digits) const {
        if (variant_.cut8plus2 && length > kCodeWidth) {
            if (digits > 2) return true;
            length = kCodeWidth;
        }
        return length > variant_.columnWidth;
    }
    std::string keepCounter(const std::string& stem, const std::string& digits) const {
        const std::size_t width = variant_.columnWidth;
        if (digits.size() >= width) return digits.substr(digits.size() - width);
        return stem.substr(0, std::min(stem.size(), width - digits.size())) + digits;
    }

    Registry& registry_;
    CodeVariant variant_;
    Registry written_;
};

// Names of many sites of one school: the plain name, the name with the site's number (which
// the 10-character cut and the 8 + 2 cut bring back together), the name in small letters,
// and names that share their first characters.
std::vector<std::string> districtNames(int sites) {
    // Rooms and teachers whose names differ only in their 8th or 9th character: codes that keep
    // their whole counter behind the first 7 are shared between them.
    const char* const bases[] = {("GARC\xCD" "A L"), "ALVAREZ P", "HERNANDEZ", "Aula 101", "Laboratorio de F\xEDsica",
                                 "ESO1A", "BACH2B", "Optativa de Ampliaci\xF3n", "MAT", "Aula 102", "Aula 205",
                                 "RAMOS N", "RAMOS M"};
    std::vector<std::string> names;
    for (int site = 0; site < sites; ++site) {
        for (const char* base : bases) {
            std::string name = base;
            if (site % 7 == 3) {
                for (char& c : name)
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            } else if (site > 0) {
                name += " " + std::to_string(site);
            }
            names.push_back(name);
            names.push_back(name.substr(0, kCodeWidth));
        }
    }
    return names;
}

TEST(CachedAllocation, SameCodesAsCountingFromOne) {
    const std::vector<std::string> names = districtNames(160);
    for (const auto& v : test::kConverterVariants) {
        SCOPED_TRACE(v.name);
        Registry cachedRegistry(v.compare), plainRegistry(v.compare);
        CodeAllocator cached(cachedRegistry, v.variant);
        PlainAllocator plain(plainRegistry, v.variant);
        for (std::size_t i = 0; i < names.size(); ++i) {
            const std::string expected = plain.allocate(names[i]);
            ASSERT_EQ(cached.allocate(names[i]), expected) << "candidate " << i << ": " << names[i];
        }
    }
}

}  // namespace
}  // namespace qv::tables
