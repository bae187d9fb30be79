#include "shell/output_table.h"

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

void OutputTable::finish() {
    table_.close();
    ctx_.report.tableWritten(name_, written_);
}

}  // namespace qv::shell
