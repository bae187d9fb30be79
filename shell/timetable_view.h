// The timetable that an import wrote, as one HTML page to look at before the file goes back to
// the school system: a grid per group, per teacher and per room, with a summary of what was
// placed, what clashes and what is missing. Both result formats: a Gestión Aula file with its
// `horario` and a SIGAD file with its `solucion_horario`. Names come from the input the
// timetable was made from, never the short codes.
#pragma once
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
// page that cannot be written, with the system's reason.
void writeTimetableViewFiles(const std::string& pagePath, const std::string& resultPath,
                             const std::string& inputPath, const std::vector<std::string>& leftOut,
                             bool withLeftOut);

// Where the page of a result file goes: beside it, the same name with ".html" in place of its
// extension (never the result file itself).
std::string timetableViewPath(const std::string& resultPath);

// The school's file that a result file was made from, by its name ("ResultadoQuorvel" + the
// input's name, in the same folder); empty when the name does not have that form.
std::string timetableInputOf(const std::string& resultPath);

}  // namespace qv::shell
