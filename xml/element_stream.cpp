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

namespace detail {

PathWalk::PathWalk(const std::vector<std::string>& paths, const ElementVisitFunction& visit)
    : visit_(visit), through_(1) {
    steps_.reserve(paths.size());
    for (const auto& p : paths) steps_.push_back(stepsOf(p));
    for (std::size_t i = 0; i < steps_.size(); ++i)
        if (!steps_[i].empty()) through_[0].push_back(i);
}

PathWalk::Want PathWalk::wants(const xmlNode* element, int depth) {
    here_.clear();
    ending_.clear();
    if (depth < 0) return Want::Nothing;
    const auto level = static_cast<std::size_t>(depth);
    // Only an element whose parent is on a path can be on one.
    if (level + 1 == through_.size()) {
        for (const std::size_t i : through_[level]) {
            if (!elementNamed(element, steps_[i][level])) continue;
            (steps_[i].size() == level + 1 ? ending_ : here_).push_back(i);
        }
    }
    if (!here_.empty()) return Want::Start;
    return ending_.empty() ? Want::Nothing : Want::Whole;
}

void PathWalk::visitEnding(xmlNode* element) {
    for (const std::size_t i : ending_) visit_(i, Node(element));
}

void PathWalk::expanded(xmlNode* element, int depth) {
    const Want want = wants(element, depth);
    if (want == Want::Nothing) return;
    visitEnding(element);
    if (want == Want::Whole) return;
    // No deeper than the paths go: the children of an element no path leads through are not
    // looked at.
    enter();
    for (xmlNodePtr child = element->children; child; child = child->next)
        if (isElement(child)) expanded(child, depth + 1);
    through_.pop_back();
}

int PathWalk::element(xmlTextReaderPtr reader, int depth) {
    xmlNodePtr node = xmlTextReaderCurrentNode(reader);
    if (!node || depth < 0) return -1;
    // Elements are only met here at a depth whose parent is on a path (others are passed over
    // whole).
    const Want want = wants(node, depth);
    if (want == Want::Whole) {
        // The element whole, then past it: the reader frees it as it goes on.
        xmlNodePtr whole = xmlTextReaderExpand(reader);
        if (!whole) return -1;
        visitEnding(whole);
        return xmlTextReaderNext(reader);
    }
    if (want == Want::Nothing) return xmlTextReaderNext(reader);
    visitEnding(node);
    if (xmlTextReaderIsEmptyElement(reader) != 1) enter();
    return xmlTextReaderRead(reader);
}

bool PathWalk::enterRoot(const xmlNode* root) {
    here_.clear();
    if (through_.size() != 1) return false;
    for (const std::size_t i : through_[0])
        if (steps_[i].size() > 1 && elementNamed(root, steps_[i][0])) here_.push_back(i);
    if (here_.empty()) return false;
    through_.push_back(here_);
    return true;
}

void PathWalk::endElement(int depth) {
    if (depth >= 0 && static_cast<std::size_t>(depth) + 2 == through_.size()) through_.pop_back();
}

int PathWalk::next(xmlTextReaderPtr reader, int type, int depth) {
    if (type == XML_READER_TYPE_ELEMENT) return element(reader, depth);
    if (type == XML_READER_TYPE_END_ELEMENT) endElement(depth);
    return xmlTextReaderRead(reader);
}

}  // namespace detail

bool streamElements(const std::string& path, const std::vector<std::string>& paths,
                    const ElementVisitFunction& visit, std::string& rootName) {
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

    PathWalk walk(paths, visit);
    bool ok = true;
    bool sawRoot = false;
    int status = xmlTextReaderRead(reader);
    while (ok && status == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const int depth = xmlTextReaderDepth(reader);
        if (type == XML_READER_TYPE_DOCUMENT_TYPE || depth < 0) {
            ok = false;
            break;
        }
        if (type == XML_READER_TYPE_ELEMENT && depth == 0) {
            rootName = Node(xmlTextReaderCurrentNode(reader)).name();
            sawRoot = true;
        }
        status = walk.next(reader, type, depth);
    }
    ok = ok && status == 0 && sawRoot && !input.error;
    xmlFreeTextReader(reader);
    return ok;
}

}  // namespace qv::xml
