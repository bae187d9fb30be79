#include "gestion_aula/common.h"

#include <climits>
#include <utility>

#include "base/error.h"
#include "base/cp1252.h"
#include "base/text.h"

namespace qv::ga {

// Trimming the UTF-8 bytes of code 0 to 32 trims the same characters: every byte of a longer
// character is 0x80 or above, and none becomes a control in Windows-1252. Most texts lie in one
// piece in the document: they are trimmed there and copied once.
std::string trimmedText(const xml::Node& node) {
    if (const auto inPlace = node.textUtf8InPlace()) return utf8ToCp1252(trimControls(*inPlace));
    return trimControls(node.text());
}

std::string trimmedTextUtf8(const xml::Node& node) {
    if (const auto inPlace = node.textUtf8InPlace()) return trimControls(*inPlace);
    return trimControls(node.textUtf8());
}

std::string childTextUtf8(const xml::Node& node, const char* name) {
    const xml::Node found = node.firstChild(name);
    return found.isNull() ? std::string() : trimmedTextUtf8(found);
}

namespace {

// The first element, in document order, reached from node through children of the names in
// [step, end): every child of each name is followed, as a path selection follows them.
xml::Node firstOnPath(const xml::Node& node, const char* const* step, const char* const* end) {
    if (step == end) return node;
    if (step + 1 == end) return node.firstChild(*step);  // the usual one-name path, without a list
    for (const xml::Node& child : node.children(*step)) {
        const xml::Node found = firstOnPath(child, step + 1, end);
        if (!found.isNull()) return found;
    }
    return {};
}

}  // namespace

std::string childText(const xml::Node& node, std::initializer_list<const char*> path) {
    const xml::Node found = firstOnPath(node, path.begin(), path.end());
    return found.isNull() ? std::string() : trimmedText(found);
}

std::string leftOf(const std::string& text, std::size_t n) {
    return text.size() <= n ? text : text.substr(0, n);
}

void noteNameGivenTwice(shell::BuildContext& ctx, const xml::Node& element, std::size_t number,
                        const std::string& nameUtf8, const tables::RecordsByName& byName, const char* table) {
    if (nameUtf8.empty()) return;
    if (const auto earlier = byName.find(nameUtf8))
        ctx.report.note(ctx.placeOf(element, number) + ": su nombre " + base::quoted(base::shortened(nameUtf8)) +
                        " es también el del registro " + std::to_string(*earlier) + " de " + table +
                        ", y las sesiones que lo nombran irán a aquel.");
}

int toWholeNumber(const std::string& cp1252) {
    auto fail = [&]() -> int { throw ValueError("'" + base::shortened(cp1252ToUtf8(cp1252)) + "' no es un valor entero válido"); };
    std::size_t i = 0;
    while (i < cp1252.size() && cp1252[i] == ' ') ++i;
    bool negative = false;
    if (i < cp1252.size() && (cp1252[i] == '+' || cp1252[i] == '-')) {
        negative = cp1252[i] == '-';
        ++i;
    }
    if (i == cp1252.size()) return fail();
    long long value = 0;
    for (; i < cp1252.size(); ++i) {
        const char c = cp1252[i];
        if (c < '0' || c > '9') return fail();
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) return fail();
    }
    if (negative) value = -value;
    if (value > INT_MAX || value < INT_MIN) return fail();
    return static_cast<int>(value);
}

void openLookup(shell::BuildContext& ctx, tables::Table& table, const std::string& name) {
    table.open(ctx.dir, name, tables::Table::Mode::Exclusive);
}

}  // namespace qv::ga
