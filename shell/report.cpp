#include "shell/report.h"

#include "base/text.h"

namespace qv::shell {

void Report::tableWritten(const std::string& table, std::size_t records) {
    // A table filled by two builders (subjects, then the tasks appended) is one line.
    for (auto& entry : tables_) {
        if (entry.first == table) {
            entry.second += records;
            return;
        }
    }
    tables_.emplace_back(table, records);
}

void Report::elementsWritten(const std::string& element, std::size_t count) {
    elements_.emplace_back(element, count);
}

void Report::passedOver(const std::string& what) { skipped_.push_back(what); }

void Report::incomplete(const std::string& what) { incomplete_.push_back(what); }

void Report::codeChanged(const std::string& table, const std::string& wanted, const std::string& given,
                         const std::string& name) {
    codesChanged_.push_back(table + ": " + base::quoted(wanted) + " → " + base::quoted(given) + ", " +
                            base::quoted(base::shortened(name)));
}

void Report::note(const std::string& line) { notes_.push_back(line); }

void Report::tablesWrittenIn(const std::string& folder) {
    destination_ = "Tablas escritas en la carpeta de intercambio " + base::quoted(folder) + ".";
}

void Report::fileWritten(const std::string& path) {
    destination_ = "Archivo escrito: " + base::quoted(path) + ".";
}

void Report::clear() {
    tables_.clear();
    elements_.clear();
    skipped_.clear();
    incomplete_.clear();
    codesChanged_.clear();
    notes_.clear();
    destination_.clear();
}

std::string Report::render() const {
    std::string text;
    auto line = [&text](const std::string& s) {
        if (!text.empty()) text += '\n';
        text += s;
    };
    if (!destination_.empty()) line(destination_);
    for (const auto& [table, records] : tables_)
        line(table + ": " + std::to_string(records) +
             (records == 1 ? " registro escrito" : " registros escritos"));
    for (const auto& [element, count] : elements_)
        line("«" + element + "»: " + std::to_string(count) +
             (count == 1 ? " elemento escrito" : " elementos escritos"));
    for (const auto& what : skipped_) line("Omitido: " + what);
    for (const auto& what : incomplete_) line("Incompleto: " + what);
    // Their count first: a large school can have many.
    if (!codesChanged_.empty()) {
        line("Códigos cambiados para que no se repitan: " + std::to_string(codesChanged_.size()));
        for (const auto& what : codesChanged_) line("  " + what);
    }
    for (const auto& note : notes_) line(note);
    return text;
}

}  // namespace qv::shell
