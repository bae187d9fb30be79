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
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tables/dbf.h"

namespace qv::tables {

class RecordsByName {
public:
    // Notes a record under the value that a text column `width` characters wide keeps of
    // `name` (base/cp1252.h's units): its first `width` characters without the trailing
    // blanks, which the column cannot tell from its padding. A text longer than the column
    // therefore leads to no record, not even its own, as a search of the stored values finds
    // none for it. The first record noted under a value keeps it, as a search in stored order
    // finds the first.
    void add(std::u32string_view name, std::size_t width, std::size_t recordNumber);

    // The number (Table::recordNumber) of the record the name, UTF-8 as the input holds it,
    // leads to. A name is looked up as it is, without a conversion: UTF-8 holds each sequence
    // of characters in one way only, so two names are the same characters exactly when they
    // are the same bytes.
    std::optional<std::size_t> find(std::string_view utf8) const;

    // Makes that record current in `table`, the table these records were noted for; false,
    // and the current record unchanged, when the name leads to none.
    bool go(Table& table, std::string_view utf8) const;

private:
    // A name's bytes, hashed and compared as a view, so that a lookup copies nothing.
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> records_;  // by UTF-8
};

}  // namespace qv::tables
