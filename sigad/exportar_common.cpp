#include "sigad/exportar_common.h"

#include "sigad/clipper.h"
#include "xml/cp1252.h"

namespace qv::sigad::detail {

std::string attr(const xml::Node& element, const char* name) {
    return attrIfPresent(element, name).value_or(std::string());
}

std::optional<std::string> attrIfPresent(const xml::Node& element, const char* name) {
    auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return Clipper::AllTrim(*value);
}

OutputTable::OutputTable(shell::BuildContext& ctx, std::string name, const tables::Layout& layout)
    : ctx_(ctx), name_(std::move(name)) {
    tables::createTable(ctx_.dir, name_, layout);
    table_.open(ctx_.dir, name_, tables::Table::Mode::Shared);
}

void OutputTable::post() {
    table_.post();
    ++written_;
}

void OutputTable::finish() {
    table_.close();
    ctx_.report.tableWritten(name_, written_);
}

std::string describeElement(const char* element, std::size_t index, const std::string& codigo) {
    std::string text = std::string(element) + " " + std::to_string(index + 1);
    if (!codigo.empty()) text += " (codigo '" + cp1252ToUtf8(codigo) + "')";
    return text;
}

using tables::CodeVariant;

CodeVariant subjectsVariant() {
    CodeVariant v;
    v.stem = CodeVariant::Stem::First9;
    v.probeWidth = tables::kCodeWidth;
    v.cut8plus2 = true;
    return v;
}

CodeVariant teachersVariant() {
    CodeVariant v;
    v.stem = CodeVariant::Stem::First9;
    v.cut8plus2 = false;
    return v;
}

CodeVariant roomsVariant() {
    CodeVariant v;
    v.stem = CodeVariant::Stem::First8;
    v.cut8plus2 = true;
    return v;
}

CodeVariant groupsVariant() {
    CodeVariant v;
    v.stem = CodeVariant::Stem::First9;
    v.cut8plus2 = true;
    return v;
}

}  // namespace qv::sigad::detail
