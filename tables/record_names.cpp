#include "tables/record_names.h"

#include "base/cp1252.h"

namespace qv::tables {

namespace {
// The padding a text column strips on reading: blanks and zero bytes. Both are single bytes
// in UTF-8, never part of another character, so they are taken off a UTF-8 name as bytes.
bool isPadding(char32_t c) { return c == U' ' || c == U'\0'; }
}  // namespace

void RecordsByName::add(std::u32string_view name, std::size_t width, std::size_t recordNumber) {
    if (name.size() > width) name = name.substr(0, width);
    while (!name.empty() && isPadding(name.back())) name.remove_suffix(1);
    // Each unit back to the bytes it came from, a malformed byte's unit to that byte: the
    // name as a lookup of the input's own text gives it.
    std::string utf8;
    utf8.reserve(name.size());
    for (char32_t unit : name) appendCharUtf8(utf8, unit);
    records_.try_emplace(std::move(utf8), recordNumber);
}

std::optional<std::size_t> RecordsByName::find(std::string_view utf8) const {
    // A value searched for keeps its trailing blanks out too, as a search of the table does.
    while (!utf8.empty() && isPadding(static_cast<unsigned char>(utf8.back()))) utf8.remove_suffix(1);
    const auto it = records_.find(utf8);
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

bool RecordsByName::go(Table& table, std::string_view utf8) const {
    const std::optional<std::size_t> record = find(utf8);
    return record && table.go(*record);
}

}  // namespace qv::tables
