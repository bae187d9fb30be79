// The timetable that an import wrote, as one HTML page to look at before the file goes back to
// the school system: a grid per group, per teacher and per room, with a summary of what was
// placed, what clashes and what is missing. Both result formats: a Gestión Aula file with its
// `horario` and a SIGAD file with its `solucion_horario`. Names come from the input the
// timetable was made from, never the short codes.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xml/document.h"

namespace qv::shell {

// The page for `result` (the file the import wrote) and `input` (the school's file it was made
// from). `leftOut` holds the import's lines for placements it did not write (UTF-8), shown as
// they stand; `withLeftOut` says whether that report was available at all. `resultName` and
// `inputName` (UTF-8) only label the page. Throws qv::Error when the two documents are not a
// result and its input of the same format.
std::string renderTimetableView(const xml::Document& result, const xml::Document& input,
                                const std::string& resultName, const std::string& inputName,
                                const std::vector<std::string>& leftOut, bool withLeftOut);

// The same page from the two files, written to `pagePath` whole or not at all. The files are
// read as streams and the page written as it is made, so that neither file's tree nor the
// page is ever held whole; a file the stream cannot take is read whole, as the documents above.
// A file that cannot be read or is not well-formed stops it with qv::Error naming the file; a
// page that cannot be written, with the system's reason. Returns what the page warns of first
// (UTF-8; empty when nothing): placements that name what the school's file lacks, which the
// user must hear of before the result goes to the school system.
std::string writeTimetableViewFiles(const std::string& pagePath, const std::string& resultPath,
                             const std::string& inputPath, const std::vector<std::string>& leftOut,
                             bool withLeftOut);

// The page of the result that an import is writing, made from what the import reads and writes
// rather than by reading both files again once the result is saved: the elements it shows are
// taken from the school's file as the import loads it, and the timetable as it passes into the
// result. Where that
// cannot give the page the files would give (a file the stream cannot take, a school's file that
// holds a timetable of its own that the result keeps, a text that the result's file cannot
// hold), `ready` says no and writeTimetableViewFiles makes the page from the files.
class ImportTimetablePage {
public:
    ImportTimetablePage();
    ~ImportTimetablePage();
    ImportTimetablePage(const ImportTimetablePage&) = delete;
    ImportTimetablePage& operator=(const ImportTimetablePage&) = delete;

    // What the page takes from the school's file, for the import's load to give it from its own
    // reading of the file.
    const xml::ElementVisit& inputElements() const;
    // Once the school's file is loaded: its root, whether the result keeps the input's content
    // beside the new timetable, and whether the load gave every element asked for.
    void inputLoaded(const std::string& rootName, bool keepsInput, bool elementsGiven);
    // Gives `content` a writer that writes into `out` and takes what the page shows as it
    // passes. `container` is the element of `result` whose content is being written.
    void write(xml::ElementWriter& out, const xml::Document& result, const xml::Node& container,
               const std::function<void(xml::ElementWriter&)>& content);
    // Whether the page can be made from what was read and written.
    bool ready() const;
    // The placements of a timetable that the school's file held already and the result keeps
    // beside the new one (0 when none, or when the load could not tell).
    std::size_t placementsKept() const;
    // The page, as writeTimetableViewFiles would write it for the saved result, and its warning.
    std::string writeFile(const std::string& pagePath, const std::string& resultPath, const std::string& inputPath,
                   const std::vector<std::string>& leftOut, bool withLeftOut);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Where the page of a result file goes: beside it, the same name with ".html" in place of its
// extension (never the result file itself).
std::string timetableViewPath(const std::string& resultPath);

// The school's file that a result file was made from, by its name ("ResultadoQuorvel" + the
// input's name, in the same folder); empty when the name does not have that form.
std::string timetableInputOf(const std::string& resultPath);

}  // namespace qv::shell
