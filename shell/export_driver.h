// The export driver: asks for the school's XML file, loads it once and runs the converter's
// table builders in their fixed order.
//
// The builders write into a staging folder inside the exchange directory; only when every
// one has finished do the new tables replace the old ones, all of them or none, also across a
// crash (tables/exchange_dir.h). One conversion at a time uses the directory. A run that stops
// on an error leaves the exchange directory as it was.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shell/report.h"
#include "shell/session.h"
#include "xml/document.h"
#include "xml/lost_characters.h"

namespace qv::shell {

// What a builder works with.
struct BuildContext {
    const xml::Document& doc;
    std::string dir;  // where this run's tables are written and looked up (the staging folder)
    Report& report;
    xml::LostCharacterWatch* lostCharacters = nullptr;  // the run's, when it watches

    // An element of the input that the builder leaves out of its table: the report names it by
    // its number among the elements the builder reads (from 1), its line and the reason; no
    // character of it counts as written as "?".
    void passOver(const xml::Node& element, std::size_t number, const std::string& reason,
                  const std::string& detail = {});
    // How the report names an element the builder reads: its tag, its number, its line and the
    // detail (elementPlace).
    static std::string placeOf(const xml::Node& element, std::size_t number, const std::string& detail = {});
    // An element written all the same with something it names left out: named as above, with
    // what is missing.
    void incomplete(const xml::Node& element, std::size_t number, const std::string& missing,
                    const std::string& detail = {});
    // The element the builder is reading values from: a value that is no number (ValueError)
    // stops the run with its place, as placeOf names it. Each builder starts with none.
    void at(const xml::Node& element, std::size_t number) {
        current = element;
        currentNumber = number;
    }
    xml::Node current{};
    std::size_t currentNumber = 0;
};

// Writes one table (or checks the document) of the run.
using Builder = std::function<void(BuildContext&)>;

// Called once per run, so that each run gets fresh registries and state.
using BuilderFactory = std::function<std::vector<Builder>()>;

// What is made of the new tables beside them (the command line's codes file): given the folder
// that holds them, once every builder has finished and before they replace the old ones, while
// the exchange directory is still the run's own. An error stops the run, no table replaced.
using StagedTables = std::function<void(const std::string& folder)>;

// What the export button does: dialog, missing file, load (a malformed file is reported and no table is
// touched), busy cursor, the builders, "Proceso finalizado".
Outcome exportar(Session& session, const BuilderFactory& builders, const StagedTables& staged = {});

// The same steps without the dialog and the messages: stage, run the builders, commit.
// Throws qv::Error; the exchange directory is unchanged on an error. (For tools and tests.)
void runBuilders(const xml::Document& doc, const std::string& exchangeDir,
                 const std::vector<Builder>& builders, Report& report, const StagedTables& staged = {});

}  // namespace qv::shell
