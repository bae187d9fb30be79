#include "shell/output_table.h"

#include "base/cp1252.h"

namespace qv::shell {

OutputTable::OutputTable(BuildContext& ctx, std::string name, const tables::Layout& layout)
    : ctx_(ctx), name_(std::move(name)) {
    tables::createTable(ctx_.dir, name_, layout);
    table_.open(ctx_.dir, name_);
}

OutputTable::OutputTable(BuildContext& ctx, std::string name, std::size_t alreadyWritten)
    : ctx_(ctx), name_(std::move(name)), written_(alreadyWritten) {
    table_.open(ctx_.dir, name_);
}

void OutputTable::post() {
    table_.post();
    ++written_;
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
