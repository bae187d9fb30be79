#include "xml/element_stream.h"

#include <string_view>

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlversion.h>

#include "base/cp1252.h"
#include "base/file.h"
#include "xml/document_internal.h"

namespace qv::xml {

using namespace detail;

namespace {

// The steps of an absolute child path, UTF-8 as the document holds names; none for a path that
// is not one ("//", a trailing "/"), which then matches nothing, as in selectNodes.
std::vector<std::string> stepsOf(const std::string& path) {
    std::vector<std::string> steps;
    if (path.size() < 2 || path[0] != '/') return {};
    std::string_view rest(path);
    rest.remove_prefix(1);
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        if (step.empty()) return {};
        steps.push_back(cp1252ToUtf8(step));
        if (slash == std::string_view::npos) return steps;
        rest.remove_prefix(slash + 1);
    }
}

}  // namespace

bool streamElements(const std::string& path, const std::vector<std::string>& paths,
                    const std::function<void(std::size_t, const Node&)>& visit, std::string& rootName) {
    rootName.clear();
    FileInput input;
    if (input.file.open(path, base::OpenMode::Read)) return false;
    registerEncodings();
    silenceLibxml();
    // The options of Document::load, so that what an element holds is what the tree holds.
    xmlTextReaderPtr reader = xmlReaderForIO(FileInput::readPiece, nullptr, &input, nullptr, nullptr,
                                             XML_PARSE_NONET | XML_PARSE_COMPACT);
    if (!reader) return false;
    xmlTextReaderSetStructuredErrorHandler(reader, ignoreErrors, nullptr);

    std::vector<std::vector<std::string>> steps;
    steps.reserve(paths.size());
    for (const auto& p : paths) steps.push_back(stepsOf(p));
    // For each element open on the way down, the paths that still lead through it; the root's
    // parent lets every path through.
    std::vector<std::vector<std::size_t>> through(1);
    for (std::size_t i = 0; i < steps.size(); ++i)
        if (!steps[i].empty()) through[0].push_back(i);

    bool ok = true;
    bool sawRoot = false;
    std::vector<std::size_t> here, ending;
    int status = xmlTextReaderRead(reader);
    while (ok && status == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const int depth = xmlTextReaderDepth(reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE || depth < 0) {
            ok = false;
            break;
        }
        if (type == XML_READER_TYPE_END_ELEMENT) {
            if (static_cast<std::size_t>(depth) + 2 == through.size()) through.pop_back();
            status = xmlTextReaderRead(reader);
            continue;
        }
        if (type != XML_READER_TYPE_ELEMENT) {
            status = xmlTextReaderRead(reader);
            continue;
        }
        xmlNodePtr node = xmlTextReaderCurrentNode(reader);
        if (!node) {
            ok = false;
            break;
        }
        const auto level = static_cast<std::size_t>(depth);
        if (level == 0) {
            rootName = Node(node).name();
            sawRoot = true;
        }
        // Elements are only met here at a depth whose parent is on a path (others are passed
        // over whole).
        here.clear();
        ending.clear();
        if (level + 1 == through.size()) {
            for (const std::size_t i : through[level]) {
                if (!elementNamed(node, steps[i][level])) continue;
                (steps[i].size() == level + 1 ? ending : here).push_back(i);
            }
        }
        const bool empty = xmlTextReaderIsEmptyElement(reader) == 1;
        if (here.empty() && !ending.empty()) {
            // The element whole, then past it: the reader frees it as it goes on.
            xmlNodePtr whole = xmlTextReaderExpand(reader);
            if (!whole) {
                ok = false;
                break;
            }
            for (const std::size_t i : ending) visit(i, Node(whole));
            status = xmlTextReaderNext(reader);
            continue;
        }
        for (const std::size_t i : ending) visit(i, Node(node));
        if (here.empty()) {
            status = xmlTextReaderNext(reader);
            continue;
        }
        if (!empty) through.push_back(here);
        status = xmlTextReaderRead(reader);
    }
    ok = ok && status == 0 && sawRoot && !input.error;
    xmlFreeTextReader(reader);
    return ok;
}

}  // namespace qv::xml
