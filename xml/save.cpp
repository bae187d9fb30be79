#include "xml/document.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string_view>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlversion.h>
#include <libxml/xmlsave.h>

#include "base/cp1252.h"
#include "base/file.h"
#include "base/system_error.h"
#include "base/text.h"
#include "xml/document_internal.h"

namespace qv::xml {

using namespace detail;

namespace {
bool serialize(xmlDocPtr doc, xmlOutputWriteCallback write, void* context);
int writeToString(void* context, const char* data, int size);
std::string markerText();
}  // namespace

// ---------------------------------------------------------------------------------------
// ElementWriter

ElementWriter::Item& ElementWriter::push(Step step, std::string_view name) {
    if (used_ == items_.size()) items_.emplace_back();
    Item& item = items_[used_++];
    item.step = step;
    item.name.assign(name);
    item.value.clear();
    return item;
}

void ElementWriter::start(std::string_view name) {
    push(Step::Start, name);
    ++depth_;
}

void ElementWriter::attribute(std::string_view name, std::string_view value) {
    if (depth_ == 0) return;
    push(Step::Attribute, name).value.assign(value);
}

void ElementWriter::attribute(std::string_view name, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    attribute(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void ElementWriter::text(std::string_view value) {
    if (depth_ == 0 || value.empty()) return;
    push(Step::Text, {}).value.assign(value);
}

void ElementWriter::end() {
    if (depth_ == 0) return;
    push(Step::End, {});
    if (--depth_ == 0) {
        deliver_(items_, used_);
        used_ = 0;
    }
}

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

namespace {

int writeToSink(void* context, const char* data, int size) {
    if (size > 0) static_cast<base::AtomicFile*>(context)->write(data, static_cast<std::size_t>(size));
    return size;
}

// The serialized document split at a marker that stands where the streamed content goes: what
// comes before it goes to the file at once; the byte just before it and everything after it
// wait until the content is written.
struct SplitOutput {
    base::AtomicFile* file;
    std::string marker;
    bool found = false;
    char lastBefore = 0;
    std::string held;

    void write(const char* data, std::size_t size) {
        const std::size_t searchFrom = held.size() < marker.size() ? 0 : held.size() - marker.size() + 1;
        held.append(data, size);
        if (found) return;
        // Boyer-Moore-Horspool: the marker is long and mostly unlike XML, so the search
        // skips most of the output rather than stopping at every '<'.
        const auto hit = std::search(held.begin() + static_cast<std::ptrdiff_t>(searchFrom), held.end(),
                                     std::boyer_moore_horspool_searcher(marker.begin(), marker.end()));
        const std::size_t at = hit == held.end() ? std::string::npos : static_cast<std::size_t>(hit - held.begin());
        if (at != std::string::npos && at > 0) {
            file->write(held.data(), at - 1);
            lastBefore = held[at - 1];
            held.erase(0, at + marker.size());
            found = true;
            return;
        }
        // Keep enough to recognise a marker cut between two pieces, and the byte before it.
        const std::size_t keep = marker.size() + 1;
        if (held.size() > keep + (1 << 16)) {
            file->write(held.data(), held.size() - keep);
            held.erase(0, held.size() - keep);
        }
    }
};

int writeToSplit(void* context, const char* data, int size) {
    if (size > 0) static_cast<SplitOutput*>(context)->write(data, static_cast<std::size_t>(size));
    return size;
}

// The streamed content's output: the byte held back before the marker goes first, once the
// content turns out not to be empty.
struct ContentOutput {
    SplitOutput* split;
    bool wroteAny = false;
};

int writeContent(void* context, const char* data, int size) {
    if (size <= 0) return size;
    auto* out = static_cast<ContentOutput*>(context);
    if (!out->wroteAny) {
        out->split->file->write(&out->split->lastBefore, 1);
        out->wroteAny = true;
    }
    out->split->file->write(data, static_cast<std::size_t>(size));
    return size;
}

}  // namespace

// The marker can be found in the bytes, and the content can be written through an encoder of
// its own. Any other encoding (UTF-16, say) takes the content as nodes.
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

namespace {

// What a byte asks of the writer.
enum : unsigned char {
    kEscapedInAttribute = 1,  // \n \r \t " < > &
    kEscapedInText = 2,       // < > & \r
    kBeyondAscii = 4,
    kControl = 8,             // below 0x20 but tab and line ends: libxml2 treats them its own way
    kNameStart = 16,          // A-Z a-z _
    kNameChar = 32,           // and 0-9 - .
};

constexpr std::array<unsigned char, 256> makeByteClasses() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 0x20; ++c) t[c] = kControl;
    t['\t'] = kEscapedInAttribute;
    t['\n'] = kEscapedInAttribute;
    t['\r'] = kEscapedInAttribute | kEscapedInText;
    t['"'] = kEscapedInAttribute;
    for (unsigned char c : {'<', '>', '&'}) t[c] = kEscapedInAttribute | kEscapedInText;
    for (int c = 0x80; c < 0x100; ++c) t[c] = kBeyondAscii;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = kNameStart | kNameChar;
    for (int c = 'a'; c <= 'z'; ++c) t[c] = kNameStart | kNameChar;
    t['_'] = kNameStart | kNameChar;
    for (int c = '0'; c <= '9'; ++c) t[c] = kNameChar;
    t['-'] = kNameChar;
    t['.'] = kNameChar;
    return t;
}

constexpr std::array<unsigned char, 256> kByteClass = makeByteClasses();

unsigned char classesOf(std::string_view s) {
    unsigned char any = 0;
    for (char c : s) any |= kByteClass[static_cast<unsigned char>(c)];
    return any;
}

// A name that needs no checking by libxml2: a letter or "_", then letters, digits, "_-.".
bool simpleName(std::string_view name) {
    if (name.empty() || !(kByteClass[static_cast<unsigned char>(name[0])] & kNameStart)) return false;
    for (char c : name)
        if (!(kByteClass[static_cast<unsigned char>(c)] & kNameChar)) return false;
    return true;
}

// How the streamed content's bytes are made. Where libxml2's own output would be a plain
// function of the text, the bytes are made here; any other encoding goes through libxml2's
// encoder from UTF-8.
enum class Output {
    CharRefs,  // no encoding named: UTF-8 with everything beyond ASCII as "&#xHEX;"
    Utf8,      // UTF-8 as it is
    Latin1,    // ISO-8859-1: what it lacks as "&#DECIMAL;", as libxml2's encoder writes it
    Encoder,   // UTF-8 for libxml2's encoder
};

Output outputFor(const xmlChar* encoding) {
    if (!encoding) return Output::CharRefs;
    std::string e;
    for (const xmlChar* c = encoding; *c; ++c) e.push_back(static_cast<char>(std::toupper(*c)));
    if (e == "UTF-8" || e == "UTF8") return Output::Utf8;
    if (e == "ISO-8859-1") return Output::Latin1;
    return Output::Encoder;
}

char* putNumber(char* p, char32_t cp, unsigned base) {
    char digits[12];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[cp % base];
        cp /= base;
    } while (cp != 0);
    while (n > 0) *p++ = digits[--n];
    return p;
}

char* put(char* p, std::string_view s) {
    // Names and values are short: copies of a fixed size, which compile to plain moves,
    // rather than a call to memcpy for a few bytes.
    const std::size_t n = s.size();
    if (n >= 8 && n <= 16) {
        std::memcpy(p, s.data(), 8);
        std::memcpy(p + n - 8, s.data() + n - 8, 8);
    } else if (n >= 4 && n < 8) {
        std::memcpy(p, s.data(), 4);
        std::memcpy(p + n - 4, s.data() + n - 4, 4);
    } else if (n < 4) {
        for (std::size_t i = 0; i < n; ++i) p[i] = s[i];
    } else {
        std::memcpy(p, s.data(), n);
    }
    return p + n;
}

// A character beyond ASCII (at most 8 bytes).
char* putHigh(char* p, unsigned char byte, Output output) {
    const char32_t cp = cp1252CodePoint(byte);
    switch (output) {
        case Output::CharRefs:
            p = put(p, "&#x");
            p = putNumber(p, cp, 16);
            *p++ = ';';
            return p;
        case Output::Latin1:
            if (cp < 0x100) {
                *p++ = static_cast<char>(cp);
                return p;
            }
            p = put(p, "&#");
            p = putNumber(p, cp, 10);
            *p++ = ';';
            return p;
        case Output::Utf8:
        case Output::Encoder:
            break;
    }
    if (cp < 0x800) {
        *p++ = static_cast<char>(0xC0 | (cp >> 6));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *p++ = static_cast<char>(0xE0 | (cp >> 12));
        *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return p;
}

// The most bytes that one byte of a value can become.
constexpr std::size_t kMostPerByte = 8;

// An attribute value (Windows-1252) as libxml2 writes it (xmlAttrSerializeTxtContent).
char* putAttributeValue(char* p, std::string_view cp1252, unsigned char classes, Output output) {
    if (!(classes & (kEscapedInAttribute | kBeyondAscii))) return put(p, cp1252);
    for (char c : cp1252) {
        switch (c) {
            case '\n': p = put(p, "&#10;"); break;
            case '\r': p = put(p, "&#13;"); break;
            case '\t': p = put(p, "&#9;"); break;
            case '"': p = put(p, "&quot;"); break;
            case '<': p = put(p, "&lt;"); break;
            case '>': p = put(p, "&gt;"); break;
            case '&': p = put(p, "&amp;"); break;
            default:
                if (static_cast<unsigned char>(c) >= 0x80) p = putHigh(p, static_cast<unsigned char>(c), output);
                else *p++ = c;
        }
    }
    return p;
}

// Text (Windows-1252) as libxml2 writes it: with an encoding, only markup and carriage
// returns are escaped (xmlEscapeContent); without one, carriage returns and everything beyond
// ASCII become character references (xmlEscapeEntities).
char* putText(char* p, std::string_view cp1252, unsigned char classes, Output output) {
    if (!(classes & (kEscapedInText | kBeyondAscii))) return put(p, cp1252);
    for (char c : cp1252) {
        switch (c) {
            case '<': p = put(p, "&lt;"); break;
            case '>': p = put(p, "&gt;"); break;
            case '&': p = put(p, "&amp;"); break;
            case '\r': p = put(p, output == Output::CharRefs ? "&#xD;" : "&#13;"); break;
            default:
                if (static_cast<unsigned char>(c) >= 0x80) p = putHigh(p, static_cast<unsigned char>(c), output);
                else *p++ = c;
        }
    }
    return p;
}

// Writes the elements that an ElementWriter delivers: straight as text where they hold
// nothing unusual, else made as nodes and written by libxml2 (or, when the content cannot be
// streamed, made as nodes and left in the container until the document is written whole).
class ContentEmitter {
public:
    // out: the buffer that the content is written through, and the writer beneath it; none
    // when the content is left in the container as nodes.
    ContentEmitter(xmlDocPtr doc, xmlNodePtr container, xmlOutputBufferPtr out = nullptr,
                   xmlOutputWriteCallback write = nullptr, void* context = nullptr)
        : doc_(doc), container_(container), out_(out), write_(write), context_(context),
          output_(outputFor(doc->encoding)) {}

    void operator()(const std::vector<ElementWriter::Item>& items, std::size_t n) {
        if (out_ && direct(items, n)) {
            if (text_.size() >= (1 << 15)) flush();
            return;
        }
        xmlNodePtr top = build(items, n);
        if (!top) return;
        if (!out_) {
            xmlAddChild(container_, top);
            keepOutOfDefaultNamespace(container_, top);
            added_.push_back(top);
            return;
        }
        // Written by a save context of the document's own settings, which xmlNodeDumpOutput
        // would not keep (without an encoding it escapes otherwise).
        flush();
        xmlOutputBufferFlush(out_);
        if (xmlSaveCtxtPtr ctxt = xmlSaveToIO(write_, nullptr, context_,
                                              doc_->encoding ? asChars(doc_->encoding) : nullptr,
                                              XML_SAVE_AS_XML)) {
            xmlSaveTree(ctxt, top);
            xmlSaveClose(ctxt);
        }
        xmlFreeNode(top);
    }

    void flush() {
        if (out_ && !text_.empty()) {
            if (output_ == Output::Encoder) xmlOutputBufferWrite(out_, static_cast<int>(text_.size()), text_.data());
            else write_(context_, text_.data(), static_cast<int>(text_.size()));
        }
        text_.clear();
    }

    // The nodes left in the container (content that is not streamed).
    const std::vector<xmlNodePtr>& added() const { return added_; }

private:
    using Step = ElementWriter::Step;

    // Appends the element as text, or returns false (and appends nothing) when it needs
    // libxml2: an unusual name or character, an attribute after content or set twice.
    bool direct(const std::vector<ElementWriter::Item>& items, std::size_t n) {
        std::size_t most = 0;
        for (std::size_t i = 0; i < n; ++i) most += 2 * items[i].name.size() + kMostPerByte * items[i].value.size() + 8;
        const std::size_t mark = text_.size();
        text_.resize(mark + most);
        char* p = text_.data() + mark;
        auto refuse = [&] {
            text_.resize(mark);
            return false;
        };
        bool open = false;  // the start tag of the innermost element is not closed yet
        std::uint64_t seen = 0;  // a sketch of the attribute names of the open start tag
        names_.clear();
        for (std::size_t i = 0; i < n; ++i) {
            const ElementWriter::Item& item = items[i];
            switch (item.step) {
                case Step::Start:
                    if (!simpleName(item.name)) return refuse();
                    if (open) *p++ = '>';
                    *p++ = '<';
                    p = put(p, item.name);
                    names_.push_back(&item.name);
                    open = true;
                    seen = 0;
                    break;
                case Step::Attribute: {
                    if (!open || !simpleName(item.name)) return refuse();
                    // A name set twice: compared in full only when the sketch says it may be.
                    const std::uint64_t bit = std::uint64_t{1}
                                              << ((item.name.size() * 7 + static_cast<unsigned char>(item.name.front()) +
                                                   static_cast<unsigned char>(item.name.back()) * 3) & 63);
                    if (seen & bit) {
                        for (std::size_t j = i; j-- > 0 && items[j].step == Step::Attribute;)
                            if (items[j].name == item.name) return refuse();
                    }
                    seen |= bit;
                    const unsigned char classes = classesOf(item.value);
                    if (classes & kControl) return refuse();
                    *p++ = ' ';
                    p = put(p, item.name);
                    *p++ = '=';
                    *p++ = '"';
                    p = putAttributeValue(p, item.value, classes, output_);
                    *p++ = '"';
                    break;
                }
                case Step::Text: {
                    const unsigned char classes = classesOf(item.value);
                    if (classes & kControl) return refuse();
                    if (open) *p++ = '>';
                    open = false;
                    p = putText(p, item.value, classes, output_);
                    break;
                }
                case Step::End:
                    if (open) {
                        *p++ = '/';
                        *p++ = '>';
                    } else {
                        *p++ = '<';
                        *p++ = '/';
                        p = put(p, *names_.back());
                        *p++ = '>';
                    }
                    names_.pop_back();
                    open = false;
                    break;
            }
        }
        text_.resize(static_cast<std::size_t>(p - text_.data()));
        return true;
    }

    // The element as nodes, made as Node's own calls make them: an element with a name that
    // createElement refuses is not made, nor anything inside it.
    xmlNodePtr build(const std::vector<ElementWriter::Item>& items, std::size_t n) {
        xmlNodePtr top = nullptr;
        xmlNodePtr current = nullptr;
        int skipping = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const ElementWriter::Item& item = items[i];
            if (skipping > 0) {
                if (item.step == Step::Start) ++skipping;
                if (item.step == Step::End) --skipping;
                continue;
            }
            switch (item.step) {
                case Step::Start: {
                    const std::string name = cp1252ToUtf8(item.name);
                    if (!validName(name)) {
                        skipping = 1;
                        break;
                    }
                    xmlNodePtr e = xmlNewDocNode(doc_, nullptr, asXml(name), nullptr);
                    if (current) xmlAddChild(current, e);
                    else top = e;
                    current = e;
                    break;
                }
                case Step::Attribute:
                    Node(current).setAttribute(item.name, item.value);
                    break;
                case Step::Text:
                    if (xmlNodePtr t = xmlNewDocText(doc_, asXml(cp1252ToUtf8(item.value))))
                        if (!xmlAddChild(current, t)) xmlFreeNode(t);
                    break;
                case Step::End:
                    current = current->parent;
                    break;
            }
        }
        return top;
    }

    xmlDocPtr doc_;
    xmlNodePtr container_;
    xmlOutputBufferPtr out_;
    xmlOutputWriteCallback write_;
    void* context_;
    Output output_;
    std::string text_;
    std::vector<const std::string*> names_;  // the elements open in direct()
    std::vector<xmlNodePtr> added_;
};

// Creates the file that becomes `path` when complete; false with the message when it cannot.
bool createOutput(base::AtomicFile& file, std::string& message) {
    if (const std::error_code error = file.create()) {
        message = "No se puede crear el archivo " + base::quoted(file.target()) + ": " + base::systemMessage(error);
        return false;
    }
    return true;
}

// Puts the complete file in the target's place; false with the message when it cannot.
bool commitOutput(base::AtomicFile& file, std::string& message) {
    if (const std::error_code error = file.commit()) {
        message = "No se puede escribir el archivo " + base::quoted(file.target()) + ": " + base::systemMessage(error);
        return false;
    }
    return true;
}

// libxml2's serialization of the whole document into a writer, as toString makes it: no
// formatting, in the encoding the declaration names.
bool serializeTree(xmlDocPtr doc, xmlOutputWriteCallback write, void* context) {
    xmlSaveCtxtPtr ctxt = xmlSaveToIO(write, nullptr, context,
                                      doc->encoding ? asChars(doc->encoding) : nullptr, XML_SAVE_AS_XML);
    if (!ctxt) return false;
    const bool ok = xmlSaveDoc(ctxt, doc) >= 0;
    return xmlSaveClose(ctxt) >= 0 && ok;
}

// Passes the serialized document on, with the root's content copied from its file where a
// marker, the root's first child, stands.
struct CopyAtMarker {
    xmlOutputWriteCallback write;
    void* context;
    std::string marker;
    std::string from;          // the file whose root content goes in
    const char* encoding;
    std::string before;        // what came before the marker, held until it is found
    bool found = false;
    bool copied = false;

    void pass(const char* data, std::size_t size) {
        if (found) {
            write(context, data, static_cast<int>(size));
            return;
        }
        before.append(data, size);
        const std::size_t at = before.find(marker);
        if (at == std::string::npos) return;
        found = true;
        write(context, before.data(), static_cast<int>(at));
        copied = writeRootContent(from, encoding, write, context);
        const std::size_t rest = at + marker.size();
        if (rest < before.size()) write(context, before.data() + rest, static_cast<int>(before.size() - rest));
        before.clear();
    }
};

int writeToCopy(void* context, const char* data, int size) {
    if (size > 0) static_cast<CopyAtMarker*>(context)->pass(data, static_cast<std::size_t>(size));
    return size;
}

// libxml2's serialization of the whole document, with the content that a root read by
// loadCopy left in its file.
bool serialize(xmlDocPtr doc, xmlOutputWriteCallback write, void* context) {
    const DocState* state = stateOf(doc);
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (!state || !root || state->copiedInto != root) return serializeTree(doc, write, context);

    const std::string text = markerText();
    xmlNodePtr marker = xmlNewDocComment(doc, asXml(text));
    if (!marker) return false;
    if (root->children) {
        xmlAddPrevSibling(root->children, marker);
    } else if (!xmlAddChild(root, marker)) {
        xmlFreeNode(marker);
        return false;
    }
    CopyAtMarker copy{write, context, "<!--" + text + "-->", state->copiedFrom,
                      doc->encoding ? asChars(doc->encoding) : nullptr, {}, false, false};
    const bool ok = serializeTree(doc, writeToCopy, &copy);
    xmlUnlinkNode(marker);
    xmlFreeNode(marker);
    return ok && copy.found && copy.copied;
}

int writeToString(void* context, const char* data, int size) {
    if (size > 0) static_cast<std::string*>(context)->append(data, static_cast<std::size_t>(size));
    return size;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The copy of a root's content

namespace {

// The element's start tag and end tag as libxml2 writes them inside the whole document,
// found by writing the element with a marker in place of its content.
bool tagsOf(xmlNodePtr element, const char* encoding, std::string& start, std::string& end) {
    const std::string text = markerText();
    xmlNodePtr marker = xmlNewDocComment(element->doc, asXml(text));
    if (!marker) return false;
    xmlNodePtr children = element->children;
    xmlNodePtr last = element->last;
    marker->parent = element;
    element->children = element->last = marker;
    std::string written;
    bool ok = false;
    if (xmlSaveCtxtPtr ctxt = xmlSaveToIO(writeToString, nullptr, &written, encoding, XML_SAVE_AS_XML)) {
        ok = xmlSaveTree(ctxt, element) >= 0;
        ok = xmlSaveClose(ctxt) >= 0 && ok;
    }
    element->children = children;
    element->last = last;
    marker->parent = nullptr;
    xmlFreeNode(marker);
    const std::string markerTag = "<!--" + text + "-->";
    const std::size_t at = written.find(markerTag);
    if (!ok || at == std::string::npos || at == 0 || written[at - 1] != '>') return false;
    start = written.substr(0, at - 1);  // without its '>': an element left empty ends in "/>"
    end = written.substr(at + markerTag.size());
    return true;
}

struct ReadInput {
    base::File file;
    bool failed = false;

    static int readPiece(void* context, char* buffer, int size) {
        auto* in = static_cast<ReadInput*>(context);
        std::size_t done = 0;
        if (in->file.read(buffer, static_cast<std::size_t>(size), done)) {
            in->failed = true;
            return -1;
        }
        return static_cast<int>(done);
    }
};

// libxml2 2.12 made the error that the structured callback receives const.
#if LIBXML_VERSION >= 21200
void ignoreErrors(void*, const xmlError*) {}
#else
void ignoreErrors(void*, xmlErrorPtr) {}
#endif

}  // namespace

bool detail::writeRootContent(const std::string& path, const char* encoding, xmlOutputWriteCallback write,
                              void* context) {
    ReadInput input;
    if (input.file.open(path, base::OpenMode::Read)) return false;
    silenceLibxml();
    xmlTextReaderPtr reader = xmlReaderForIO(ReadInput::readPiece, nullptr, &input, nullptr, nullptr,
                                             XML_PARSE_NONET | XML_PARSE_COMPACT);
    if (!reader) return false;
    xmlTextReaderSetStructuredErrorHandler(reader, ignoreErrors, nullptr);
    xmlSaveCtxtPtr save = xmlSaveToIO(write, nullptr, context, encoding, XML_SAVE_AS_XML);
    if (!save) {
        xmlFreeTextReader(reader);
        return false;
    }
    // Writes bytes of its own between what the save context writes.
    auto direct = [&](std::string_view bytes) {
        xmlSaveFlush(save);
        if (!bytes.empty()) write(context, bytes.data(), static_cast<int>(bytes.size()));
    };

    // The children of the root are opened and closed here, tag by tag, so that no more than
    // one of their children is held at a time; those deeper down are written whole.
    struct Open {
        std::string start, end;
        bool hasContent = false;
    };
    std::vector<Open> open;
    bool ok = false;
    int status = xmlTextReaderRead(reader);
    while (status == 1 && !(xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT && xmlTextReaderDepth(reader) == 0))
        status = xmlTextReaderRead(reader);
    if (status == 1) status = xmlTextReaderIsEmptyElement(reader) ? 0 : xmlTextReaderRead(reader);
    while (status == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const int depth = xmlTextReaderDepth(reader);
        xmlNodePtr node = xmlTextReaderCurrentNode(reader);
        if (!node || depth < 0) break;
        if (type == XML_READER_TYPE_END_ELEMENT) {
            if (depth == 0) {
                ok = open.empty();
                break;
            }
            if (open.empty()) break;
            const Open closed = std::move(open.back());
            open.pop_back();
            direct(closed.hasContent ? closed.end : "/>");
            status = xmlTextReaderRead(reader);
            continue;
        }
        if (!open.empty() && !open.back().hasContent) {
            open.back().hasContent = true;
            direct(">");
        }
        if (type == XML_READER_TYPE_ELEMENT && depth == 1 && !xmlTextReaderIsEmptyElement(reader)) {
            Open element;
            if (!tagsOf(node, encoding, element.start, element.end)) break;
            direct(element.start);
            open.push_back(std::move(element));
            status = xmlTextReaderRead(reader);
            continue;
        }
        if (type == XML_READER_TYPE_ELEMENT) {
            xmlNodePtr whole = xmlTextReaderExpand(reader);
            if (!whole) break;
            xmlSaveTree(save, whole);
            status = xmlTextReaderNext(reader);
            continue;
        }
        if (type != XML_READER_TYPE_TEXT && type != XML_READER_TYPE_CDATA && type != XML_READER_TYPE_COMMENT &&
            type != XML_READER_TYPE_PROCESSING_INSTRUCTION && type != XML_READER_TYPE_WHITESPACE &&
            type != XML_READER_TYPE_SIGNIFICANT_WHITESPACE)
            break;
        xmlSaveTree(save, node);
        status = xmlTextReaderRead(reader);
    }
    ok = xmlSaveClose(save) >= 0 && ok && !input.failed;
    xmlFreeTextReader(reader);
    return ok;
}

namespace {

std::string cannotSerialize(const std::string& path) {
    return "No se puede convertir el documento XML a texto para guardarlo en " + base::quoted(path);
}

// Whether what libxml2 writes in `encoding` can be read again: in some encodings (UTF-7) it
// writes even the markup in a form that no parser recognises, and a result that cannot be
// loaded again is no result. Found by writing a small document and reading it back, once per
// encoding name.
bool readsBack(const char* encoding) {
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
std::string unreadableEncoding(const std::string& path, const char* encoding) {
    return "No se puede guardar el archivo " + base::quoted(path) + " en la codificación " +
           base::quoted(base::shortened(encoding)) +
           " que declara el documento: lo escrito en ella no se podría volver a leer. Guarde el archivo "
           "de entrada en UTF-8 o en Windows-1252 y repita el proceso.";
}

std::string markerText() {
    std::random_device random;
    std::string text = "qv-contenido-";
    for (int i = 0; i < 4; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08x", random());
        text += buf;
    }
    return text;
}

}  // namespace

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
    if (!serialize(doc_, writeToSink, &file)) {
        result.message = cannotSerialize(path);
        return result;
    }
    result.ok = commitOutput(file, result.message);
    return result;
}

SaveResult Document::save(const std::string& path, Node container,
                          const std::function<void(ElementWriter&)>& content) {
    xmlNodePtr parent = container.raw();
    if (!doc_ || !isElement(parent) || parent->doc != doc_) {
        // Nowhere to put it: the content is written to nothing, as writes to a null node are.
        ElementWriter discard([](const std::vector<ElementWriter::Item>&, std::size_t) {});
        content(discard);
        return save(path);
    }

    const char* encoding = doc_->encoding ? asChars(doc_->encoding) : nullptr;
    // Refused before the content is made, which may take long.
    if (encoding && !readsBack(encoding)) {
        SaveResult refused;
        refused.message = unreadableEncoding(path, encoding);
        return refused;
    }
    // Streamed elements are written as they come, with no namespace declaration of their own:
    // a container in a default namespace takes the nodes instead, which declare xmlns="".
    if (!streamable(encoding) || underDefaultNamespace(parent)) {
        // The content as nodes in the container for the length of the save.
        ContentEmitter emitter(doc_, parent);
        struct Cleanup {
            const ContentEmitter& emitter;
            ~Cleanup() {
                for (xmlNodePtr n : emitter.added()) {
                    xmlUnlinkNode(n);
                    xmlFreeNode(n);
                }
            }
        } cleanup{emitter};
        ElementWriter writer([&emitter](const std::vector<ElementWriter::Item>& items, std::size_t n) { emitter(items, n); });
        content(writer);
        return save(path);
    }

    SaveResult result;
    base::AtomicFile file(path);
    if (!createOutput(file, result.message)) return result;

    // The document up to the container's end, with a comment of unique text as its last child
    // where the content goes; the comment is gone again before anything else happens.
    SplitOutput split{&file, {}, false, 0, {}};
    const bool containerWasEmpty = parent->children == nullptr;
    {
        const std::string text = markerText();
        xmlNodePtr marker = xmlNewDocComment(doc_, asXml(text));
        if (!marker || !xmlAddChild(parent, marker)) {
            if (marker) xmlFreeNode(marker);
            result.message = cannotSerialize(path);
            return result;
        }
        split.marker = "<!--" + text + "-->";
        const bool ok = serialize(doc_, writeToSplit, &split);
        xmlUnlinkNode(marker);
        xmlFreeNode(marker);
        if (!ok || !split.found) {
            result.message = cannotSerialize(path);
            return result;
        }
    }

    ContentOutput contentOut{&split};
    xmlCharEncodingHandlerPtr handler = encoding ? xmlFindCharEncodingHandler(encoding) : nullptr;
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(writeContent, nullptr, &contentOut, handler);
    if (!out) {
        result.message = cannotSerialize(path);
        return result;
    }
    struct CloseOutput {
        xmlOutputBufferPtr& out;
        ~CloseOutput() {
            if (out) xmlOutputBufferClose(out);
        }
    } closeOutput{out};
    ContentEmitter emitter(doc_, parent, out, writeContent, &contentOut);
    ElementWriter writer([&emitter](const std::vector<ElementWriter::Item>& items, std::size_t n) { emitter(items, n); });
    content(writer);
    emitter.flush();
    const bool closed = xmlOutputBufferClose(out) >= 0;
    out = nullptr;
    if (!closed) {
        result.message = cannotSerialize(path);
        return result;
    }

    std::string_view rest = split.held;
    if (!contentOut.wroteAny) {
        if (containerWasEmpty) {
            // An element without children is written as an empty-element tag: "<x/>", not
            // "<x></x>"; its end tag, the rest up to the first '>', goes.
            file.write("/>");
            rest.remove_prefix(std::min(rest.size(), rest.find('>') + 1));
        } else {
            file.write(&split.lastBefore, 1);
        }
    }
    file.write(rest);
    result.ok = commitOutput(file, result.message);
    return result;
}

}  // namespace qv::xml
