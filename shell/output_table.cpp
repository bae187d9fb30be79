/*
 * Fills one table record by record and gives the run's report its record total, cut texts and
 * renumbered codes. Cuts heard while fields are set gather in cuts_ until post() ties them to a
 * record number and empties the list. finish() comes last, as it closes the table before reporting
 * the total.
 */
#include "shell/output_table.h"

#include "base/cp1252.h"
#include "base/text.h"

namespace qv::shell {

OutputTable::OutputTable(BuildContext& ctx, std::string name, const tables::Layout& layout)
    : ctx_(ctx), name_(std::move(name)) {
    tables::createTable(ctx_.dir, name_, layout);
    table_.open(ctx_.dir, name_);
    watchCuts();
}

// Counting starts from the earlier total: 40 records already there and 5 posted here make finish()
// report 45.
OutputTable::OutputTable(BuildContext& ctx, std::string name, std::size_t alreadyWritten)
    : ctx_(ctx), name_(std::move(name)), written_(alreadyWritten) {
    table_.open(ctx_.dir, name_);
    watchCuts();
}

// A cut is only put down here, as cheaply as the engine tells it; the record it belongs to is
// known once posted.
void OutputTable::watchCuts() {
    // COD wins over ABREV; with neither, codeField_ stays null and cuts are reported with an empty
    // code.
    for (const char* field : {"COD", "ABREV"}) {
        if (table_.hasField(field)) {
            codeField_ = field;
            break;
        }
    }
    // The callback holds this, so the object must not move while the table can call it.
    table_.onTextCut([this](std::string_view field, std::string_view text) {
        cuts_.emplace_back(std::string(field), std::string(text));
    });
}

void OutputTable::post() {
    table_.post();
    ++written_;
    if (!cuts_.empty()) reportCuts();
}

void OutputTable::reportCuts() {
    const std::size_t record = table_.recordNumber();
    const std::string code = codeField_ ? cp1252ToUtf8(table_.text(codeField_)) : std::string();
    for (const auto& [field, text] : cuts_) {
        // Stays 0 when no column matches the upper-cased name.
        std::size_t width = 0;
        for (const tables::Column& column : table_.columns())
            if (column.name == base::upperAscii(field)) width = static_cast<std::size_t>(column.width);
        ctx_.report.textCut(name_, field, width, record, code, cp1252ToUtf8(text));
    }
    cuts_.clear();
}

void OutputTable::noteCode(const tables::CodeAllocator& allocator, const std::string& name) {
    if (!allocator.lastNumbered()) return;
    ctx_.report.codeChanged(name_, cp1252ToUtf8(allocator.lastWanted()), cp1252ToUtf8(allocator.lastCode()),
                            cp1252ToUtf8(name));
}

void OutputTable::finish() {
    table_.close();
    ctx_.report.tableWritten(name_, written_);
}

}  // namespace qv::shell
