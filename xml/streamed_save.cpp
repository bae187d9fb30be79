// Saving a document with the children of one element written into the file as it is written,
// never held as nodes: Document::save with an ElementWriter.
//
// What this save guarantees, and what it relies on:
//  1. The file is byte for byte what saving the whole document would write had every element
//     given to the ElementWriter been added to the container as nodes by Node's own calls
//     (tests/xml/streamed_save_test.cpp compares the two).
//  2. The content is streamed only where the declared encoding writes every ASCII character as
//     its own byte and nothing depends on what came before (`streamable`), where the container
//     hangs in the document's tree, and where no XHTML document type makes libxml2 write the
//     whole document XHTML's way (`writableAround`): there pieces written apart, put together,
//     are what one pass writes. Otherwise, and for a container in a default namespace (where
//     nodes declare xmlns=""), the content is added as nodes for the length of the save and
//     removed again.
//  3. Everything around the content is libxml2's own output, written in pieces through one save
//     context in the document's encoding (`writeAround`): the declaration (the document's save
//     with its nodes set aside for a moment), each node at the top of the document and each
//     sibling on the way from the root to the container (xmlSaveTree), followed by a line end
//     at the top as the whole save writes it. The start and end tags of the root, the container
//     and the elements between are taken from two serializations of each element alone: without
//     children ("<a b="c"/>") and with one empty text ("<a b="c"></a>"). Nothing is searched
//     for in the bytes; the tree is never left changed.
//  4. An element at the top of the content reaches the file once it is closed, whole: as bytes
//     made here where its names are plain and its values hold no control character and no
//     attribute twice (escaped as libxml2 escapes attributes and text, in the same encoding);
//     otherwise made as nodes and written by the same save context. So every unusual case is
//     libxml2's own output.
//  5. Bytes made here follow xml/escape.h: without a declared encoding, characters beyond ASCII
//     as "&#xHEX;"; in UTF-8 as they are; in ISO-8859-1 and Windows-1252 as their bytes and
//     "&#DECIMAL;" for the rest; in any other encoding they pass as UTF-8 through libxml2's
//     encoder for that encoding. Whichever way writes next, what the others hold is sent on
//     first.
//  6. The container's start tag is held back until the content writes something: an empty
//     content leaves a container without children as the whole save writes it, "<x/>".
//  7. The file is written beside its target and renamed over it only when complete: an
//     exception from the content or any failure leaves no file and the earlier one untouched.
#include "xml/document.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <libxml/tree.h>
#include <libxml/xmlIO.h>
#include <libxml/xmlsave.h>

#include "base/cp1252.h"
#include "base/file.h"
#include "xml/document_internal.h"
#include "xml/escape.h"

namespace qv::xml {

using namespace detail;

namespace {

// One call made on the ElementWriter.
enum class Step : unsigned char { Start, Attribute, Text, End };
struct Item {
    Step step;
    std::string name;
    std::string value;
};


// Writes the elements that an ElementRecorder delivers: straight as text where they hold
// nothing unusual, else made as nodes and written by libxml2 (or, when the content cannot be
// streamed, made as nodes and left in the container until the document is written whole).
class ContentEmitter {
public:
    // Streamed into `out`.
    explicit ContentEmitter(PieceWriter& out) : doc_(out.doc()), out_(&out), output_(outputFor(out.encoding())) {
        if (output_ != Output::Encoder) return;
        // The text made here is UTF-8, for an encoder of the document's encoding of its own.
        xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(out.encoding());
        encoder_ = handler ? xmlOutputBufferCreateIO(PieceWriter::pass, nullptr, &out, handler) : nullptr;
        failed_ = encoder_ == nullptr;
    }
    // Left in `container` as nodes.
    ContentEmitter(xmlDocPtr doc, xmlNodePtr container)
        : doc_(doc), container_(container), output_(outputFor(doc->encoding ? asChars(doc->encoding) : nullptr)) {}
    ~ContentEmitter() {
        if (encoder_) xmlOutputBufferClose(encoder_);
    }
    ContentEmitter(const ContentEmitter&) = delete;
    ContentEmitter& operator=(const ContentEmitter&) = delete;
    ContentEmitter(ContentEmitter&&) = delete;
    ContentEmitter& operator=(ContentEmitter&&) = delete;

    // Whether the content can be written at all (the encoder was made).
    bool ready() const { return !failed_; }

    void operator()(const std::vector<Item>& items, std::size_t n) {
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
        flush();
        out_->node(top);
        xmlFreeNode(top);
    }

    // Writes the text made here so far, after what libxml2 wrote before it.
    void flush() {
        if (out_ && !text_.empty()) {
            if (encoder_) {
                out_->flush();
                xmlOutputBufferWrite(encoder_, static_cast<int>(text_.size()), text_.data());
                if (xmlOutputBufferFlush(encoder_) < 0) failed_ = true;
            } else {
                out_->bytes(text_);
            }
        }
        text_.clear();
    }

    // Writes what is left; false when the encoder failed at any point.
    bool finish() {
        flush();
        if (encoder_) {
            if (xmlOutputBufferClose(encoder_) < 0) failed_ = true;
            encoder_ = nullptr;
        }
        return !failed_;
    }

    // The nodes left in the container (content that is not streamed).
    const std::vector<xmlNodePtr>& added() const { return added_; }

private:
    // Appends the element as text, or returns false (and appends nothing) when it needs
    // libxml2: an unusual name or character, an attribute after content or set twice.
    bool direct(const std::vector<Item>& items, std::size_t n) {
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
            const Item& item = items[i];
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
                    if (classes & kControl) {
                        refuse();
                        requireXmlCharacters(item.value);
                    }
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
                    if (classes & kControl) {
                        refuse();
                        requireXmlCharacters(item.value);
                    }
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
    xmlNodePtr build(const std::vector<Item>& items, std::size_t n) {
        // Before anything is made: a value XML cannot hold stops the save, and nothing is left.
        for (std::size_t i = 0; i < n; ++i)
            if (items[i].step == Step::Attribute || items[i].step == Step::Text) requireXmlCharacters(items[i].value);
        xmlNodePtr top = nullptr;
        xmlNodePtr current = nullptr;
        int skipping = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const Item& item = items[i];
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
    xmlNodePtr container_ = nullptr;
    PieceWriter* out_ = nullptr;
    xmlOutputBufferPtr encoder_ = nullptr;  // for Output::Encoder
    Output output_;
    bool failed_ = false;
    std::string text_;
    std::vector<const std::string*> names_;  // the elements open in direct()
    std::vector<xmlNodePtr> added_;
};


// Keeps the calls for each element at the top of the content until it closes, then hands it on
// whole: whether it can be written as bytes made here is known only once all of it is seen.
class ElementRecorder final : public ElementWriter {
public:
    // `emitter` takes each element; none discards them.
    explicit ElementRecorder(ContentEmitter* emitter) : emitter_(emitter) {}

    using ElementWriter::attribute;

    void start(std::string_view name) override {
        push(Step::Start, name);
        ++depth_;
    }

    void attribute(std::string_view name, std::string_view value) override {
        if (depth_ == 0) return;
        push(Step::Attribute, name).value.assign(value);
    }

    void text(std::string_view value) override {
        if (depth_ == 0 || value.empty()) return;
        push(Step::Text, {}).value.assign(value);
    }

    void end() override {
        if (depth_ == 0) return;
        push(Step::End, {});
        if (--depth_ == 0) {
            if (emitter_) (*emitter_)(items_, used_);
            used_ = 0;
        }
    }

private:
    Item& push(Step step, std::string_view name) {
        if (used_ == items_.size()) items_.emplace_back();
        Item& item = items_[used_++];
        item.step = step;
        item.name.assign(name);
        item.value.clear();
        return item;
    }

    ContentEmitter* emitter_;
    std::vector<Item> items_;  // the element being written; slots are reused
    std::size_t used_ = 0;
    int depth_ = 0;
};

// Takes the content that was left in the container as nodes out of the tree again once the
// document is saved, or when the content throws.
class RemoveAdded {
public:
    explicit RemoveAdded(const ContentEmitter& emitter) : emitter_(emitter) {}
    ~RemoveAdded() {
        for (xmlNodePtr n : emitter_.added()) {
            xmlUnlinkNode(n);
            xmlFreeNode(n);
        }
    }
    RemoveAdded(const RemoveAdded&) = delete;
    RemoveAdded& operator=(const RemoveAdded&) = delete;
    RemoveAdded(RemoveAdded&&) = delete;
    RemoveAdded& operator=(RemoveAdded&&) = delete;

private:
    const ContentEmitter& emitter_;
};

}  // namespace

void ElementWriter::attribute(std::string_view name, long long value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    attribute(name, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

SaveResult Document::save(const std::string& path, Node container,
                          const std::function<void(ElementWriter&)>& content) {
    xmlNodePtr parent = container.node_;
    if (!doc_ || !isElement(parent) || parent->doc != doc_) {
        // Nowhere to put it: the content is written to nothing, as writes to a null node are.
        ElementRecorder discard(nullptr);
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
    if (!writableAround(doc_, parent) || underDefaultNamespace(parent)) {
        // The content as nodes in the container for the length of the save.
        ContentEmitter emitter(doc_, parent);
        RemoveAdded removeAdded(emitter);
        ElementRecorder writer(&emitter);
        content(writer);
        return save(path);
    }

    SaveResult result;
    base::AtomicFile file(path);
    if (!createOutput(file, result.message)) return result;
    PieceWriter out(doc_, writeToFile, &file);
    ContentEmitter emitter(out);
    if (!emitter.ready()) {
        result.message = cannotSerialize(path);
        return result;
    }
    bool finished = false;
    const bool written = writeAround(out, parent, [&] {
        ElementRecorder writer(&emitter);
        content(writer);
        finished = emitter.finish();
    });
    if (!out.close() || !written || !finished) {
        result.message = cannotSerialize(path);
        return result;
    }
    result.ok = commitOutput(file, result.message);
    return result;
}

}  // namespace qv::xml
