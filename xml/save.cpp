// Saving a whole document, in one piece or in pieces around a content written elsewhere, and
// the copy of a root's content that Document::loadCopy makes instead of holding it as nodes.
//
// What the copy guarantees, and what it relies on:
//  1. The file saved is byte for byte what saving the document would write had the whole file
//     been loaded (tests/xml/streamed_load_test.cpp and copied_content_test.cpp compare the two,
//     and so does fuzz_copia on any bytes): where the content is plain throughout, the copy is
//     written from the parser's events as libxml2 writes the nodes SAX2 would make of them;
//     else it is libxml2's own serialisation of the nodes the streaming reader meets (a CDATA
//     section given the line ends the whole read gives it). Either is in the encoding the
//     document is saved in, and the copy is only made where pieces written apart put together
//     are what one pass writes (`streamable`, the encoding settled at the root).
//  2. No more than one child of a child of the root is held at a time (the children of the root
//     are opened and closed by hand, from the tags of the element alone, as writeAround takes
//     them; one is held whole only where the caller asked for it whole), and the copy is written
//     as it is made into a spool, a file the system removes itself: memory does not grow with
//     the file.
//  3. A plain file is read once. One that is not is read a second time, from its start, by the
//     streaming reader, which copies it. The elements a caller asks of the load come from the
//     same readings, each once (the second passes over those the first gave); those inside a
//     subtree that the reader's copy expands come from the subtree's nodes.
//  4. Once loaded, the input may change or go: the save copies the spool. Only where no spool
//     could be made or written whole (a full disk) does the save read the input again, with the
//     same copy; a node the copy cannot write exactly makes the load read the file whole.
//  5. A spool that cannot be read back whole at save fails the save: no output is put in place,
//     never one with part of the content.
#include "xml/document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlversion.h>
#include <libxml/xmlsave.h>

#include "base/cp1252.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/system_error.h"
#include "base/text.h"
#include "xml/document_internal.h"

namespace qv::xml {

using namespace detail;

namespace {
int writeToString(void* context, const char* data, int size);
}  // namespace

// ---------------------------------------------------------------------------------------
// Saving

std::string Document::toString() const {
    if (!doc_) return {};
    if (const DocState* state = stateOf(doc_); state && state->copiedInto && state->copiedInto == xmlDocGetRootElement(doc_)) {
        std::string out;
        if (!serialize(doc_, writeToString, &out)) return {};
        return out;
    }
    // The encoding that the declaration names; none means UTF-8, and the declaration is then
    // written without one, as it was read.
    const char* encoding = doc_->encoding ? asChars(doc_->encoding) : nullptr;
    xmlChar* mem = nullptr;
    int size = 0;
    // No formatting: the whitespace stays as it was loaded.
    xmlDocDumpFormatMemoryEnc(doc_, &mem, &size, encoding, 0);
    if (!mem) return {};
    std::string out(asChars(mem), static_cast<std::size_t>(size));
    xmlFree(mem);
    return out;
}

int detail::writeToFile(void* context, const char* data, int size) {
    if (size > 0) static_cast<base::AtomicFile*>(context)->write(data, static_cast<std::size_t>(size));
    return size;
}

// ASCII written beside libxml2's output stands for itself, and pieces written through encoders
// of their own put together are what one encoder writes. Any other encoding (UTF-16, say)
// takes the content as nodes.
bool detail::streamable(const char* encoding) {
    if (!encoding) return true;
    std::string e;
    for (const char* c = encoding; *c; ++c) e.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(*c))));
    for (const char* exact : {"UTF-8", "UTF8", "US-ASCII", "ASCII"})
        if (e == exact) return true;
    for (const char* prefix : {"ISO-8859-", "ISO8859-", "ISO_8859-", "ISO-LATIN-", "LATIN", "WINDOWS-125", "CP125"})
        if (e.rfind(prefix, 0) == 0) return true;
    return false;
}


// Creates the file that becomes `path` when complete; false with the message when it cannot.
bool detail::createOutput(base::AtomicFile& file, std::string& message) {
    if (const std::error_code error = file.create()) {
        message = "No se puede crear el archivo " + base::quoted(file.target()) + ": " + base::systemMessage(error) + ".";
        return false;
    }
    return true;
}

// Puts the complete file in the target's place; false with the message when it cannot.
bool detail::commitOutput(base::AtomicFile& file, std::string& message) {
    if (const std::error_code error = file.commit()) {
        message = "No se puede escribir el archivo " + base::quoted(file.target()) + ": " + base::systemMessage(error) + ".";
        // The new file was written whole beside it: what refuses is the one it would replace,
        // most often a result the user made read-only to keep it.
        if (error == std::errc::permission_denied && base::fileExists(file.target()))
            message += " Si el archivo es de solo lectura, quítele esa marca y repita.";
        return false;
    }
    return true;
}

namespace {

// libxml2's serialization of the whole document into a writer, as toString makes it: no
// formatting, in the encoding the declaration names.
bool serializeTree(xmlDocPtr doc, xmlOutputWriteCallback write, void* context) {
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(write, nullptr, context,
                                      doc->encoding ? asChars(doc->encoding) : nullptr, XML_SAVE_AS_XML);
    if (!ctxt) return false;
    const bool ok = xmlSaveDoc(ctxt, doc) >= 0;
    return xmlSaveClose(ctxt) >= 0 && ok;
}

}  // namespace

// libxml2's serialization of the whole document, with the content that a root read by
// loadCopy left in its file.
bool detail::serialize(xmlDocPtr doc, xmlOutputWriteCallback write, void* context) {
    const DocState* state = stateOf(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!state || !root || state->copiedInto != root) return serializeTree(doc, write, context);
    // loadCopy leaves the content in the file only where the document can be written in pieces.
    if (!writableAround(doc, root)) return false;
    PieceWriter out(doc, write, context);
    const bool ok = writeAround(out, root, [] {});
    return out.close() && ok;
}

namespace {

int writeToString(void* context, const char* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(data, static_cast<std::size_t>(size));
    return size;
}

// libxml2's serialization of the element alone, with `children` in place of its own for the
// moment.
bool writeWith(xmlNodePtr element, xmlNodePtr children, const char* encoding, std::string& written) {
    xmlNodePtr first = element->children;
    xmlNodePtr last = element->last;
    element->children = element->last = children;
    bool ok = false;
    if (xmlSaveCtxtPtr ctxt = xmlSaveToIO(writeToString, nullptr, &written, encoding, XML_SAVE_AS_XML)) {
        ok = xmlSaveTree(ctxt, element) >= 0;
        ok = xmlSaveClose(ctxt) >= 0 && ok;
    }
    element->children = first;
    element->last = last;
    return ok;
}

// The tags from two of libxml2's serializations of the element: without children
// ("<a b="c"/>") and with one empty text, which writes nothing ("<a b="c"></a>"). The tags of
// an element do not depend on where it stands, nor on what it holds.
bool tagsOf(xmlNodePtr element, const char* encoding, Tags& tags) {
    xmlNodePtr text = xmlNewDocText(element->doc, BAD_CAST "");
    if (!text) return false;
    text->parent = element;
    std::string empty;
    std::string withText;
    const bool ok = writeWith(element, nullptr, encoding, empty) && writeWith(element, text, encoding, withText);
    text->parent = nullptr;
    xmlFreeNode(text);
    if (!ok || empty.size() < 3 || empty.compare(empty.size() - 2, 2, "/>") != 0) return false;
    const std::size_t open = empty.size() - 2;
    if (withText.size() <= open || withText.compare(0, open, empty, 0, open) != 0 || withText[open] != '>')
        return false;
    empty.resize(open);
    tags.open = std::move(empty);
    tags.close = withText.substr(open + 1);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The document in pieces

PieceWriter::PieceWriter(xmlDocPtr doc, xmlOutputWriteCallback write, void* context)
    : doc_(doc), write_(write), context_(context),
      ctxt_(xmlSaveToIO(pass, nullptr, this, doc->encoding ? asChars(doc->encoding) : nullptr, XML_SAVE_AS_XML)) {
    failed_ = ctxt_ == nullptr;
}

PieceWriter::~PieceWriter() {
    if (ctxt_) xmlSaveClose(ctxt_);
}

void PieceWriter::declaration() {
    if (!ctxt_) return;
    // The whole document's save without its nodes for a moment: the declaration alone, exactly
    // as the whole save writes it.
    xmlNodePtr first = doc_->children;
    xmlNodePtr last = doc_->last;
    doc_->children = doc_->last = nullptr;
    const bool ok = xmlSaveDoc(ctxt_, doc_) >= 0;
    doc_->children = first;
    doc_->last = last;
    if (!ok) failed_ = true;
}

void PieceWriter::node(xmlNodePtr n) {
    if (ctxt_ && xmlSaveTree(ctxt_, n) < 0) failed_ = true;
}

void PieceWriter::flush() {
    if (ctxt_ && xmlSaveFlush(ctxt_) < 0) failed_ = true;
}

void PieceWriter::bytes(std::string_view data) {
    flush();
    if (!data.empty()) pass(this, data.data(), static_cast<int>(data.size()));
}

void PieceWriter::hold(std::string bytes) {
    flush();
    held_ = std::move(bytes);
}

int PieceWriter::pass(void* self, const char* data, int size) {
    auto* out = static_cast<PieceWriter*>(self);
    if (size <= 0) return size;
    if (!out->held_.empty()) {
        const std::string held = std::move(out->held_);
        out->held_.clear();
        if (out->write_(out->context_, held.data(), static_cast<int>(held.size())) < 0) out->failed_ = true;
    }
    const int written = out->write_(out->context_, data, size);
    if (written < 0) out->failed_ = true;
    return written;
}

bool PieceWriter::close() {
    bool ok = true;
    if (ctxt_) {
        ok = xmlSaveClose(ctxt_) >= 0;
        ctxt_ = nullptr;
    }
    return ok && !failed_;
}

bool detail::writableAround(xmlDocPtr doc, xmlNodePtr container) {
    if (!doc || !streamable(doc->encoding ? asChars(doc->encoding) : nullptr)) return false;
    xmlNodePtr n = container;
    while (isElement(n) && n->doc == doc) n = n->parent;
    if (n != reinterpret_cast<xmlNodePtr>(doc)) return false;
    // Under a document type of XHTML libxml2 writes the whole document XHTML's way (an element
    // without content as "<a></a>"), and a node written alone would not be.
    const xmlDtd* dtd = xmlGetIntSubset(doc);
    return !dtd || xmlIsXHTML(dtd->SystemID, dtd->ExternalID) != 1;
}

bool detail::writeAround(PieceWriter& out, xmlNodePtr container, const std::function<void()>& content) {
    xmlDocPtr doc = out.doc();
    std::vector<xmlNodePtr> path;  // from the root down to the container
    for (xmlNodePtr n = container; isElement(n); n = n->parent) path.push_back(n);
    std::reverse(path.begin(), path.end());
    std::vector<Tags> tags(path.size());
    for (std::size_t i = 0; i < path.size(); ++i)
        if (!tagsOf(path[i], out.encoding(), tags[i])) return false;

    // Each node at the top of the document is followed by a line end, as the whole save writes it.
    auto topLevel = [&out](xmlNodePtr n) {
        out.node(n);
        if (n->type != XML_XINCLUDE_START && n->type != XML_XINCLUDE_END) out.bytes("\n");
    };
    xmlNodePtr root = path.front();
    const DocState* state = stateOf(doc);
    const bool copied = state && state->copiedInto == root;

    out.declaration();
    for (xmlNodePtr n = doc->children; n && n != root; n = n->next) topLevel(n);
    for (std::size_t i = 0; i < path.size(); ++i) {
        xmlNodePtr element = path[i];
        const bool isContainer = i + 1 == path.size();
        // A container with nothing in it stays an empty-element tag unless the content writes
        // something: its start tag waits for that.
        if (isContainer && !element->children && !(copied && element == root)) out.hold(tags[i].open + ">");
        else out.bytes(tags[i].open + ">");
        if (copied && element == root) {
            out.flush();
            if (state->spool) {
                const std::error_code failed = state->spool->readBack([&out](std::string_view bytes) {
                    PieceWriter::pass(&out, bytes.data(), static_cast<int>(bytes.size()));
                });
                if (failed) return false;
            } else if (!writeRootContent(state->copiedFrom, out.encoding(), PieceWriter::pass, &out)) {
                return false;
            }
        }
        xmlNodePtr next = isContainer ? nullptr : path[i + 1];
        for (xmlNodePtr child = element->children; child != next; child = child->next) out.node(child);
    }
    content();
    // What libxml2 still holds of the content counts as written.
    out.flush();
    if (out.holding()) {
        out.dropHeld();
        out.bytes(tags.back().open + "/>");
    } else {
        out.bytes(tags.back().close);
    }
    for (std::size_t i = path.size() - 1; i-- > 0;) {
        for (xmlNodePtr child = path[i + 1]->next; child; child = child->next) out.node(child);
        out.bytes(tags[i].close);
    }
    out.bytes("\n");
    for (xmlNodePtr n = root->next; n; n = n->next) topLevel(n);
    out.flush();
    return true;
}

// ---------------------------------------------------------------------------------------
// The copy of a root's content

namespace {

// Bytes made here for Windows-1252 are what our encoder writes, so it must be the one that
// libxml2's save context finds: in place before that is made.
Output withOurEncoders(const char* encoding) {
    registerEncodings();
    return outputFor(encoding);
}

}  // namespace

ContentCopy::ContentCopy(const char* encoding, xmlOutputWriteCallback write, void* context)
    : encoding_(encoding), output_(withOurEncoders(encoding)), write_(write), context_(context),
      save_(xmlSaveToIO(write, nullptr, context, encoding, XML_SAVE_AS_XML)) {}

ContentCopy::~ContentCopy() {
    if (save_) xmlSaveClose(save_);
}

char* ContentCopy::room(std::size_t n) {
    if (libxmlHolds_) {
        xmlSaveFlush(save_);
        libxmlHolds_ = false;
    }
    if (ownSize_ - ownUsed_ < n) {
        const std::size_t size = std::max(ownUsed_ + n, std::max<std::size_t>(2 * ownSize_, 1 << 16));
        auto bigger = std::unique_ptr<char[]>(new char[size]);
        if (ownUsed_ > 0) std::memcpy(bigger.get(), own_.get(), ownUsed_);
        own_ = std::move(bigger);
        ownSize_ = size;
    }
    return own_.get() + ownUsed_;
}

void ContentCopy::sendOwn() {
    if (ownUsed_ > 0 && write_(context_, own_.get(), static_cast<int>(ownUsed_)) < 0) failed_ = true;
    ownUsed_ = 0;
}

namespace {

// The streaming reader feeds libxml2's parser in pieces, and that parser passes a CDATA section
// on as the file has it, where the whole read makes each line end (a carriage return with or
// without a line feed) a single line feed, as everywhere else in a document. The sections in a
// subtree are given their line ends as the whole read gives them, before it is written.
void endLinesOfCdata(xmlNodePtr top) {
    xmlNodePtr n = top;
    for (;;) {
        if (n->type == XML_CDATA_SECTION_NODE && n->content && std::strchr(asChars(n->content), '\r')) {
            std::string text;
            for (const char* c = asChars(n->content); *c; ++c) {
                if (*c != '\r') text.push_back(*c);
                else if (c[1] != '\n') text.push_back('\n');
            }
            xmlNodeSetContent(n, asXml(text));
        }
        if (n->type == XML_ELEMENT_NODE && n->children) {
            n = n->children;
            continue;
        }
        while (n != top && !n->next) n = n->parent;
        if (n == top) return;
        n = n->next;
    }
}

}  // namespace

void ContentCopy::byLibxml(xmlNodePtr node) {
    endLinesOfCdata(node);
    sendOwn();
    xmlSaveTree(save_, node);
    libxmlHolds_ = true;
    ++leftToLibxml_;
}

// Writes bytes of its own between what the save context writes.
void ContentCopy::direct(std::string_view bytes) {
    char* p = room(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    done(p + bytes.size());
}

bool ContentCopy::startTag(xmlNodePtr element) {
    if (element->ns || element->nsDef || !element->name) return false;
    const std::string_view name(asChars(element->name));
    if (!simpleName(name)) return false;
    // Without a named encoding libxml2 writes an attribute's characters beyond ASCII as
    // references, else as they are for the encoder: the mode goes by the attribute's document.
    const bool charRefs = output_ == Output::CharRefs;
    std::size_t most = name.size() + 1;
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (a->type != XML_ATTRIBUTE_NODE || a->ns || !a->name || !simpleName(asChars(a->name))) return false;
        if (charRefs != !(a->doc && a->doc->encoding)) return false;
        most += std::strlen(asChars(a->name)) + 4;
        for (const xmlNode* t = a->children; t; t = t->next) {
            if (t->type != XML_TEXT_NODE) return false;
            if (t->content) most += kMostPerByte * std::strlen(asChars(t->content));
        }
    }
    const std::size_t mark = ownUsed_;
    char* p = room(most);
    *p++ = '<';
    p = put(p, name);
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        *p++ = ' ';
        p = put(p, asChars(a->name));
        *p++ = '=';
        *p++ = '"';
        for (const xmlNode* t = a->children; t && p; t = t->next)
            if (t->content) p = putUtf8(p, t->content, std::strlen(asChars(t->content)), Place::Attribute, output_);
        if (!p) {
            ownUsed_ = mark;
            return false;
        }
        *p++ = '"';
    }
    done(p);
    return true;
}

void ContentCopy::endTag(std::string_view name) {
    char* p = room(name.size() + 3);
    *p++ = '<';
    *p++ = '/';
    p = put(p, name);
    *p++ = '>';
    done(p);
}

bool ContentCopy::leaf(xmlNodePtr node) {
    // A text node named "textnoenc" is written unescaped by libxml2: left to it.
    if (node->type == XML_TEXT_NODE && node->name && std::strcmp(asChars(node->name), "textnoenc") == 0) return false;
    if (node->type != XML_TEXT_NODE && node->type != XML_COMMENT_NODE) return false;
    if (!node->content) return true;  // libxml2 writes nothing for it
    return putLeaf(node->content, std::strlen(asChars(node->content)), node->type == XML_COMMENT_NODE);
}

bool ContentCopy::putLeaf(const xmlChar* content, std::size_t n, bool comment) {
    const std::size_t mark = ownUsed_;
    char* p = room(kMostPerByte * n + 7);
    if (comment) p = put(p, "<!--");
    p = putUtf8(p, content, n, comment ? Place::Comment : Place::Text, output_);
    if (!p) {
        ownUsed_ = mark;
        return false;
    }
    if (comment) p = put(p, "-->");
    done(p);
    return true;
}

void ContentCopy::writeNode(xmlNodePtr top) {
    if (output_ == Output::Encoder) {
        byLibxml(top);
        return;
    }
    // Through the subtree without recursion, as libxml2 goes: a subtree may be deep.
    xmlNodePtr n = top;
    for (;;) {
        if (n->type == XML_ELEMENT_NODE && startTag(n)) {
            if (n->children) {
                direct(">");
                n = n->children;
                continue;
            }
            direct("/>");
        } else if (!leaf(n)) {
            byLibxml(n);
        }
        // On to the next node: up through the elements whose last child this was, each closed.
        for (;;) {
            if (n == top) return;
            if (n->next) {
                n = n->next;
                break;
            }
            n = n->parent;
            endTag(asChars(n->name));
        }
        if (ownUsed_ >= (1 << 16)) sendOwn();
    }
}

void ContentCopy::beforeContent() {
    if (childOpen_ && !childHasContent_) {
        childHasContent_ = true;
        direct(">");
    }
}

bool ContentCopy::open(xmlNodePtr child) {
    if (!tagsOf(child, encoding_, tags_)) return false;
    direct(tags_.open);
    childOpen_ = true;
    childHasContent_ = false;
    return true;
}

// A child of the root without content is written as an empty-element tag, as the whole save
// writes it, though the file has an end tag.
void ContentCopy::close() {
    direct(childHasContent_ ? tags_.close : "/>");
    childOpen_ = false;
}

bool ContentCopy::copyable(int readerType) {
    return readerType == XML_READER_TYPE_TEXT || readerType == XML_READER_TYPE_CDATA ||
           readerType == XML_READER_TYPE_COMMENT || readerType == XML_READER_TYPE_PROCESSING_INSTRUCTION ||
           readerType == XML_READER_TYPE_WHITESPACE || readerType == XML_READER_TYPE_SIGNIFICANT_WHITESPACE;
}

int ContentCopy::step(xmlTextReaderPtr reader, PathWalk* walk) {
    if (!save_ || failed_) return -1;
    const int type = xmlTextReaderNodeType(reader);
    const int depth = xmlTextReaderDepth(reader);
    xmlNodePtr node = xmlTextReaderCurrentNode(reader);
    if (!node || depth < 1) return -1;
    if (type == XML_READER_TYPE_END_ELEMENT) {
        // Only the end of a child of the root is met: deeper elements are written whole.
        if (depth != 1 || !childOpen_) return -1;
        close();
        if (walk) walk->endElement(depth);
        return xmlTextReaderRead(reader);
    }
    beforeContent();
    if (type != XML_READER_TYPE_ELEMENT) {
        if (!copyable(type)) return -1;
        writeNode(node);
        return xmlTextReaderRead(reader);
    }
    const PathWalk::Want want = walk ? walk->wants(node, depth) : PathWalk::Want::Nothing;
    if (depth == 1 && xmlTextReaderIsEmptyElement(reader) != 1) {
        if (want != PathWalk::Want::Whole) {
            // Opened here and gone into: its children come one at a time.
            if (!open(node)) return -1;
            if (want == PathWalk::Want::Start) {
                walk->visitEnding(node);
                walk->enter();
            }
            return xmlTextReaderRead(reader);
        }
        // The walk wants it whole: expanded once for both, its children written from the tree
        // as they would be met one at a time.
        xmlNodePtr whole = xmlTextReaderExpand(reader);
        if (!whole || !open(whole)) return -1;
        for (xmlNodePtr child = whole->children; child; child = child->next) {
            const bool element = child->type == XML_ELEMENT_NODE;
            if (!element && child->type != XML_TEXT_NODE && child->type != XML_CDATA_SECTION_NODE &&
                child->type != XML_COMMENT_NODE && child->type != XML_PI_NODE)
                return -1;
            beforeContent();
            writeNode(child);
        }
        close();
        walk->visitEnding(whole);
        return xmlTextReaderNext(reader);
    }
    // Deeper down, or without content: the element whole; what the walk wants of it and inside
    // it is taken from the same nodes.
    xmlNodePtr whole = xmlTextReaderExpand(reader);
    if (!whole) return -1;
    writeNode(whole);
    if (want != PathWalk::Want::Nothing) walk->expanded(whole, depth);
    return xmlTextReaderNext(reader);
}

void ContentCopy::endStartTag() {
    if (!startOpen_) return;
    startOpen_ = false;
    direct(">");
}

bool ContentCopy::eventStart(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, int attributeCount, int defaulted, const xmlChar** attributes) {
    if (output_ == Output::Encoder || prefix || uri || namespaceCount != 0 || defaulted != 0 || !localName)
        return false;
    const std::string_view name(asChars(localName));
    if (!simpleName(name)) return false;
    // SAX2 gives an attribute as five pointers: local name, prefix, namespace, value, its end.
    std::size_t most = name.size() + 2;
    for (int i = 0; i < attributeCount; ++i) {
        const xmlChar* const* at = attributes + 5 * i;
        const auto length = static_cast<std::size_t>(at[4] - at[3]);
        // A reference left in a value is one SAX2 reads again into nodes of its own (an "&"
        // comes as "&#38;"): left to libxml2.
        if (at[1] || at[2] || !at[0] || !simpleName(asChars(at[0])) || std::memchr(at[3], '&', length)) return false;
        most += std::strlen(asChars(at[0])) + 4 + kMostPerByte * length;
    }
    endStartTag();
    const std::size_t mark = ownUsed_;
    char* p = room(most);
    *p++ = '<';
    p = put(p, name);
    for (int i = 0; i < attributeCount && p; ++i) {
        const xmlChar* const* at = attributes + 5 * i;
        *p++ = ' ';
        p = put(p, asChars(at[0]));
        *p++ = '=';
        *p++ = '"';
        p = putUtf8(p, at[3], static_cast<std::size_t>(at[4] - at[3]), Place::Attribute, output_);
        if (p) *p++ = '"';
    }
    if (!p) {
        ownUsed_ = mark;
        return false;
    }
    done(p);
    startOpen_ = true;
    return true;
}

void ContentCopy::eventEnd(const xmlChar* localName) {
    if (startOpen_) {
        startOpen_ = false;
        direct("/>");
    } else {
        endTag(asChars(localName));
    }
    if (ownUsed_ >= (1 << 16)) sendOwn();
}

bool ContentCopy::eventLeaf(const xmlChar* content, std::size_t n, bool comment) {
    if (output_ == Output::Encoder) return false;
    const std::size_t mark = ownUsed_;
    const bool wasOpen = startOpen_;
    endStartTag();
    // libxml2 writes nothing for a comment without content.
    if (!content || putLeaf(content, n, comment)) return true;
    ownUsed_ = mark;
    startOpen_ = wasOpen;
    return false;
}

bool ContentCopy::eventText(const xmlChar* text, int length) {
    return length >= 0 && eventLeaf(text, static_cast<std::size_t>(length), false);
}

bool ContentCopy::eventComment(const xmlChar* text) {
    return eventLeaf(text, text ? std::strlen(asChars(text)) : 0, true);
}

bool ContentCopy::finish() {
    if (!save_) return false;
    sendOwn();
    const bool ok = xmlSaveClose(save_) >= 0;
    save_ = nullptr;
    return ok && !failed_ && !childOpen_;
}

bool detail::writeRootContent(const std::string& path, const char* encoding, xmlOutputWriteCallback write,
                              void* context) {
    FileInput input;
    if (input.file.open(path, base::OpenMode::Read)) return false;
    silenceLibxml();
    xmlTextReaderPtr reader = xmlReaderForIO(FileInput::readPiece, nullptr, &input, nullptr, nullptr,
                                             XML_PARSE_NONET | XML_PARSE_COMPACT);
    if (!reader) return false;
    xmlTextReaderSetStructuredErrorHandler(reader, ignoreErrors, nullptr);
    ContentCopy copy(encoding, write, context);
    int status = xmlTextReaderRead(reader);
    while (status == 1 && !(xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(reader) == 0))
        status = xmlTextReaderRead(reader);
    if (status == 1) status = xmlTextReaderIsEmptyElement(reader) ? 0 : xmlTextReaderRead(reader);
    while (status == 1 && xmlTextReaderDepth(reader) > 0) status = copy.step(reader, nullptr);
    // On the root's end tag now, unless the file ended or failed first.
    const bool atEnd = status == 1 && xmlTextReaderNodeType(reader) == XML_READER_TYPE_END_ELEMENT;
    const bool ok = copy.finish() && atEnd && !input.error;
    xmlFreeTextReader(reader);
    return ok;
}


std::string detail::cannotSerialize(const std::string& path) {
    return "No se puede convertir el documento XML a texto para guardarlo en " + base::quoted(path);
}

// Whether what libxml2 writes in `encoding` can be read again: in some encodings (UTF-7) it
// writes even the markup in a form that no parser recognises, and a result that cannot be
// loaded again is no result. Found by writing a small document and reading it back, once per
// encoding name.
bool detail::readsBack(const char* encoding) {
    if (streamable(encoding)) return true;
    static std::mutex mutex;
    static std::map<std::string, bool> known;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto [it, added] = known.try_emplace(encoding, false);
    if (!added) return it->second;

    silenceLibxml();
    const char* const probe = "<?xml version=\"1.0\"?>\n<a b=\"c&#xE9;&amp;\">d&lt;&#x20AC;</a>";
    xmlDocPtr doc = xmlReadMemory(probe, static_cast<int>(std::strlen(probe)), nullptr, nullptr, XML_PARSE_NONET);
    if (!doc) return false;
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, encoding, 0);
    xmlFreeDoc(doc);
    if (!mem) return false;
    xmlDocPtr again = xmlReadMemory(asChars(mem), size, nullptr, nullptr, XML_PARSE_NONET);
    xmlFree(mem);
    if (!again) return false;
    bool same = false;
    if (const xmlNode* root = xmlDocGetRootElement(again); root && asChars(root->name) == std::string_view("a")) {
        xmlChar* b = xmlGetProp(root, BAD_CAST "b");
        xmlChar* text = xmlNodeGetContent(root);
        same = b && text && asChars(b) == std::string_view("c\xC3\xA9&") &&
               asChars(text) == std::string_view("d<\xE2\x82\xAC");
        xmlFree(b);
        xmlFree(text);
    }
    xmlFreeDoc(again);
    return it->second = same;
}

// The message for a document whose declared encoding would give an output that cannot be read.
std::string detail::unreadableEncoding(const std::string& path, const char* encoding) {
    return "No se puede guardar el archivo " + base::quoted(path) + " en la codificación " +
           base::quoted(base::shortened(encoding)) +
           " que declara el documento: lo escrito en ella no se podría volver a leer. Guarde el archivo "
           "de entrada en UTF-8 o en Windows-1252 y repita el proceso.";
}

SaveResult Document::save(const std::string& path) const {
    SaveResult result;
    if (!doc_) {
        result.message = cannotSerialize(path);
        return result;
    }
    silenceLibxml();
    if (doc_->encoding && !readsBack(asChars(doc_->encoding))) {
        result.message = unreadableEncoding(path, asChars(doc_->encoding));
        return result;
    }
    base::AtomicFile file(path);
    if (!createOutput(file, result.message)) return result;
    if (!serialize(doc_, writeToFile, &file)) {
        result.message = cannotSerialize(path);
        return result;
    }
    result.ok = commitOutput(file, result.message);
    return result;
}

}  // namespace qv::xml
