// The timetable's page: the HTML that shows a timetable, grid by grid, with its summary.
#pragma once
#include <string>
#include <vector>

#include "shell/timetable_model.h"

namespace qv::shell::timetable {

// The page of `t` as text. `resultName` and `inputName` (UTF-8) label it; `leftOut` holds the
// import's lines for placements it did not write, `withLeftOut` whether that report exists.
std::string renderPage(const Timetable& t, const std::string& resultName, const std::string& inputName,
                       const std::vector<std::string>& leftOut, bool withLeftOut);

// The same page written into its file as it is made, whole or not at all.
void writePageFile(const std::string& pagePath, const Timetable& t, const std::string& resultName,
                   const std::string& inputName, const std::vector<std::string>& leftOut, bool withLeftOut);

}  // namespace qv::shell::timetable
