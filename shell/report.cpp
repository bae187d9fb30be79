/*
 * Gathers what a run has to tell, one list per kind, and turns it into one Spanish text at the
 * end. Most lines are worded when they are recorded, so render() mainly orders, counts and joins
 * them. Both destination methods set the same string, so the later call wins. The lists only grow
 * until clear(), so a second run without it would add to the first.
 */
#include "shell/report.h"

#include <cstdio>

#include "base/cp1252.h"
#include "base/text.h"

namespace qv::shell {

namespace {

// The character itself where it can be seen; a control or a line separator only by its number.
std::string characterShown(char32_t unit) {
    // Malformed bytes come as 0xDC80 to 0xDCFF, surrogates that no real character uses, so
    // subtracting 0xDC00 gives the byte back: 0xDCE9 becomes "el byte 0xE9, que no es UTF-8,". The
    // closing comma is there because characterReplaced() goes on with " en ".
    if (unit >= 0xDC80 && unit <= 0xDCFF) {
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned>(unit - 0xDC00));
        return std::string("el byte ") + byte + ", que no es UTF-8,";
    }
    char number[16];
    std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(unit));
    // The soft hyphen U+00AD goes by its number too, as it usually shows nothing.
    const bool visible = unit >= 0xA0 && unit != 0x2028 && unit != 0x2029 && unit != 0xAD;
    if (!visible) return number;
    return std::string(number) + " " + base::quoted(charToUtf8(unit));
}

}  // namespace

std::string elementPlace(const std::string& name, std::size_t number, long line, const std::string& detail) {
    std::string text = name + " nº " + std::to_string(number);
    std::string within;
    if (line > 0) within = "línea " + std::to_string(line);
    if (!detail.empty()) within += (within.empty() ? "" : ", ") + detail;
    if (!within.empty()) text += " (" + within + ")";
    return text;
}

// Tables keep the order of their first call, which render() follows. A table with 0 records still
// gets its line.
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

// Unlike tableWritten(), this does not add up: two calls with the same name give two lines.
void Report::elementsWritten(const std::string& element, std::size_t count) {
    elements_.emplace_back(element, count);
}

void Report::passedOver(const std::string& what) { skipped_.push_back(what); }

void Report::incomplete(const std::string& what) { incomplete_.push_back(what); }

// A line for each of thousands of codes in a large school: put together in one string of the
// right size, not through a temporary for every piece.
void Report::codeChanged(std::string_view table, std::string_view wanted, std::string_view given,
                         std::string_view name) {
    const std::string shownName = base::shortened(name);
    std::string line;
    // The 24 covers the fixed pieces, counted in UTF-8 bytes: 4 + 9 + 6 + 2 = 21, since each
    // guillemet takes two bytes and the arrow three.
    line.reserve(table.size() + wanted.size() + given.size() + shownName.size() + 24);
    line.append(table).append(": «").append(wanted).append("» → «").append(given).append("», «");
    line.append(shownName).append("»");
    codesChanged_.push_back(std::move(line));
}

void Report::textCut(const std::string& table, const std::string& field, std::size_t width, std::size_t record,
                     const std::string& code, const std::string& text) {
    std::string line = table + ", " + field + " del registro " + std::to_string(record);
    if (!code.empty()) line += " (" + base::quoted(code) + ")";
    // The length is counted in characters, to compare with the width: "año" is 3 characters but 4
    // bytes.
    line += ": " + std::to_string(width) + " de " + std::to_string(utf8ToChars(text).size()) + " caracteres, " +
            base::quoted(text);
    textsCut_.push_back(std::move(line));
}

void Report::characterReplaced(char32_t unit, const std::string& where) {
    charactersReplaced_.push_back(characterShown(unit) + " en " + where);
}

void Report::warning(const std::string& line) { warnings_.push_back(line); }

void Report::note(const std::string& line) { notes_.push_back(line); }

void Report::tablesWrittenIn(const std::string& folder) {
    destination_ = "Tablas escritas en la carpeta de intercambio " + base::quoted(folder) + ".";
}

void Report::fileWritten(const std::string& path) {
    destination_ = "Archivo escrito: " + base::quoted(path) + ".";
}

// A new list must be added here, in empty() and in render(), or its lines carry over or go unseen.
void Report::clear() {
    tables_.clear();
    elements_.clear();
    skipped_.clear();
    incomplete_.clear();
    codesChanged_.clear();
    textsCut_.clear();
    charactersReplaced_.clear();
    warnings_.clear();
    notes_.clear();
    destination_.clear();
}

std::string Report::render() const {
    std::string text;
    // The break goes before a line, not after it, so the text has no trailing newline and an empty
    // report renders as an empty string.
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
    // A warning may hold line breaks of its own, as that of inputMatchWarning() does; they pass
    // through with the indentation already in the text.
    for (const auto& warning : warnings_) line(warning);
    // Each kind as its count, then its lines: a large school can have many of one kind, and
    // the counts tell at once what the run changed.
    auto section = [&line](const char* heading, const std::vector<std::string>& lines) {
        // A kind with no lines leaves no heading either, so "Omitidos: 0" is not shown.
        if (lines.empty()) return;
        line(std::string(heading) + ": " + std::to_string(lines.size()));
        for (const auto& what : lines) line("  " + what);
    };
    section("Omitidos", skipped_);
    section("Incompletos", incomplete_);
    section("Códigos cambiados para que no se repitan", codesChanged_);
    section("Textos cortados a la anchura de su campo", textsCut_);
    section("Caracteres que Windows-1252 no tiene, escritos como «?»", charactersReplaced_);
    for (const auto& note : notes_) line(note);
    return text;
}

}  // namespace qv::shell
