// What Maltesor's table builders share: the table they write, the attributes they read and
// the registries that keep their codes unique.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "shell/export_driver.h"
#include "tables/codes.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::sigad::detail {

// The attribute's text without surrounding blanks; an absent attribute reads as empty.
std::string attr(const xml::Node& element, const char* name);
// The same, or nullopt when the element lacks the attribute.
std::optional<std::string> attrIfPresent(const xml::Node& element, const char* name);

// A builder's own table: re-created empty with its layout, open for appending, and counting
// what it posts. finish() closes it and reports the records written.
class OutputTable {
public:
    OutputTable(shell::BuildContext& ctx, std::string name, const tables::Layout& layout);
    tables::Table& operator*() { return table_; }
    tables::Table* operator->() { return &table_; }
    void post();
    void finish();

private:
    shell::BuildContext& ctx_;
    std::string name_;
    tables::Table table_;
    std::size_t written_ = 0;
};

// "dmaterias 3 (codigo 'M01')": how a passed-over element is named in the report (UTF-8).
std::string describeElement(const char* element, std::size_t index, const std::string& codigo);

// The code variants of the builders. Every one keeps the codes it writes unique.
tables::CodeVariant subjectsVariant();  // probe the first 10, stem of 9, cut 8+2
tables::CodeVariant teachersVariant();  // stem of 9, no 8+2 cut
tables::CodeVariant roomsVariant();     // stem of 8, cut 8+2
tables::CodeVariant groupsVariant();    // stem of 9, cut 8+2

}  // namespace qv::sigad::detail
