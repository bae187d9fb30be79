// The XML document service: a small DOM over libxml2.
//
// Names and paths are ASCII. Every text value crosses this interface as Windows-1252:
// values read from the document are converted from UTF-8 on the way in, and values
// written are converted back on the way out. File paths are the platform's own (UTF-8).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _xmlNode;
struct _xmlDoc;

namespace qv::xml {

// A handle to a node of a Document. A default or "not found" Node is null: every read of a
// null node gives an empty result and every write is ignored, so a caller that forgets a test
// never crashes. Nodes stay valid while their Document lives.
class Node {
public:
    Node() = default;
    explicit Node(_xmlNode* n) : node_(n) {}

    bool isNull() const { return node_ == nullptr; }
    explicit operator bool() const { return node_ != nullptr; }

    std::string name() const;  // the element's tag name
    // The line of the file on which the element starts, as the parser counted it; 0 when
    // unknown (an element made here, or a document read from memory without lines).
    long line() const;
    // The text of the node and of all its descendants, Windows-1252.
    std::string text() const;
    // The same text as the document holds it, UTF-8: every character, those beyond
    // Windows-1252 too. Whether two names are the same is decided on this text.
    std::string textUtf8() const;
    // The same without a copy, where the document holds it in one piece (an element with one
    // text child, or none): valid while the node is unchanged. Nullopt where the text is
    // made of several nodes; textUtf8 then puts it together.
    std::optional<std::string_view> textUtf8InPlace() const;

    // Attributes by name and by position.
    std::optional<std::string> attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    std::size_t attributeCount() const;
    std::string attributeName(std::size_t index) const;
    std::optional<std::string> attributeValue(std::size_t index) const;

    // Element children with a given tag name, in document order.
    std::vector<Node> children(std::string_view name) const;
    // The first element child with that name, or a null node.
    Node firstChild(std::string_view name) const;
    // The text of the first element child with that name; empty when there is none.
    std::string childText(std::string_view name) const;
    // The first element child of each name, in one pass over the children: found[i] as
    // firstChild(names[i]) gives it (names ASCII).
    void firstChildren(const std::string_view* names, Node* found, std::size_t count) const;
    template <std::size_t N>
    std::array<Node, N> firstChildren(const std::array<std::string_view, N>& names) const {
        std::array<Node, N> found;
        firstChildren(names.data(), found.data(), N);
        return found;
    }

    // An attribute's value as the document holds it, UTF-8, for a value that is only carried
    // from one document to another: every character survives, those beyond Windows-1252 too.
    std::optional<std::string> attributeUtf8(std::string_view name) const;
    // Several attributes as attributeUtf8 gives each, in one pass over the element's
    // attributes: values[i] for names[i] (ASCII), nullopt where the element lacks it.
    void attributesUtf8(const std::string_view* names, std::optional<std::string>* values, std::size_t count) const;
    template <std::size_t N>
    std::array<std::optional<std::string>, N> attributesUtf8(const std::array<std::string_view, N>& names) const {
        std::array<std::optional<std::string>, N> values;
        attributesUtf8(names.data(), values.data(), N);
        return values;
    }

    // The same without a copy where the document holds a value in one piece (nearly always):
    // values[i] then views it in place, valid while the element is unchanged. A value made of
    // several pieces is put together in spill[i], which values[i] then views.
    void attributesUtf8InPlace(const std::string_view* names, std::optional<std::string_view>* values,
                               std::string* spill, std::size_t count) const;
    template <std::size_t N>
    std::array<std::optional<std::string_view>, N> attributesUtf8InPlace(const std::array<std::string_view, N>& names,
                                                                         std::array<std::string, N>& spill) const {
        std::array<std::optional<std::string_view>, N> values;
        attributesUtf8InPlace(names.data(), values.data(), spill.data(), N);
        return values;
    }

    // Writing. Attribute order is the order of first setting.
    void setAttribute(const std::string& name, const std::string& value);
    // The value in UTF-8, as attributeUtf8 gives it (the name is Windows-1252 as elsewhere).
    void setAttributeUtf8(const std::string& name, const std::string& utf8Value);
    void setAttribute(const std::string& name, long long value);
    void setText(const std::string& value);
    void appendChild(Node child);

    // Whether both are the same node of the same document.
    bool operator==(const Node& other) const { return node_ == other.node_; }

private:
    friend class Document;  // which adds a node to its own tree and saves around one
    friend class LostCharacterWatch;  // which names where a node's text lies
    _xmlNode* node_ = nullptr;
};

// Writes the children of one element straight into the file that Document::save is writing,
// for a content too large to be held as a tree beside the document (the timetable of a
// write-back). What it writes stands in the file exactly as the same elements, attributes and
// texts would if they had been added to the element as nodes. Names are ASCII; values and
// texts are Windows-1252.
class ElementWriter {
public:
    virtual ~ElementWriter() = default;
    // Each stands for one save in progress.
    ElementWriter(const ElementWriter&) = delete;
    ElementWriter& operator=(const ElementWriter&) = delete;
    ElementWriter(ElementWriter&&) = delete;
    ElementWriter& operator=(ElementWriter&&) = delete;

    // Opens an element inside the one open, or at the top of the content.
    virtual void start(std::string_view name) = 0;
    // An attribute of the element just opened, before its content; each name once.
    virtual void attribute(std::string_view name, std::string_view value) = 0;
    void attribute(std::string_view name, long long value);
    // A text inside the open element; an empty text adds nothing, as Node::setText("").
    virtual void text(std::string_view value) = 0;
    // Closes the open element.
    virtual void end() = 0;

protected:
    ElementWriter() = default;
};

// Elements that a load gives as it reads the file, beside the document it makes: every element
// at the end of one of `paths` (absolute child paths below the root,
// "/datosGHC/profesores/profesor"), in document order, with the index of its path, as
// streamElements (xml/element_stream.h) gives them.
using ElementVisitFunction = std::function<void(std::size_t, const Node&)>;
struct ElementVisit {
    std::vector<std::string> paths;
    ElementVisitFunction visit;
};

struct LoadResult {
    bool ok = false;      // the file was read and is well-formed XML
    bool unreadable = false;  // the file could not be read at all: message says why, in the system's words
    int line = 0;         // the parser's line of the first error, 0 when unknown
    int column = 0;       // and its column, 0 when unknown
    // What is wrong, UTF-8: a Spanish phrase for the parser's error, or the whole sentence
    // why the file could not be read.
    std::string message;
    std::string path;     // the file loaded, empty for a document read from memory
    // Whether the load gave every element its ElementVisit asked for. When not, the file was
    // read another way, and what the visit was given before is to be forgotten.
    bool elementsGiven = false;
};

struct SaveResult {
    bool ok = false;
    std::string message;  // UTF-8, when not ok
};

class Document {
public:
    Document();  // an empty document
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;

    // Reads a file, replacing the content. Never touches the network, never loads external
    // entities or DTDs; libxml2's limits on entity expansion stay on.
    LoadResult load(const std::string& path);
    // Reads a file as load does, keeping only what a caller that looks no deeper than the
    // root needs: the declaration, the nodes outside the root, and the root element with its
    // attributes and namespace declarations but without its content. The content is read as a
    // stream and let go as it is read, so memory does not grow with the file. A file that
    // cannot be taken this way (a document type declaration, a fault) is read by load, whose
    // result this then is: the same document outside the root, the same messages.
    // With `elements`, it also gives those elements from the same reading of the file.
    LoadResult loadOutline(const std::string& path, const ElementVisit* elements = nullptr);
    // Reads a file for a caller that adds to the root and saves the document again: as
    // loadOutline, but the root's content, as the whole tree would write it, is written as it
    // is read into a temporary file that the system removes itself; saving copies it from there
    // in front of the children added. So the file may change or go once it is loaded, and
    // nothing of the content is held in memory. Where no temporary file can be made or written
    // whole (a full disk), saving reads the content again from the file instead, which must then
    // stay as it is until the document is saved. A file whose content cannot be copied byte for
    // byte (an encoding other than those of one byte a character or UTF-8, a document type
    // declaration) is read whole by load.
    LoadResult loadCopy(const std::string& path, const ElementVisit* elements = nullptr);
    // The same from text in memory (for tests and tools).
    LoadResult loadFromMemory(const std::string& content);

    // Absolute child paths without predicates ("/datosGHC/materias/materia"): the
    // matching elements in document order; empty when nothing matches.
    std::vector<Node> selectNodes(const std::string& path) const;
    // The first match, or a null node.
    Node selectSingleNode(const std::string& path) const;

    Node documentElement() const;

    // A new element, not yet in the tree, without a namespace.
    Node createElement(const std::string& name);
    // Removes the root element (its nodes are freed with the document); nodes outside the
    // root stay.
    void removeRoot();
    // Makes an element the root (the document must have none).
    void appendRoot(Node element);

    // Writes the whole document in the encoding its declaration names (UTF-8 when it names
    // none), keeping the declaration and the nodes outside the root. The file is written to a
    // temporary file in the same folder and renamed over the target only when complete.
    SaveResult save(const std::string& path) const;
    // The same, with `content` writing the children of `container` (an element of this
    // document) after those it has, as the file is written. Nothing of them is kept in the
    // tree. An exception from `content` leaves no file, and goes on to the caller.
    SaveResult save(const std::string& path, Node container,
                    const std::function<void(ElementWriter&)>& content);
    // The document as it would be saved (for tests).
    std::string toString() const;

private:
    LoadResult loadStreamed(const std::string& path, bool copy, const ElementVisit* elements);

    _xmlDoc* doc_ = nullptr;
};

}  // namespace qv::xml
