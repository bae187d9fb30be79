// What a run tells the user besides its messages: where the result went, per table the records
// written (per element for a write-back), each element passed over with the reason, each one
// written with something missing, each code numbered to stay unique, each text cut to its
// column and each character written as "?". A long report stays readable: each kind comes as
// its count, then its lines. Texts are UTF-8.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::shell {

// How the report names an element of the input: its tag, its number among the elements of its
// kind that the run read (from 1), its line where known (0: unknown) and any detail that helps
// find it: "dmaterias nº 4 (línea 12, codigo '1204')".
std::string elementPlace(const std::string& name, std::size_t number, long line, const std::string& detail = {});

class Report {
public:
    void tableWritten(const std::string& table, std::size_t records);
    // The elements of one name that a write-back put into its output.
    void elementsWritten(const std::string& element, std::size_t count);
    void passedOver(const std::string& what);  // one line, naming the element and the reason
    // Written all the same, with a value left empty: one line, naming it and what is missing.
    void incomplete(const std::string& what);
    // A short code that had to be numbered to stay unique in its table: the code the record
    // would have had, the one it got and the name it stands for.
    void codeChanged(std::string_view table, std::string_view wanted, std::string_view given,
                     std::string_view name);
    // A text that its table's field could not hold whole: the table, the field and its width,
    // the record (its number, and its code in a table of codes, else empty) and the whole text.
    void textCut(const std::string& table, const std::string& field, std::size_t width, std::size_t record,
                 const std::string& code, const std::string& text);
    // A character of the input that Windows-1252 lacks, written as "?" (a malformed byte as
    // utf8ToChars gives it), and where it stands in the input.
    void characterReplaced(char32_t unit, const std::string& where);
    // What puts the whole result in doubt ("Atención: …": a timetable older than the tables, a
    // file other than the one exported): shown right after the counts, before the lists, so
    // that a report of hundreds of lines does not hide it at its end.
    void warning(const std::string& line);
    // Anything else the user should know of a run that completed, shown last as it stands.
    void note(const std::string& line);
    // Where the result went, the report's first line: the exchange folder that received the
    // tables, or the file written.
    void tablesWrittenIn(const std::string& folder);
    void fileWritten(const std::string& path);
    void clear();

    const std::vector<std::pair<std::string, std::size_t>>& tables() const { return tables_; }
    const std::vector<std::pair<std::string, std::size_t>>& elements() const { return elements_; }
    const std::vector<std::string>& skipped() const { return skipped_; }
    const std::vector<std::string>& incompletes() const { return incomplete_; }
    const std::vector<std::string>& codesChanged() const { return codesChanged_; }
    const std::vector<std::string>& textsCut() const { return textsCut_; }
    const std::vector<std::string>& charactersReplaced() const { return charactersReplaced_; }
    const std::string& destination() const { return destination_; }
    bool empty() const {
        return destination_.empty() && tables_.empty() && elements_.empty() && skipped_.empty() &&
               incomplete_.empty() && codesChanged_.empty() && textsCut_.empty() && charactersReplaced_.empty() &&
               warnings_.empty() && notes_.empty();
    }
    std::string render() const;  // Spanish, one line each

private:
    std::string destination_;
    std::vector<std::pair<std::string, std::size_t>> tables_;
    std::vector<std::pair<std::string, std::size_t>> elements_;
    std::vector<std::string> skipped_;
    std::vector<std::string> incomplete_;
    std::vector<std::string> codesChanged_;
    std::vector<std::string> textsCut_;
    std::vector<std::string> charactersReplaced_;
    std::vector<std::string> warnings_;
    std::vector<std::string> notes_;
};

}  // namespace qv::shell
