// What the two write-backs do alike, and the export driver with them where it loads a file:
// where the result is saved, how a document that did not load is reported, and how the
// exchange tables are held while the timetable is read from them.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "shell/export_driver.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::shell {

// The output beside the input: "ResultadoQuorvel" followed by the input's file name.
std::string writeBackPath(const std::string& input);

// The message for a document that did not load: the file, the parser's line and column when
// they are known, and what is wrong.
std::string invalidXmlMessage(const xml::LoadResult& loaded);

// The first step of an export: a document whose root element is not `rootName` is another kind
// of file (a SIGAD file given to Ferrondo, say). Its tables would all come out empty and replace
// a good export, so the run stops, naming the root found and the one expected, before any table
// is written. `school` names the kind of file in the message: "Gestión Aula", "SIGAD".
Builder rootCheck(const std::string& school, const std::string& rootName);

// How the report names a record of SOLUC, before what it says of it: "la colocación nº 3 de SOLUC: ".
std::string placementPlace(std::size_t record);

// What a write-back says of a SOLUC record that Quorvel left unplaced, its day or period read as 0:
// "(día 0)", or "(día en blanco)" for a field that holds nothing. `what` is "día" or "hora".
std::string unplacedReason(const tables::Table& soluc, tables::Table::Field field, const char* what);

// Calls `each(record)` for every record of SOLUC, in stored order. A field that holds no number
// (a damaged or hand-edited SOLUC) stops the run, and the message then says which record it is:
// among thousands of placements the user could not find it otherwise.
template <class Each>
void forEachPlacement(tables::Table& soluc, Each&& each) {
    for (soluc.first(); !soluc.eof(); soluc.next()) {
        const std::size_t record = soluc.recordNumber();
        try {
            each(record);
        } catch (const ValueError& e) {
            throw ValueError(std::string(e.what()) + ", en la colocación nº " + std::to_string(record) +
                             " de SOLUC.");
        }
    }
}

// Exchange tables held for exclusive use, as the timetabler must have let go of them. They are
// opened in the order given, so that the engine's message names the first one that is missing
// or held by another program, and closed in that same order, also when the run stops half-way,
// so that the timetabler finds them all free afterwards.
class ExchangeTables {
public:
    ExchangeTables(const std::string& dir, const std::vector<const char*>& names);
    ~ExchangeTables();  // closes what is still open; a failure then is not reported
    ExchangeTables(const ExchangeTables&) = delete;
    ExchangeTables& operator=(const ExchangeTables&) = delete;

    // One of the tables, by the name it was opened with.
    tables::Table& operator[](std::string_view name);

    // Closes them all; a failure to write one back stops the run.
    void close();

private:
    void closeQuietly() noexcept;

    std::vector<std::pair<std::string, std::unique_ptr<tables::Table>>> tables_;
};

}  // namespace qv::shell
