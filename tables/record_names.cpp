#include "tables/record_names.h"

namespace qv::tables {

void RecordsByName::add(std::u32string_view name, std::size_t width, std::size_t recordNumber) {
    if (name.size() > width) name = name.substr(0, width);
    // The padding a text column strips on reading: blanks and zero bytes.
    while (!name.empty() && (name.back() == U' ' || name.back() == U'\0')) name.remove_suffix(1);
    records_.try_emplace(std::u32string(name), recordNumber);
}

std::optional<std::size_t> RecordsByName::find(std::u32string_view name) const {
    // A value searched for keeps its trailing blanks out too, as a search of the table does.
    while (!name.empty() && (name.back() == U' ' || name.back() == U'\0')) name.remove_suffix(1);
    const auto it = records_.find(std::u32string(name));
    if (it == records_.end()) return std::nullopt;
    return it->second;
}

bool RecordsByName::go(Table& table, std::u32string_view name) const {
    const std::optional<std::size_t> record = find(name);
    return record && table.go(*record);
}

}  // namespace qv::tables
