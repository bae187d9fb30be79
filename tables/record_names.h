// For one export: the record of a table that each name leads to, decided on the name as the
// input holds it.
//
// The tables are Windows-1252, so a character the code page lacks is written as "?": the
// teachers 王 and 李 are both "?" in the table, and a search of the table by that text would
// give the sessions of the one to the other. The builder that writes a table notes here, for
// each record, the name it has in the input's own characters; a later builder goes from a
// name of the input to its record through these, and reads the record from the table.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tables/dbf.h"

namespace qv::tables {

class RecordsByName {
public:
    // Notes a record under the value that a text column `width` characters wide keeps of
    // `name`: its first `width` characters without the trailing blanks, which the column
    // cannot tell from its padding. A text longer than the column therefore leads to no
    // record, not even its own, as a search of the stored values finds none for it. The first
    // record noted under a value keeps it, as a search in stored order finds the first.
    void add(std::u32string_view name, std::size_t width, std::size_t recordNumber);

    // The number (Table::recordNumber) of the record the name leads to.
    std::optional<std::size_t> find(std::u32string_view name) const;

    // Makes that record current in `table`, the table these records were noted for; false,
    // and the current record unchanged, when the name leads to none.
    bool go(Table& table, std::u32string_view name) const;

private:
    std::unordered_map<std::u32string, std::size_t> records_;
};

}  // namespace qv::tables
