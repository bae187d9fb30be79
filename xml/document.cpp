#include "xml/document.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <cstring>
#include <string_view>
#include <vector>

#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlversion.h>

#include "base/cp1252.h"
#include "base/file.h"
#include "base/system_error.h"
#include "base/text.h"
#include "xml/document_internal.h"
#include "xml/parse_error.h"

namespace qv::xml {

using namespace detail;

namespace {

xmlDocPtr newEmptyDoc() {
    xmlDocPtr doc = xmlNewDoc(BAD_CAST "1.0");
    if (doc) doc->_private = new DocState;
    return doc;
}

void freeDoc(xmlDocPtr doc) {
    if (!doc) return;
    if (DocState* state = stateOf(doc)) {
        for (xmlNodePtr n : state->orphans) {
            if (n->parent == nullptr) xmlFreeNode(n);
        }
        delete state;
        doc->_private = nullptr;
    }
    xmlFreeDoc(doc);
}

}  // namespace

namespace detail {

void forgetOrphan(xmlNodePtr node) {
    if (!node) return;
    DocState* state = stateOf(node->doc);
    if (!state) return;
    std::erase(state->orphans, node);
}

}  // namespace detail

namespace {

// Collects the parser's first error. The fatal one is what stopped the parse; a recoverable
// error before it (a namespace slip, say) explains less, so it is only the fallback.
struct ParseErrors {
    bool haveFatal = false;
    bool haveError = false;
    int fatalLine = 0;
    int errorLine = 0;
    int fatalColumn = 0;
    int errorColumn = 0;
    std::string fatalMessage;
    std::string errorMessage;
};

void collectError(void* userData, ErrorArg error) {
    // For parser errors libxml2 passes the parser context as user data.
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (!ctxt || !error || !ctxt->_private) return;
    auto* errors = static_cast<ParseErrors*>(ctxt->_private);
    if (error->level == XML_ERR_FATAL && !errors->haveFatal) {
        errors->haveFatal = true;
        errors->fatalLine = error->line;
        errors->fatalColumn = error->int2;
        errors->fatalMessage = describeParseError(*error);
    } else if (error->level == XML_ERR_ERROR && !errors->haveError) {
        errors->haveError = true;
        errors->errorLine = error->line;
        errors->errorColumn = error->int2;
        errors->errorMessage = describeParseError(*error);
    }
}


void ignoreGeneric(void*, const char*, ...) {}

}  // namespace

namespace detail {

// libxml2 prints what no handler takes (an encoding error while converting text, say) on the
// terminal: the converters report their errors themselves, as messages. The handlers are the
// calling thread's, so this is done before every parse and save, not once.
void silenceLibxml() {
    xmlSetGenericErrorFunc(nullptr, ignoreGeneric);
    xmlSetStructuredErrorFunc(nullptr, ignoreErrors);
}

}  // namespace detail

namespace {

// A reference that cannot be read as the text it stands for: to an external parsed entity,
// whose text is in a file of its own, or to an entity that nothing the parser read declares (the
// document type's declarations lie in a file of their own). Such files are never read (nothing
// is fetched while a school's file is read), and the reference would read as no text at all: a
// name or a code silently lost or cut. Found in an element's text or an attribute's value, or
// through the text of an internal entity referred to there.
struct UnreadableReference {
    xmlNodePtr node = nullptr;      // the reference, or the element whose attribute holds it
    const xmlChar* name = nullptr;  // the entity
    bool external = false;          // else not declared
};

// Whether the nodes from `first` on, their siblings and everything inside them hold such a
// reference; `checked` holds the internal entities whose text was gone through.
bool unreadableIn(xmlDocPtr doc, xmlNodePtr first, std::vector<xmlEntityPtr>& checked, UnreadableReference& found) {
    const xmlNodePtr top = first ? first->parent : nullptr;
    for (xmlNodePtr n = first; n;) {
        if (n->type == XML_ENTITY_REF_NODE) {
            // A reference's children are its entity's declaration, not content to go into.
            const xmlEntityPtr entity = xmlGetDocEntity(doc, n->name);
            bool unreadable = false;
            if (!entity || entity->etype == XML_EXTERNAL_GENERAL_PARSED_ENTITY) {
                found.name = n->name;
                found.external = entity != nullptr;
                unreadable = true;
            } else if (std::find(checked.begin(), checked.end(), entity) == checked.end()) {
                checked.push_back(entity);
                unreadable = unreadableIn(doc, entity->children, checked, found);
            }
            if (unreadable) {
                found.node = n;  // the outermost: the reference in the document
                return true;
            }
        } else if (n->type == XML_ELEMENT_NODE) {
            for (xmlAttrPtr a = n->properties; a; a = a->next) {
                if (unreadableIn(doc, a->children, checked, found)) {
                    found.node = n;
                    return true;
                }
            }
            if (n->children) {
                n = n->children;
                continue;
            }
        }
        while (n != top && !n->next) n = n->parent;
        if (n == top) break;
        n = n->next;
    }
    return false;
}

// Only a document type lets a reference through that the parser cannot read: other files are
// not gone through.
UnreadableReference unreadableReference(xmlDocPtr doc) {
    UnreadableReference found;
    std::vector<xmlEntityPtr> checked;
    if (doc->intSubset) unreadableIn(doc, xmlDocGetRootElement(doc), checked, found);
    return found;
}

// Parses with a fresh parser context into `doc_`, replacing what it held: read(ctxt) runs
// the parser over the input.
template <typename Read>
LoadResult parseInto(xmlDocPtr& doc_, Read read) {
    LoadResult result;
    freeDoc(doc_);
    doc_ = nullptr;

    registerEncodings();
    silenceLibxml();
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        doc_ = newEmptyDoc();
        result.message = "No hay memoria para leer el documento XML";
        return result;
    }
    ParseErrors errors;
    ctxt->_private = &errors;
    ctxt->sax->serror = collectError;
    xmlDocPtr doc = read(ctxt);
    // Errors inside an entity's replacement text are raised on a context of their own, which
    // the handler does not see; the outer context still keeps a copy as its last error.
    if (!doc && !errors.haveFatal && !errors.haveError) {
        if (const xmlError* last = xmlCtxtGetLastError(ctxt); last && last->code != XML_ERR_OK) {
            errors.haveFatal = true;
            errors.fatalLine = last->line;
            errors.fatalColumn = last->int2;
            errors.fatalMessage = describeParseError(*last);
        }
    }
    xmlFreeParserCtxt(ctxt);

    if (doc) {
        if (const UnreadableReference reference = unreadableReference(doc); reference.node) {
            result.line = static_cast<int>(xmlGetLineNo(reference.node));
            const xmlChar* dtd = doc->intSubset ? doc->intSubset->SystemID : nullptr;
            result.message = reference.external ? externalEntityFault(asChars(reference.name))
                                                : undeclaredEntityFault(asChars(reference.name), asChars(dtd));
            xmlFreeDoc(doc);
            doc_ = newEmptyDoc();
            return result;
        }
        doc->_private = new DocState;
        doc_ = doc;
        result.ok = true;
        return result;
    }
    doc_ = newEmptyDoc();
    if (errors.haveFatal) {
        result.line = errors.fatalLine;
        result.column = errors.fatalColumn;
        result.message = errors.fatalMessage;
    } else if (errors.haveError) {
        result.line = errors.errorLine;
        result.column = errors.errorColumn;
        result.message = errors.errorMessage;
    } else {
        result.message = "el documento no está bien formado";
    }
    return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Document

Document::Document() : doc_(newEmptyDoc()) {
    registerEncodings();
    silenceLibxml();
}

Document::~Document() { freeDoc(doc_); }

Document::Document(Document&& other) noexcept : doc_(other.doc_) { other.doc_ = nullptr; }

Document& Document::operator=(Document&& other) noexcept {
    if (this != &other) {
        freeDoc(doc_);
        doc_ = other.doc_;
        other.doc_ = nullptr;
    }
    return *this;
}

namespace {

LoadResult cannotRead(xmlDocPtr& doc, const std::string& path, std::error_code error) {
    freeDoc(doc);
    doc = newEmptyDoc();
    LoadResult result;
    result.unreadable = true;
    result.message = "No se puede leer el archivo " + base::quoted(path) + ": " + base::systemMessage(error);
    return result;
}

// A file whose declaration says another encoding than the one it is written in (its byte order
// mark, or its letters beyond ASCII): the fault is in the declaration, on the first line.
LoadResult misencoded(xmlDocPtr& doc, std::string message) {
    freeDoc(doc);
    doc = newEmptyDoc();
    LoadResult result;
    result.line = 1;
    result.message = std::move(message);
    return result;
}

}  // namespace

LoadResult Document::load(const std::string& path) {
    FileInput input;
    if (const std::error_code error = input.file.open(path, base::OpenMode::Read))
        return cannotRead(doc_, path, error);
    if (std::optional<std::string> contradiction = lookAhead(input)) {
        LoadResult result = misencoded(doc_, std::move(*contradiction));
        result.path = path;
        return result;
    }
    if (input.error) return cannotRead(doc_, path, input.error);
    LoadResult result = parseInto(doc_, [&input](xmlParserCtxtPtr ctxt) {
        return xmlCtxtReadIO(ctxt, FileInput::readPiece, nullptr, &input, nullptr, nullptr, kParseOptions);
    });
    // A file that stops being readable half-way (a folder, a disk that fails) is no XML fault.
    if (input.error) return cannotRead(doc_, path, input.error);
    if (result.ok) {
        if (std::optional<std::string> mislabelled = input.mislabelled())
            result = misencoded(doc_, std::move(*mislabelled));
    }
    result.path = path;
    return result;
}

LoadResult Document::loadOutline(const std::string& path, const ElementVisit* elements) {
    return loadStreamed(path, false, elements);
}

LoadResult Document::loadCopy(const std::string& path, const ElementVisit* elements) {
    return loadStreamed(path, true, elements);
}

namespace {

// What the streaming reader makes of a file for loadOutline and loadCopy.
struct Outline {
    xmlDocPtr doc = nullptr;
    bool rootHasContent = false;
    std::string encodingAtRoot;  // as the declaration gave it, before the end of the file
    // For loadCopy: the root's content as the whole save writes it, written as it is read. Null
    // where no such file could be made: the content is then read again from the input as the
    // document is saved.
    bool copy = false;
    std::unique_ptr<base::SpoolFile> spool;
};

int writeToSpool(void* context, const char* data, int size) {
    if (size > 0) static_cast<base::SpoolFile*>(context)->write(data, static_cast<std::size_t>(size));
    return size;
}

// A copy of the node the reader is on put into the outline: the root without its content
// (`extended` 2), a comment or a processing instruction outside it (1). False when it cannot.
bool addToOutline(Outline& outline, xmlNodePtr node, int extended) {
    xmlNodePtr copy = xmlDocCopyNode(node, outline.doc, extended);
    if (!copy || !xmlAddChild(reinterpret_cast<xmlNodePtr>(outline.doc), copy)) {
        if (copy) xmlFreeNode(copy);
        return false;
    }
    return true;
}

// From the root's start tag, which the reader is on, to past its end tag. The content is passed
// over, each node freed as soon as the reader has gone past it, but for what `walk` wants of
// it and what `copy` writes of it. The reader's status.
int passRoot(xmlTextReaderPtr reader, xmlNodePtr root, PathWalk* walk, ContentCopy* copy, Outline& outline) {
    if (xmlTextReaderIsEmptyElement(reader)) return xmlTextReaderRead(reader);
    const bool walking = walk && walk->enterRoot(root);
    int status = xmlTextReaderRead(reader);
    outline.rootHasContent = status == 1 && xmlTextReaderDepth(reader) > 0;
    while (status == 1) {
        const int depth = xmlTextReaderDepth(reader);
        if (depth <= 0) break;
        if (copy) status = copy->step(reader, walking ? walk : nullptr);
        else status = walking ? walk->next(reader, xmlTextReaderNodeType(reader), depth) : xmlTextReaderNext(reader);
    }
    // On the root's end tag now.
    if (status != 1) return status;
    if (copy && !copy->finish()) return -1;
    return xmlTextReaderRead(reader);
}

// The root's content written into a spool as it is read, for loadCopy: only where the copy can
// be exact (see copiesExactly). False where libxml2 cannot write the encoding; with no spool
// where no spool can be made, and the content is then copied from the input at save.
bool startCopy(xmlTextReaderPtr reader, Outline& outline, std::optional<ContentCopy>& copy) {
    const char* encoding = outline.encodingAtRoot.empty() ? nullptr : outline.encodingAtRoot.c_str();
    if (!outline.copy || xmlTextReaderIsEmptyElement(reader) || !streamable(encoding)) return true;
    outline.spool = std::make_unique<base::SpoolFile>();
    if (outline.spool->create()) {
        outline.spool.reset();
        return true;
    }
    copy.emplace(encoding, writeToSpool, outline.spool.get());
    return copy->ready();
}

// Reads the file into the outline: the root with its attributes and namespace declarations,
// and the comments and processing instructions around it. False where the file cannot be
// taken so: a document type declaration (its entities and defaults shape what the file means),
// anything else unexpected outside the root, or a fault.
bool readOutline(xmlTextReaderPtr reader, PathWalk* walk, Outline& outline) {
    int status = xmlTextReaderRead(reader);
    while (status == 1) {
        xmlNodePtr node = xmlTextReaderCurrentNode(reader);
        const int type = xmlTextReaderNodeType(reader);
        if (!node || xmlTextReaderDepth(reader) != 0) return false;
        if (type == XML_READER_TYPE_ELEMENT) {
            if (!addToOutline(outline, node, 2)) return false;
            if (const xmlChar* encoding = xmlTextReaderConstEncoding(reader)) outline.encodingAtRoot = asChars(encoding);
            std::optional<ContentCopy> copy;
            if (!startCopy(reader, outline, copy)) return false;
            status = passRoot(reader, node, walk, copy ? &*copy : nullptr, outline);
            continue;
        }
        if (type != XML_READER_TYPE_COMMENT && type != XML_READER_TYPE_PROCESSING_INSTRUCTION) return false;
        if (!addToOutline(outline, node, 1)) return false;
        status = xmlTextReaderRead(reader);
    }
    return status == 0 && xmlDocGetRootElement(outline.doc);
}

// The declaration as the file made it, for the document to be written the same way.
void takeDeclaration(xmlTextReaderPtr reader, xmlDocPtr outline) {
    if (const xmlChar* version = xmlTextReaderConstXmlVersion(reader)) {
        xmlFree(const_cast<xmlChar*>(outline->version));
        outline->version = xmlStrdup(version);
    }
    if (const xmlChar* encoding = xmlTextReaderConstEncoding(reader)) outline->encoding = xmlStrdup(encoding);
    outline->standalone = xmlTextReaderStandalone(reader);
}

// Whether a copy of the root's content is written as the tree would be: only where the bytes
// can be put together piece by piece, and where the content was read in the encoding the
// document ends up with (one that only the end of the file settles is not).
bool copiesExactly(const Outline& outline) {
    if (!outline.rootHasContent) return true;
    const char* encoding = outline.doc->encoding ? asChars(outline.doc->encoding) : nullptr;
    return streamable(encoding) && outline.encodingAtRoot == (encoding ? encoding : "");
}

}  // namespace

LoadResult Document::loadStreamed(const std::string& path, bool copy, const ElementVisit* elements) {
    std::size_t givenAlready = 0;
    {
        FileInput input;
        if (const std::error_code error = input.file.open(path, base::OpenMode::Read))
            return cannotRead(doc_, path, error);
        // What the start of the file says against itself, or a failed read: the whole load says.
        if (lookAhead(input) || input.error) return load(path);
        // The parser's own events, with nodes made only for what is kept and what the walk
        // wants, cost less than the reader, which makes a node of everything it passes; so does
        // a copy written from them where the content is plain, as a school's file is.
        std::optional<PathWalk> walk;
        if (elements) walk.emplace(elements->paths, elements->visit);
        EventCopy events;
        std::unique_ptr<base::SpoolFile> spool;
        if (copy) {
            // Without a spool the content is copied from the file again at save.
            spool = std::make_unique<base::SpoolFile>();
            if (spool->create()) spool.reset();
            if (spool) {
                events.write = writeToSpool;
                events.context = spool.get();
            }
        }
        xmlDocPtr outline = readOutlineEvents(input, walk ? &*walk : nullptr, copy ? &events : nullptr);
        if (input.error) {
            freeDoc(outline);
            return cannotRead(doc_, path, input.error);
        }
        if (outline && input.mislabelled()) {
            freeDoc(outline);
            return load(path);
        }
        if (outline && copy && events.hasContent) {
            // Only a content read in the encoding the document ends up with is copied exactly.
            const char* encoding = outline->encoding ? asChars(outline->encoding) : "";
            if (events.encodingAtRoot != encoding) {
                freeDoc(outline);
                outline = nullptr;
                events.refused = false;
            }
        }
        if (outline) {
            auto* state = new DocState;
            outline->_private = state;
            if (copy && events.hasContent) {
                state->copiedInto = xmlDocGetRootElement(outline);
                // A spool that could not be written whole (a full disk) is no copy: the content
                // is read again from the input as the document is saved, as exactly, if the file
                // is still there.
                if (spool && !spool->finish()) state->spool = std::move(spool);
                else state->copiedFrom = path;
            }
            freeDoc(doc_);
            doc_ = outline;
            LoadResult result;
            result.ok = true;
            result.path = path;
            result.elementsGiven = elements != nullptr;
            return result;
        }
        // Not well-formed, a document type, an encoding the copy cannot be made in: the whole
        // tree, whose load says what is wrong.
        if (!events.refused) return load(path);
        givenAlready = walk ? walk->given() : 0;
    }
    // Content that is not plain throughout: copied as the streaming reader meets it, partly by
    // libxml2's serialiser, the elements given before the events stopped not given again.
    FileInput input;
    if (const std::error_code error = input.file.open(path, base::OpenMode::Read))
        return cannotRead(doc_, path, error);
    registerEncodings();
    silenceLibxml();
    if (lookAhead(input) || input.error) return load(path);
    xmlTextReaderPtr reader = xmlReaderForIO(FileInput::readPiece, nullptr, &input, nullptr, nullptr, kParseOptions);
    if (!reader) return load(path);
    // Errors are not collected here: a file the stream cannot take is read again whole, and
    // that read says what is wrong in the same words as load.
    xmlTextReaderSetStructuredErrorHandler(reader, ignoreErrors, nullptr);

    Outline outline;
    outline.doc = newEmptyDoc();
    outline.copy = copy;
    std::optional<PathWalk> walk;
    if (elements) {
        walk.emplace(elements->paths, elements->visit);
        walk->passOver(givenAlready);
    }
    bool streamed = false;
    try {
        streamed = outline.doc && readOutline(reader, walk ? &*walk : nullptr, outline);
    } catch (...) {
        // From the visit: the reader and the outline go, the document stays as it was.
        xmlFreeTextReader(reader);
        freeDoc(outline.doc);
        throw;
    }
    if (streamed) takeDeclaration(reader, outline.doc);
    xmlFreeTextReader(reader);
    if (input.error) {
        freeDoc(outline.doc);
        return cannotRead(doc_, path, input.error);
    }
    if (streamed && copy && !copiesExactly(outline)) streamed = false;
    if (streamed && input.mislabelled()) streamed = false;
    if (!streamed) {
        freeDoc(outline.doc);
        return load(path);
    }
    if (copy && outline.rootHasContent) {
        DocState* state = stateOf(outline.doc);
        state->copiedInto = xmlDocGetRootElement(outline.doc);
        // A spool that could not be written whole (a full disk) is no copy: the content is read
        // again from the input as the document is saved, as exactly, if the file is still there.
        if (outline.spool && !outline.spool->finish()) state->spool = std::move(outline.spool);
        else state->copiedFrom = path;
    }
    freeDoc(doc_);
    doc_ = outline.doc;
    LoadResult result;
    result.ok = true;
    result.path = path;
    result.elementsGiven = elements != nullptr;
    return result;
}

LoadResult Document::loadFromMemory(const std::string& content) {
    if (content.size() > static_cast<std::size_t>(INT_MAX)) {
        freeDoc(doc_);
        doc_ = newEmptyDoc();
        LoadResult result;
        result.message = "El archivo es demasiado grande";
        return result;
    }
    const std::string_view head = std::string_view(content).substr(0, kMarkedHeadSize);
    if (std::optional<std::string> contradiction = markContradiction(head))
        return misencoded(doc_, std::move(*contradiction));
    LoadResult result = parseInto(doc_, [&content](xmlParserCtxtPtr ctxt) {
        return xmlCtxtReadMemory(ctxt, content.data(), static_cast<int>(content.size()), nullptr,
                                 nullptr, kParseOptions);
    });
    if (result.ok) {
        if (std::optional<std::string> mislabelled = utf8UnderEightBitIn(content, head))
            result = misencoded(doc_, std::move(*mislabelled));
    }
    return result;
}

std::vector<Node> Document::selectNodes(const std::string& path) const {
    std::vector<Node> out;
    xmlNodePtr root = doc_ ? xmlDocGetRootElement(doc_) : nullptr;
    if (!root || path.size() < 2 || path[0] != '/') return out;

    std::vector<std::string> steps;
    std::string_view rest(path);
    rest.remove_prefix(1);
    while (true) {
        const auto slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        if (step.empty()) return out;  // "//" or a trailing "/": not a plain child path
        steps.push_back(cp1252ToUtf8(step));
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }

    // Level by level: the children of earlier parents come first, so the result stays in
    // document order.
    std::vector<xmlNodePtr> level;
    if (elementNamed(root, steps[0])) level.push_back(root);
    for (std::size_t i = 1; i < steps.size() && !level.empty(); ++i) {
        std::vector<xmlNodePtr> next;
        for (xmlNodePtr parent : level) {
            for (xmlNodePtr c = parent->children; c; c = c->next) {
                if (elementNamed(c, steps[i])) next.push_back(c);
            }
        }
        level.swap(next);
    }
    out.reserve(level.size());
    for (xmlNodePtr n : level) out.emplace_back(n);
    return out;
}

Node Document::selectSingleNode(const std::string& path) const {
    auto nodes = selectNodes(path);
    return nodes.empty() ? Node() : nodes.front();
}

Node Document::documentElement() const {
    return Node(doc_ ? xmlDocGetRootElement(doc_) : nullptr);
}

Node Document::createElement(const std::string& name) {
    if (!doc_) return Node();
    const std::string utf8Name = cp1252ToUtf8(name);
    if (!validName(utf8Name)) return Node();
    xmlNodePtr n = xmlNewDocNode(doc_, nullptr, asXml(utf8Name), nullptr);
    if (!n) return Node();
    stateOf(doc_)->orphans.push_back(n);
    return Node(n);
}

void Document::removeRoot() {
    xmlNodePtr root = doc_ ? xmlDocGetRootElement(doc_) : nullptr;
    if (!root) return;
    xmlUnlinkNode(root);
    // Freed with the document rather than now: a large tree freed node by node in the middle
    // of a run costs as much again when the allocator next gathers the pieces, and nothing
    // of it is reachable any more anyway.
    stateOf(doc_)->orphans.push_back(root);
}

void Document::appendRoot(Node element) {
    xmlNodePtr e = element.node_;
    if (!doc_ || !isElement(e) || e->doc != doc_ || xmlDocGetRootElement(doc_)) return;
    if (e->parent) xmlUnlinkNode(e);
    forgetOrphan(e);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(doc_), e);
}

}  // namespace qv::xml
