// Helpers shared by the source files of the XML document service (document.cpp, node.cpp,
// save.cpp); for use inside xml/ only.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlsave.h>
#include <libxml/xmlversion.h>

#include "base/file.h"
#include "base/spool_file.h"
#include "xml/document.h"
#include "xml/encoding_mark.h"
#include "xml/escape.h"

namespace qv::base {
class AtomicFile;
}

namespace qv::xml::detail {

// XML 1.0 has no place for a character below 0x20 other than tab and the line ends, not even
// written as a reference: a value holding one would make a file that no program loads, the
// school system's included. Throws qv::Error naming the value (Windows-1252, or UTF-8 when
// `utf8`) and the character.
void requireXmlCharacters(std::string_view value, bool utf8 = false);

// A file that libxml2 reads in pieces, so the whole file is never held in memory beside what
// is made of it. The file is opened by us rather than by libxml2, so the path is never taken
// for a URL and a file that cannot be read has its own message.
struct FileInput {
    base::File file;
    std::error_code error;  // the read that failed, when one did
    std::string ahead;      // the file's first bytes, read for a look before the parser's reads
    std::size_t aheadGiven = 0;
    std::optional<std::string> eightBit;  // the 8-bit encoding the file declares, when it is watched
    Utf8Watch utf8;

    // Once the whole file is read: the phrase for a file that declares an 8-bit encoding and is
    // written in UTF-8, or nothing.
    std::optional<std::string> mislabelled() const {
        if (eightBit && utf8.looksUtf8()) return utf8UnderEightBit(*eightBit);
        return std::nullopt;
    }

    // Reads the file's first bytes (up to `size`, fewer in a shorter file) into `ahead`, which
    // the parser is given before the rest. A failed read is kept in `error`, as the parser's is.
    void readAhead(std::size_t size) {
        ahead.resize(size);
        std::size_t have = 0;
        while (have < size) {
            std::size_t done = 0;
            if (const std::error_code failed = file.read(ahead.data() + have, size - have, done)) {
                error = failed;
                break;
            }
            if (done == 0) break;
            have += done;
        }
        ahead.resize(have);
    }

    static int readPiece(void* context, char* buffer, int size) {
        auto* in = static_cast<FileInput*>(context);
        if (in->error) return -1;
        if (in->aheadGiven < in->ahead.size()) {
            const std::size_t n = std::min(in->ahead.size() - in->aheadGiven, static_cast<std::size_t>(size));
            std::memcpy(buffer, in->ahead.data() + in->aheadGiven, n);
            in->aheadGiven += n;
            if (in->utf8.watching()) in->utf8.feed(buffer, n);
            return static_cast<int>(n);
        }
        std::size_t done = 0;
        if (const std::error_code failed = in->file.read(buffer, static_cast<std::size_t>(size), done)) {
            in->error = failed;
            return -1;
        }
        if (in->utf8.watching()) in->utf8.feed(buffer, done);
        return static_cast<int>(done);
    }
};

// Reads the start of `input` ahead: the phrase that says its byte order mark and its declaration
// contradict each other (xml/encoding_mark.h), or nothing, with the watch for UTF-8 under an
// 8-bit declaration started. A read that failed is left in input.error.
inline std::optional<std::string> lookAhead(FileInput& input) {
    input.readAhead(kMarkedHeadSize);
    if (input.error) return std::nullopt;
    if (std::optional<std::string> contradiction = markContradiction(input.ahead)) return contradiction;
    input.eightBit = eightBitDeclared(input.ahead);
    if (input.eightBit) input.utf8.start();
    return std::nullopt;
}

// libxml2 2.12 made the error that the structured callback receives const.
#if LIBXML_VERSION >= 21200
using ErrorArg = const xmlError*;
#else
using ErrorArg = xmlErrorPtr;
#endif

// For a reader whose errors are not wanted: what it cannot take is read again another way.
inline void ignoreErrors(void*, ErrorArg) {}

// No network, no external subset, no external entities, entity references left as
// references (expanded only when read) and libxml2's expansion limits in force. Short texts
// are kept inside their nodes rather than allocated apart (as xmllint keeps them): a school
// file is mostly short texts, and the tree is the largest thing a run holds. Lines past 65535
// are kept too, so that a report names the line of an element in a large file.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_COMPACT | XML_PARSE_BIG_LINES;

inline const char* asChars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
inline const xmlChar* asXml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

inline bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

// Whether the qualified name (prefix:local) of a node is `wanted`, without building it.
inline bool hasQualifiedName(const xmlChar* name, const xmlNs* ns, std::string_view wanted) {
    if (ns && ns->prefix) {
        const std::string_view prefix(asChars(ns->prefix));
        if (wanted.size() <= prefix.size() || wanted.substr(0, prefix.size()) != prefix ||
            wanted[prefix.size()] != ':')
            return false;
        wanted.remove_prefix(prefix.size() + 1);
    }
    // Byte by byte, stopping at the first difference: names are short and mostly differ at
    // once, where measuring and comparing them whole would not.
    if (!name) return wanted.empty();
    for (std::size_t i = 0; i < wanted.size(); ++i)
        if (name[i] != static_cast<unsigned char>(wanted[i])) return false;
    return name[wanted.size()] == 0;
}

inline bool elementNamed(const xmlNode* n, std::string_view utf8Name) {
    return isElement(n) && hasQualifiedName(n->name, n->ns, utf8Name);
}

// What a document keeps beside libxml2's tree, in its _private slot.
struct DocState {
    // The elements made by createElement that no tree owns yet. libxml2 frees only what hangs
    // in the tree, so these are freed with the document unless they were appended somewhere.
    std::vector<xmlNodePtr> orphans;
    // A root whose original content was not read into the tree (Document::loadCopy): when this
    // is still the root, saving writes that content in front of the children the root holds,
    // from `spool`, where the load wrote it as libxml2 writes it, or else read again from the
    // file `copiedFrom`.
    xmlNodePtr copiedInto = nullptr;
    std::unique_ptr<base::SpoolFile> spool;
    std::string copiedFrom;
};

inline DocState* stateOf(xmlDocPtr doc) { return doc ? static_cast<DocState*>(doc->_private) : nullptr; }

// Encodings in which every ASCII character is its own single byte and nothing depends on what
// came before: ASCII written beside libxml2's output stands for itself, and pieces written
// apart can be put together. In save.cpp.
bool streamable(const char* encoding);

// Saving, shared by the whole document's save and the streamed one (streamed_save.cpp). In
// save.cpp.
// Creates the file that becomes its target when complete; false with the message when it cannot.
bool createOutput(base::AtomicFile& file, std::string& message);
// Puts the complete file in the target's place; false with the message when it cannot.
bool commitOutput(base::AtomicFile& file, std::string& message);
// libxml2's serialization of the whole document into a writer, with the content that a root
// read by loadCopy left in its file.
bool serialize(xmlDocPtr doc, xmlOutputWriteCallback write, void* context);
// Whether what libxml2 writes in `encoding` can be read again.
bool readsBack(const char* encoding);
std::string cannotSerialize(const std::string& path);
// The message for a document whose declared encoding would give an output that cannot be read.
std::string unreadableEncoding(const std::string& path, const char* encoding);

// An element's tags as libxml2 writes them inside the whole document: `open` is the start tag
// without its end ("<a b=\"c\""), which is ">" where content follows and "/>" where none does;
// `close` is the end tag.
struct Tags {
    std::string open;
    std::string close;
};

// A document written in pieces by libxml2's own serialiser, in the document's encoding, with
// bytes made elsewhere between them. Only for a document whose encoding is `streamable`:
// there, pieces written apart put together are what one pass would write. In save.cpp.
class PieceWriter {
public:
    PieceWriter(xmlDocPtr doc, xmlOutputWriteCallback write, void* context);
    ~PieceWriter();
    PieceWriter(const PieceWriter&) = delete;
    PieceWriter& operator=(const PieceWriter&) = delete;
    PieceWriter(PieceWriter&&) = delete;
    PieceWriter& operator=(PieceWriter&&) = delete;

    // The XML declaration, as the whole document's save writes it.
    void declaration();
    // A node and all it holds, as libxml2 writes it inside the whole document.
    void node(xmlNodePtr n);
    // Bytes already in the document's encoding, after all that came before.
    void bytes(std::string_view data);
    // Sends on what libxml2 still holds, before something is written by another way.
    void flush();
    // Keeps bytes back until anything else is written; the bytes held are then written first.
    void hold(std::string bytes);
    // Whether the bytes held are still held (nothing was written since).
    bool holding() const { return !held_.empty(); }
    void dropHeld() { held_.clear(); }
    // The writer beneath, for an output of its own (flush() first): it writes what is held first.
    static int pass(void* self, const char* data, int size);
    // Sends the rest on; false when libxml2 or the writer failed at any point.
    bool close();

    xmlDocPtr doc() const { return doc_; }
    const char* encoding() const { return doc_->encoding ? asChars(doc_->encoding) : nullptr; }

private:
    xmlDocPtr doc_;
    xmlOutputWriteCallback write_;
    void* context_;
    xmlSaveCtxtPtr ctxt_;
    std::string held_;
    bool failed_ = false;
};

// Whether writeAround can write the document: an encoding that is `streamable`, a container
// inside the document's tree, and no document type that makes libxml2 write XHTML's way.
bool writableAround(xmlDocPtr doc, xmlNodePtr container);
// Writes the whole document as serialize does, with `content` called where the children of
// `container` end; whatever `content` writes through `out` stands there. A container left
// without children is written as an empty-element tag. False when libxml2 fails.
bool writeAround(PieceWriter& out, xmlNodePtr container, const std::function<void()>& content);

// libxml2's output callback into a base::AtomicFile (the context).
int writeToFile(void* context, const char* data, int size);


// Whether libxml2 accepts a (UTF-8) name for an element or an attribute. In node.cpp.
bool validName(const std::string& utf8Name);

// Whether an element put under parent without a namespace would fall into a default namespace
// in scope there (a namespace-aware reader would put it in the parent's). In node.cpp.
bool underDefaultNamespace(const xmlNode* parent);

// Puts child, just added under parent, back into no namespace where a default namespace is in
// scope: it declares xmlns="", as a namespace-aware writer does. In node.cpp.
void keepOutOfDefaultNamespace(xmlNodePtr parent, xmlNodePtr child);

// Drops an element made by createElement from those the document frees itself, once a tree
// owns it. In document.cpp.
void forgetOrphan(xmlNodePtr node);

// Puts our windows-1252 encoder (and its other names) in libxml2's place, once per process,
// before anything is parsed or saved. In cp1252_encoding.cpp.
void registerEncodings();

// The node (element or attribute) whose text was last read through a Node on this thread, kept
// only while a LostCharacterWatch lives there. In lost_characters.cpp.
extern thread_local bool tWatchingReads;
extern thread_local const xmlNode* tLastRead;
inline void noteRead(const xmlNode* n) {
    if (tWatchingReads) tLastRead = n;
}

// Keeps libxml2 from printing anything by itself, on the calling thread. In document.cpp.
void silenceLibxml();

// Finds the elements at the end of absolute child paths as a streaming reader goes through a
// file, for streamElements and for the loads that read a file as a stream (ElementVisit, in
// element_stream.cpp). Paths and the visit are as streamElements takes them.
class PathWalk {
public:
    PathWalk(const std::vector<std::string>& paths, const ElementVisitFunction& visit);

    // The reader is on the start of an element `depth` deep: gives it to the visit where it
    // ends a path, and moves the reader on, into the element where a path leads on through it,
    // else past it. The reader's status; -1 also when the element could not be read whole.
    int element(xmlTextReaderPtr reader, int depth);
    // The reader is on the end tag of an element `depth` deep; it is not moved.
    void endElement(int depth);
    // Any other node of the content: the reader is moved on. The reader's status.
    int next(xmlTextReaderPtr reader, int type, int depth);
    // For a walk below the root only: the root, whose start the reader is on (and is not moved
    // from). Whether a path leads below it; a path that ends at the root gives nothing.
    bool enterRoot(const xmlNode* root);

    // For a reader that moves by itself: what the walk wants of an element `depth` deep that it
    // meets, its start or the element whole. Kept until the next call (the paths the element
    // ends and those that lead on through it).
    enum class Want { Nothing, Whole, Start };
    Want wants(const xmlNode* element, int depth);
    // The same for an element not made yet, by its name as the parser gives it: its local
    // name and the prefix it was written with (null without one).
    Want wants(const xmlChar* localName, const xmlChar* prefix, int depth);
    // Gives the element that wants() was asked about to the visit, for each path it ends.
    void visitEnding(xmlNode* element);
    // Goes into the element that wants() said Start of, which the reader is going into.
    void enter() { through_.push_back(here_); }
    // An element `depth` deep held whole: gives the visit what the paths want of it and inside
    // it, from its nodes, without the reader.
    void expanded(xmlNode* element, int depth);
    // How many times the visit was called (or would have been, for those passed over below).
    std::size_t given() const { return given_; }
    // For a reading that goes over the file again after another stopped half-way: the first
    // `n` elements it meets were given by that one, in the same order, and are not given again.
    void passOver(std::size_t n) { passOver_ = n; }

private:
    template <typename Named>
    Want wantsWhere(int depth, const Named& named);

    std::vector<std::vector<std::string>> steps_;
    const ElementVisitFunction& visit_;
    // For each element open on the way down, the paths that still lead through it; the root's
    // parent lets every path through.
    std::vector<std::vector<std::size_t>> through_;
    std::vector<std::size_t> here_, ending_;
    std::size_t given_ = 0;
    std::size_t passOver_ = 0;
};

// The outline of a file as Document::loadOutline keeps it, read with libxml2's SAX parser and
// the same options as Document::load: the document that load would make, but for the root's
// content, of which only the elements `walk` wants are made as nodes, each given to its visit
// and freed as soon as it ends; nothing else of the content is made at all. Null where the
// file cannot be taken so (not well-formed, a document type declaration, a read that failed,
// which `input` then holds): the caller reads it whole. What the visit throws is thrown on
// once the parser has stopped. In element_stream.cpp.
//
// With `copy`, the root's content is also written from the same events as ContentCopy writes it
// (its event functions), where it is plain throughout: at anything that is not, the parser is
// stopped and `copy` says so (refused), and the file is to be copied another way. The elements
// given to the visit until then were given in the order any other reading gives them.
struct EventCopy {
    // Where the bytes go. Null for no copy: the content is copied from the file at save, and
    // the fields below are filled all the same.
    xmlOutputWriteCallback write = nullptr;
    void* context = nullptr;
    std::string encodingAtRoot;  // the encoding as the parser had it at the root's start; empty for none
    bool hasContent = false;     // the root holds anything at all
    bool refused = false;        // the content is not plain, or its copy could not be written whole
};
xmlDocPtr readOutlineEvents(FileInput& input, PathWalk* walk, EventCopy* copy = nullptr);

// The content of a root (what lies between its start and end tags) written node by node as a
// streaming reader meets it, exactly as libxml2 writes it when it saves the whole document in
// `encoding`, into `write`. The children of the root are opened and closed here, tag by tag
// (their tags as writeAround takes them), so that no more than one of their children is held
// at a time; those deeper down are expanded and written whole. A walk given to step() is
// given its elements from the same reading: those inside a subtree that the copy expands come
// from the subtree's nodes. Plain nodes are written as bytes made here (xml/escape.h), the
// rest by libxml2's serialiser. In save.cpp.
class ContentCopy {
public:
    ContentCopy(const char* encoding, xmlOutputWriteCallback write, void* context);
    ~ContentCopy();
    ContentCopy(const ContentCopy&) = delete;
    ContentCopy& operator=(const ContentCopy&) = delete;
    ContentCopy(ContentCopy&&) = delete;
    ContentCopy& operator=(ContentCopy&&) = delete;

    bool ready() const { return save_ != nullptr; }
    // The reader is on a node inside the root (depth 1 or more): writes it and moves the reader
    // on. The reader's status; -1 also where the node cannot be copied exactly.
    int step(xmlTextReaderPtr reader, PathWalk* walk);
    // Once the reader is on the root's end tag: whether all was copied and written.
    bool finish();

    // A node and all it holds, as libxml2 writes it in the copy's encoding: as bytes made here
    // where it is plain (an element without namespaces, with a simple name and attributes of
    // text alone; text; a comment), else by libxml2 (a node inside a plain element on its own).
    void writeNode(xmlNodePtr node);
    // How many nodes writeNode() has left to libxml2 so far.
    std::size_t leftToLibxml() const { return leftToLibxml_; }

    // The same bytes from the parser's own events (readOutlineEvents), where no node is made to
    // write: only for content that is plain throughout. Each returns false, with nothing
    // written, at what it cannot write as libxml2 writes the node SAX2 would make of it (a
    // namespace, a name that is not simple, a reference kept in an attribute's value, a
    // control character, an encoding left to libxml2's encoders); the content is then copied
    // another way. An element's start tag is ended by what comes next: ">" before content,
    // "/>" at its end where there is none, as libxml2 writes an element without children.
    bool eventStart(const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri, int namespaceCount,
                    int attributeCount, int defaulted, const xmlChar** attributes);
    void eventEnd(const xmlChar* localName);
    bool eventText(const xmlChar* text, int length);
    bool eventComment(const xmlChar* text);

private:
    void direct(std::string_view bytes);
    // Room for `n` more bytes made here, after which done() takes the end of what was put.
    char* room(std::size_t n);
    void done(char* end) { ownUsed_ = static_cast<std::size_t>(end - own_.get()); }
    // Sends the bytes made here on (before libxml2 writes, and as they grow).
    void sendOwn();
    void byLibxml(xmlNodePtr node);
    // The start tag of a plain element without its end ("<a b=\"c\""); false, with nothing
    // written, where the element is not plain.
    bool startTag(xmlNodePtr element);
    void endTag(std::string_view name);
    // The start tag of the element whose events began last, ended before its content.
    void endStartTag();
    // Text or a comment; false, with nothing written, where it is not plain.
    bool leaf(xmlNodePtr node);
    // The content of text or a comment, as libxml2 writes that node; false, with nothing
    // written, where it is refused (xml/escape.h).
    bool putLeaf(const xmlChar* content, std::size_t n, bool comment);
    // The same for an event, after the end of the start tag before it.
    bool eventLeaf(const xmlChar* content, std::size_t n, bool comment);
    // Before anything inside the child of the root that is open: its start tag's end.
    void beforeContent();
    bool open(xmlNodePtr child);
    void close();
    // A node inside the root that is not an element is copied when it is one of these.
    static bool copyable(int readerType);

    const char* encoding_;
    Output output_;
    xmlOutputWriteCallback write_;
    void* context_;
    xmlSaveCtxtPtr save_;
    // The bytes made here not sent on yet. Whenever there are any, libxml2 holds none, and the
    // other way round: each is sent on before the other writes.
    std::unique_ptr<char[]> own_;
    std::size_t ownSize_ = 0;
    std::size_t ownUsed_ = 0;
    bool libxmlHolds_ = false;
    std::size_t leftToLibxml_ = 0;
    Tags tags_;  // of the child of the root that is open
    bool startOpen_ = false;  // an event's start tag waits for ">" or "/>"
    bool childOpen_ = false;
    bool childHasContent_ = false;
    bool failed_ = false;
};

// Writes the content of the root of the file at `path` as ContentCopy writes it; false when the
// file cannot be read so. In save.cpp.
bool writeRootContent(const std::string& path, const char* encoding, xmlOutputWriteCallback write,
                      void* context);

}  // namespace qv::xml::detail
