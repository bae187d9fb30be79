#include "xml/element_stream.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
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

template <typename Named>
PathWalk::Want PathWalk::wantsWhere(int depth, const Named& named) {
    here_.clear();
    ending_.clear();
    if (depth < 0) return Want::Nothing;
    const auto level = static_cast<std::size_t>(depth);
    // Only an element whose parent is on a path can be on one.
    if (level + 1 == through_.size()) {
        for (const std::size_t i : through_[level]) {
            if (!named(steps_[i][level])) continue;
            (steps_[i].size() == level + 1 ? ending_ : here_).push_back(i);
        }
    }
    if (!here_.empty()) return Want::Start;
    return ending_.empty() ? Want::Nothing : Want::Whole;
}

PathWalk::Want PathWalk::wants(const xmlNode* element, int depth) {
    return wantsWhere(depth, [element](const std::string& step) { return elementNamed(element, step); });
}

// The name a node made of the element would have: with a prefix, "prefix:local" whether or
// not the prefix was declared (a declared one is the node's namespace, an undeclared one is
// kept in its name), which is what elementNamed compares.
PathWalk::Want PathWalk::wants(const xmlChar* localName, const xmlChar* prefix, int depth) {
    const std::string_view local(asChars(localName));
    if (!prefix) return wantsWhere(depth, [local](const std::string& step) { return step == local; });
    const std::string_view before(asChars(prefix));
    return wantsWhere(depth, [local, before](const std::string& step) {
        return step.size() == before.size() + 1 + local.size() && std::string_view(step).substr(0, before.size()) == before &&
               step[before.size()] == ':' && std::string_view(step).substr(before.size() + 1) == local;
    });
}

void PathWalk::visitEnding(xmlNode* element) {
    for (const std::size_t i : ending_) {
        ++given_;
        if (passOver_ > 0) --passOver_;
        else visit_(i, Node(element));
    }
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


namespace {

// What the SAX handlers below keep between events, in the parser context's _private slot.
//
// Invariants of the outline read by events:
//  1. Every node it makes is made by libxml2's own SAX2 handlers from the parser's own events,
//     so a node given to a visit, the root and the nodes around it are what load's tree holds.
//  2. An element is made only where it is the root, a node outside the root, an element a path
//     ends at or leads through (`wants`), or inside one that a path ends at. Everything else of
//     the content, text included, is passed over as the parser reports it, never made.
//  3. The nodes made are the only open ones libxml2 knows of (ctxt->node), so the handlers'
//     own bookkeeping stays right: an element passed over is never pushed, and an element the
//     walk is done with is unlinked only after its end has popped it.
//  4. An element that leaves the walk (a path's end, or one it went through) is unlinked at its
//     end: memory holds the root and one branch of the paths at a time.
//  5. A large file is mostly elements all alike (a teacher, a subject, a session): the last one
//     of each name made for a visit is kept after it, where it holds elements and text alone,
//     and the next one of the name is given in it, refilled event by event as long as the
//     events match its nodes one for one: an element of the same name with the same attributes
//     in the same order, whose values hold no reference left for SAX2 to read again (see
//     `fits`), takes their values, and text takes the text; each node
//     ends as SAX2 would have made it (a text node of an attribute's value; adjacent text in
//     one node). At the first event that does not match, what is left of the kept nodes goes,
//     the nodes refilled so far go into the tree with the open ones pushed, as SAX2 would have
//     them at this point, and SAX2 makes the rest. The kept elements are freed before the
//     document, whatever ends the parse.
//  6. Nothing is thrown through the parser: a visit's exception stops it and is thrown on
//     after it has returned.
//  7. A copy of the content (EventCopy) takes every event inside the root before the walk does,
//     whether or not the walk makes anything of it. It is written only while every event is one
//     it writes exactly; the first that is not stops the parser, and nothing written is kept.
struct EventWalk {
    PathWalk* walk = nullptr;
    EventCopy* copy = nullptr;
    std::optional<ContentCopy> copier;  // from the root's start, where the copy is written
    bool walking = false;  // some path leads below the root
    int depth = -1;        // of the innermost element open in the file
    int skipFrom = -1;     // the depth of the element passed over that the parser is inside, or -1
    int wholeFrom = -1;    // the depth of the element made whole for a visit, or -1
    // Invariant 5: the kept element refilled as the one at wholeFrom, not in the tree; the
    // innermost of its elements that the parser is inside; the node of that element the next
    // event is to match (null where none is left); the text node that the last text went to,
    // while more may follow.
    xmlNodePtr refilled = nullptr;
    xmlNodePtr open = nullptr;
    xmlNodePtr next = nullptr;
    xmlNodePtr text = nullptr;
    // Elements kept for the next of their name (invariant 5).
    std::array<xmlNodePtr, 4> kept{};
    std::size_t nextSlot = 0;
    bool documentType = false;
    std::exception_ptr thrown;

    EventWalk() = default;
    // It owns the kept elements: never copied.
    EventWalk(const EventWalk&) = delete;
    EventWalk& operator=(const EventWalk&) = delete;
    EventWalk(EventWalk&&) = delete;
    EventWalk& operator=(EventWalk&&) = delete;
    ~EventWalk() { freeKept(); }
    void freeKept() {
        for (xmlNodePtr& n : kept) {
            if (n) xmlFreeNode(n);
            n = nullptr;
        }
        refilled = open = next = text = nullptr;
    }
};

EventWalk& eventsOf(void* ctx) {
    return *static_cast<EventWalk*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void stop(void* ctx) { xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx)); }

// The copy cannot take the event: the file is copied another way (invariant 7).
void refuse(EventWalk& s, void* ctx) {
    s.copy->refused = true;
    s.copier.reset();
    stop(ctx);
}

// Content of the root met: whether the copy took it (true where none is written). `take` writes it.
template <typename Take>
bool copied(EventWalk& s, void* ctx, const Take& take) {
    if (!s.copy || s.depth < 0) return true;
    s.copy->hasContent = true;
    if (!s.copier || take(*s.copier)) return true;
    refuse(s, ctx);
    return false;
}

// The encoding the document would have if it ended here, as SAX2 settles it at the end.
const xmlChar* encodingSoFar(xmlParserCtxtPtr ctxt) {
    if (ctxt->myDoc && ctxt->myDoc->encoding) return ctxt->myDoc->encoding;
    if (ctxt->encoding) return ctxt->encoding;
    return ctxt->inputNr > 0 && ctxt->inputTab[0] ? ctxt->inputTab[0]->encoding : nullptr;
}

// At the root's start: the copy is made in the encoding the document has then. One in which
// pieces written apart would not fit together (not `streamable`) is not copied at all: the file
// is read whole.
void startCopy(EventWalk& s, xmlParserCtxtPtr ctxt) {
    if (!s.copy) return;
    if (const xmlChar* encoding = encodingSoFar(ctxt)) s.copy->encodingAtRoot = asChars(encoding);
    const char* encoding = s.copy->encodingAtRoot.empty() ? nullptr : s.copy->encodingAtRoot.c_str();
    if (!streamable(encoding)) {
        stop(ctxt);
        return;
    }
    if (!s.copy->write) return;
    s.copier.emplace(encoding, s.copy->write, s.copy->context);
    if (!s.copier->ready()) refuse(s, ctxt);
}

// The line as SAX2 gives it to an element it makes.
void setLine(xmlNodePtr element, xmlParserCtxtPtr ctxt) {
    if (!ctxt->linenumbers || !ctxt->input) return;
    element->line = ctxt->input->line < 65535 ? static_cast<unsigned short>(ctxt->input->line) : 65535;
}

// The same for a text node, which also keeps a line past 65535 where lines that long are kept.
void setTextLine(xmlNodePtr text, xmlParserCtxtPtr ctxt) {
    setLine(text, ctxt);
    if (ctxt->linenumbers && ctxt->input && ctxt->input->line >= 65535 && (ctxt->options & XML_PARSE_BIG_LINES))
        text->psvi = reinterpret_cast<void*>(static_cast<std::ptrdiff_t>(ctxt->input->line));
}

// The most nodes an element kept to be refilled may hold: one of a school's records holds a
// few dozen; a larger one is made anew each time rather than held.
constexpr std::size_t kMostKeptNodes = 256;

bool plainText(const xmlNode* n) { return n->type == XML_TEXT_NODE && n->name == xmlStringText; }

// Whether an element can be kept to be refilled: elements and text alone in it, each element
// without namespaces and with attributes of one text node each, no namespace among them.
bool keepable(const xmlNode* element) {
    std::size_t count = 0;
    const xmlNode* n = element;
    for (;;) {
        if (++count > kMostKeptNodes) return false;
        if (n->type == XML_ELEMENT_NODE) {
            if (n->nsDef || n->ns) return false;
            for (const xmlAttr* a = n->properties; a; a = a->next) {
                if (a->ns || a->atype != 0 || !a->children || a->children->next || !plainText(a->children))
                    return false;
            }
            if (n->children) {
                n = n->children;
                continue;
            }
        } else if (!plainText(n)) {
            return false;
        }
        while (n != element && !n->next) n = n->parent;
        if (n == element) return true;
        n = n->next;
    }
}

void keep(EventWalk& s, xmlNodePtr element) {
    for (xmlNodePtr& n : s.kept) {
        if (n && xmlStrEqual(n->name, element->name)) {
            xmlFreeNode(n);
            n = element;
            return;
        }
    }
    xmlNodePtr& slot = s.kept[s.nextSlot];
    s.nextSlot = (s.nextSlot + 1) % s.kept.size();
    if (slot) xmlFreeNode(slot);
    slot = element;
}

// Whether a kept element can take the element starting. SAX2 gives an attribute as five
// pointers (local name, prefix, namespace, value, end of value). A value that does not end where
// the file's quote is was copied by the parser (a character beyond ASCII, a blank normalised, a
// reference replaced) and ends in a NUL; SAX2 reads such a value again for the references the
// parser left in it, each of which starts with "&" (an "&" itself is left as "&#38;"): one
// without any is a single text node as it stands, as a value in the file is.
bool fits(const xmlNode* element, const xmlChar* localName, const xmlChar* prefix, int namespaceCount,
          int attributeCount, int defaulted, const xmlChar** attributes) {
    if (!element || element->type != XML_ELEMENT_NODE || prefix || namespaceCount != 0 || defaulted != 0 ||
        !xmlStrEqual(element->name, localName))
        return false;
    const xmlAttr* a = element->properties;
    for (int i = 0; i < attributeCount; ++i, a = a->next) {
        const xmlChar** at = attributes + 5 * i;
        if (!a || at[1] || !xmlStrEqual(a->name, at[0])) return false;
        if (*at[4] == 0 && std::memchr(at[3], '&', static_cast<std::size_t>(at[4] - at[3]))) return false;
    }
    return a == nullptr;
}

// A text node given the content `value`, unless it holds it already.
void setText(xmlNodePtr text, const xmlChar* value, std::size_t length) {
    const xmlChar* now = text->content;
    if (now && std::strlen(asChars(now)) == length && std::memcmp(now, value, length) == 0) return;
    xmlNodeSetContentLen(text, value, static_cast<int>(length));
}

// The attributes of a kept element that fits given the values of the element starting, and its
// line, as SAX2 would give them.
void refill(xmlNodePtr element, int attributeCount, const xmlChar** attributes, xmlParserCtxtPtr ctxt) {
    xmlAttrPtr a = element->properties;
    for (int i = 0; i < attributeCount; ++i, a = a->next) {
        const xmlChar** at = attributes + 5 * i;
        setText(a->children, at[3], static_cast<std::size_t>(at[4] - at[3]));
    }
    setLine(element, ctxt);
}

// A refilled text node is complete: something else comes.
void endText(EventWalk& s) { s.text = nullptr; }

// The events stop matching the kept element refilled: the rest of its nodes go, and it goes into
// the tree as SAX2 would have it here, its open elements pushed, for SAX2 to make the rest. It is
// no longer kept.
void takeIntoTree(EventWalk& s, xmlParserCtxtPtr ctxt) {
    endText(s);
    if (!ctxt->node) {
        // No element open around it: only a parse gone wrong gets here (the root at least is
        // open otherwise), and nothing would own the nodes. They stay kept, freed with the
        // other kept elements, and the parse ends.
        s.refilled = s.open = s.next = nullptr;
        stop(ctxt);
        return;
    }
    auto dropFrom = [](xmlNodePtr n) {
        while (n) {
            xmlNodePtr after = n->next;
            xmlUnlinkNode(n);
            xmlFreeNode(n);
            n = after;
        }
    };
    dropFrom(s.next);
    std::vector<xmlNodePtr> chain;
    for (xmlNodePtr e = s.open;; e = e->parent) {
        chain.push_back(e);
        if (e == s.refilled) break;
        dropFrom(e->next);
    }
    for (xmlNodePtr& n : s.kept)
        if (n == s.refilled) n = nullptr;
    xmlAddChild(ctxt->node, s.refilled);
    for (auto e = chain.rbegin(); e != chain.rend(); ++e) nodePush(ctxt, *e);
    ctxt->nodemem = -1;
    s.refilled = s.open = s.next = nullptr;
}

// Whether content events at this point belong to a node that is being made: inside an element
// made whole (a comment or instruction between elements the walk passes through is not).
bool making(void* ctx) {
    EventWalk& s = eventsOf(ctx);
    if (s.skipFrom >= 0 || s.wholeFrom < 0) return false;
    if (s.refilled) takeIntoTree(s, static_cast<xmlParserCtxtPtr>(ctx));
    return true;
}

void visit(EventWalk& s, void* ctx, xmlNodePtr element) {
    try {
        s.walk->visitEnding(element);
    } catch (...) {
        s.thrown = std::current_exception();
        stop(ctx);
    }
}

void startElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, int defaulted, const xmlChar** attributes) {
    EventWalk& s = eventsOf(ctx);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    if (!copied(s, ctx, [&](ContentCopy& c) {
            return c.eventStart(localName, prefix, uri, namespaceCount, attributeCount, defaulted, attributes);
        }))
        return;
    const int depth = ++s.depth;
    if (s.skipFrom >= 0) return;
    auto make = [&] {
        xmlSAX2StartElementNs(ctx, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                              attributes);
        return ctxt->node;
    };
    if (s.wholeFrom >= 0) {
        if (s.refilled) {
            endText(s);
            if (fits(s.next, localName, prefix, namespaceCount, attributeCount, defaulted, attributes)) {
                refill(s.next, attributeCount, attributes, ctxt);
                s.open = s.next;
                s.next = s.next->children;
                return;
            }
            takeIntoTree(s, ctxt);
        }
        make();
        return;
    }
    if (depth == 0) {
        xmlNodePtr root = make();
        if (!root) {
            stop(ctx);
            return;
        }
        s.walking = s.walk && s.walk->enterRoot(root);
        startCopy(s, ctxt);
        return;
    }
    const PathWalk::Want want = s.walking ? s.walk->wants(localName, prefix, depth) : PathWalk::Want::Nothing;
    if (want == PathWalk::Want::Nothing) {
        s.skipFrom = depth;
        return;
    }
    if (want == PathWalk::Want::Whole) {
        s.wholeFrom = depth;
        for (xmlNodePtr n : s.kept)
            if (fits(n, localName, prefix, namespaceCount, attributeCount, defaulted, attributes)) s.refilled = n;
        if (s.refilled) {
            refill(s.refilled, attributeCount, attributes, ctxt);
            s.open = s.refilled;
            s.next = s.refilled->children;
        } else if (!make()) {
            stop(ctx);
        }
        return;
    }
    // A path leads on through it: given as it starts, then gone into.
    xmlNodePtr element = make();
    if (!element) {
        stop(ctx);
        return;
    }
    visit(s, ctx, element);
    s.walk->enter();
}

void endElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri) {
    EventWalk& s = eventsOf(ctx);
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    const int depth = s.depth--;
    if (s.copier) {
        if (depth > 0) s.copier->eventEnd(localName);
        else if (!s.copier->finish()) refuse(s, ctx);
    }
    if (s.skipFrom >= 0) {
        if (depth == s.skipFrom) s.skipFrom = -1;
        return;
    }
    if (s.refilled) {
        endText(s);
        if (!s.next && depth > s.wholeFrom) {
            s.next = s.open->next;
            s.open = s.open->parent;
            return;
        }
        if (!s.next) {
            // Refilled whole: given where SAX2 would have put it, and kept again.
            xmlNodePtr element = s.refilled;
            s.refilled = s.open = nullptr;
            s.wholeFrom = -1;
            xmlAddChild(ctxt->node, element);
            visit(s, ctx, element);
            xmlUnlinkNode(element);
            return;
        }
        takeIntoTree(s, ctxt);
    }
    xmlNodePtr element = ctxt->node;
    xmlSAX2EndElementNs(ctx, localName, prefix, uri);
    if (depth == 0) {
        // Nothing after the root needs the kept elements.
        s.freeKept();
        return;
    }
    if (s.wholeFrom >= 0 && depth > s.wholeFrom) return;
    if (!element) return;
    if (depth == s.wholeFrom) {
        s.wholeFrom = -1;
        visit(s, ctx, element);
        xmlUnlinkNode(element);
        if (keepable(element)) keep(s, element);
        else xmlFreeNode(element);
        return;
    }
    s.walk->endElement(depth);
    xmlUnlinkNode(element);
    xmlFreeNode(element);
}

// What the copy does not write itself (CDATA, references, processing instructions) is left
// to a copy by libxml2's serialiser.
bool notCopied(ContentCopy&) { return false; }

void characters(void* ctx, const xmlChar* text, int length) {
    EventWalk& s = eventsOf(ctx);
    if (!copied(s, ctx, [&](ContentCopy& c) { return c.eventText(text, length); })) return;
    if (s.refilled && s.skipFrom < 0) {
        // Text in several pieces (a reference, the end of the parser's buffer) is one node, as
        // SAX2 makes it: the first piece replaces what the node held, the others are added.
        if (s.text) {
            xmlNodeAddContentLen(s.text, text, length);
            return;
        }
        if (s.next && plainText(s.next)) {
            s.text = s.next;
            setText(s.text, text, static_cast<std::size_t>(length));
            setTextLine(s.text, static_cast<xmlParserCtxtPtr>(ctx));
            s.next = s.next->next;
            return;
        }
    }
    if (making(ctx)) xmlSAX2Characters(ctx, text, length);
}

void cdataBlock(void* ctx, const xmlChar* text, int length) {
    if (!copied(eventsOf(ctx), ctx, notCopied)) return;
    if (making(ctx)) xmlSAX2CDataBlock(ctx, text, length);
}

void reference(void* ctx, const xmlChar* name) {
    if (!copied(eventsOf(ctx), ctx, notCopied)) return;
    if (making(ctx)) xmlSAX2Reference(ctx, name);
}

// Outside the root they are part of the outline; inside, only of an element made whole.
void comment(void* ctx, const xmlChar* text) {
    if (!copied(eventsOf(ctx), ctx, [&](ContentCopy& c) { return c.eventComment(text); })) return;
    if (eventsOf(ctx).depth < 0 || making(ctx)) xmlSAX2Comment(ctx, text);
}

void instruction(void* ctx, const xmlChar* target, const xmlChar* data) {
    if (!copied(eventsOf(ctx), ctx, notCopied)) return;
    if (eventsOf(ctx).depth < 0 || making(ctx)) xmlSAX2ProcessingInstruction(ctx, target, data);
}

// A document type's entities and defaults shape what the content means: such a file is read
// whole.
void internalSubset(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    eventsOf(ctx).documentType = true;
    stop(ctx);
}

}  // namespace

xmlDocPtr readOutlineEvents(FileInput& input, PathWalk* walk, EventCopy* copy) {
    registerEncodings();
    silenceLibxml();
    xmlSAXHandler handler;
    xmlSAXVersion(&handler, 2);
    handler.serror = ignoreErrors;
    handler.startElementNs = startElement;
    handler.endElementNs = endElement;
    handler.characters = characters;
    handler.ignorableWhitespace = characters;
    handler.cdataBlock = cdataBlock;
    handler.reference = reference;
    handler.comment = comment;
    handler.processingInstruction = instruction;
    handler.internalSubset = internalSubset;
    // The document is taken from the context here, not from a read call that would free it on
    // a fault before the kept elements, which belong to it, are freed.
    xmlParserCtxtPtr ctxt = xmlCreateIOParserCtxt(&handler, nullptr, FileInput::readPiece, nullptr, &input,
                                                  XML_CHAR_ENCODING_NONE);
    if (!ctxt) return nullptr;
    EventWalk state;
    state.walk = walk;
    state.copy = copy;
    ctxt->_private = &state;
    xmlCtxtUseOptions(ctxt, kParseOptions);
    xmlParseDocument(ctxt);
    state.freeKept();
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    const bool whole = ctxt->wellFormed && ctxt->errNo != XML_ERR_USER_STOP && !ctxt->disableSAX;
    xmlFreeParserCtxt(ctxt);
    if (doc && (!whole || state.documentType || state.thrown || input.error || !xmlDocGetRootElement(doc))) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (state.thrown) std::rethrow_exception(state.thrown);
    return doc;
}

}  // namespace detail

bool streamElements(const std::string& path, const std::vector<std::string>& paths,
                    const ElementVisitFunction& visit, std::string& rootName) {
    rootName.clear();
    FileInput input;
    if (input.file.open(path, base::OpenMode::Read)) return false;
    if (lookAhead(input) || input.error) return false;
    PathWalk walk(paths, visit);
    xmlDocPtr outline = readOutlineEvents(input, &walk);
    if (!outline) return false;
    if (input.mislabelled()) {
        xmlFreeDoc(outline);
        return false;
    }
    rootName = Node(xmlDocGetRootElement(outline)).name();
    xmlFreeDoc(outline);
    return true;
}

}  // namespace qv::xml
