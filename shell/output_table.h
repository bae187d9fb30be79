// A table written by one builder, open from construction until finish(). It counts the records
// it posts, so that the run's report tells how many each table received, and the report names
// each text that a field of a posted record could not hold whole.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/export_driver.h"
#include "tables/codes.h"
#include "tables/dbf.h"

namespace qv::shell {

class OutputTable {
public:
    // Re-creates NAME in the run's directory with the layout and opens it.
    OutputTable(BuildContext& ctx, std::string name, const tables::Layout& layout);
    // Opens NAME as an earlier builder of the run left it, to append after its
    // `alreadyWritten` records.
    OutputTable(BuildContext& ctx, std::string name, std::size_t alreadyWritten);

    // The table itself, for what the calls below do not cover.
    tables::Table* operator->() { return &table_; }
    void append() { table_.append(); }
    void set(const std::string& field, const std::string& value) { table_.setText(field, value); }
    // A column found once, for a builder that sets it in every record.
    tables::Table::Field field(std::string_view name) const { return table_.field(name); }
    void set(tables::Table::Field field, std::string_view value) { table_.setText(field, value); }
    void post();

    // When the code the allocator just gave had to be numbered to stay unique, the report
    // names it with the code it would have had and the name (Windows-1252) it stands for.
    void noteCode(const tables::CodeAllocator& allocator, const std::string& name);

    std::size_t written() const { return written_; }
    // Closes the table, leaving the report to a later builder that appends to it.
    void close() { table_.close(); }
    // Closes the table and reports its records.
    void finish();

private:
    void watchCuts();
    void reportCuts();

    BuildContext& ctx_;
    std::string name_;
    tables::Table table_;
    std::size_t written_ = 0;
    const char* codeField_ = nullptr;  // the column of the short code, in a table of codes
    // The texts cut in the record being filled: field and whole text (Windows-1252).
    std::vector<std::pair<std::string, std::string>> cuts_;
};

}  // namespace qv::shell
