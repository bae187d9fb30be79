// Showing an exchange table to a person: its records as CSV or as an aligned text table, and
// its layout. Any table the engine reads (dBase III to 7) can be shown; text comes out in UTF-8.
#pragma once
#include <ostream>
#include <string>
#include <string_view>

#include "tables/dbf.h"

namespace qv::tables {

enum class PrintFormat { Csv, Text };

// One CSV field: UTF-8 in, quoted (with its quotes doubled) when it holds a separator, a
// quote, a line break or blanks at either end, so that a spreadsheet reads it back unchanged.
std::string csvField(std::string_view utf8);

// "dBase III", "dBase IV", "dBase V", "dBase 7" … from the first byte of a .DBF file.
std::string dbaseLevelName(unsigned char version);

// The records of an open table, a header row of field names first. Numbers without the blanks
// that align them in the column; deleted records are left out.
void printRecords(Table& table, PrintFormat format, std::ostream& out);

// The layout of an open table: one row per field (name, type, width, decimals), preceded in
// the text form by a line with the level and the number of records.
void printLayout(Table& table, const std::string& level, PrintFormat format, std::ostream& out);

}  // namespace qv::tables
