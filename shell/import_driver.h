// "importar" for both programs: the timetable that the timetabler left in SOLUC, written back
// as an XML file beside the input. The driver does what both do alike — the reminder, the
// check for missing input, the exchange tables held for exclusive use, loading and checking the
// input, saving the output, the error handling and the report; each program gives only what
// builds its own elements.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shell/report.h"
#include "shell/session.h"
#include "shell/write_back.h"
#include "xml/document.h"

namespace qv::shell {

struct WriteBack {
    std::string reminder;        // shown before the file is chosen
    std::string missingMessage;  // shown when the input is missing
    std::string school;          // the kind of file, for messages: "Gestión Aula", "SIGAD"
    std::string rootName;        // the root element such a file has
    // Whether a missing SOLUC counts as missing input, as a missing XML file does.
    bool solucIsInput = false;
    // Held for exclusive use in this order (the timetabler must have let go of every one),
    // closed in the same order.
    std::vector<const char*> tables;
    // Whether `prepare` looks no deeper than the root's own attributes: the input is then read
    // as a stream, and the document holds the root without its content.
    bool rootOnly = false;
    // Whether `prepare` only adds to the root: the root's content is then copied from the input
    // into the output as it is written, never held whole.
    bool copiesContent = false;
    // Elements of the input that `prepare` reads beyond the root, given as the input is read as
    // a stream (rootOnly, copiesContent). An input read whole instead holds them in the document,
    // where `prepare` then finds them; what the visit gave is then to be forgotten.
    xml::ElementVisit inputElements;
    // Prepares the loaded document (its root checked already) and returns the element whose
    // content `write` gives.
    std::function<xml::Node(xml::Document&, ExchangeTables&, Report&)> prepare;
    // Writes the content, as the output file is saved.
    std::function<void(xml::ElementWriter&, ExchangeTables&, Report&)> write;
    // Whether the timetable's page goes beside the output ("ResultadoQuorvel<name>.html"),
    // for the user to look at the timetable before the school system loads it.
    bool timetablePage = false;
};

Outcome importar(Session& session, const WriteBack& writeBack);

// The message for a file whose root is not the one its kind of file has.
std::string wrongRootMessage(const std::string& path, const std::string& school, const std::string& found,
                             const std::string& expected);

}  // namespace qv::shell
