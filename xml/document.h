// The XML document service: a small DOM over libxml2.
//
// Names and paths are ASCII. Every text value crosses this interface as Windows-1252:
// values read from the document are converted from UTF-8 on the way in, and values
// written are converted back on the way out. File paths are the platform's own (UTF-8).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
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
    // The text of the node and of all its descendants, Windows-1252.
    std::string text() const;

    // Attributes by name and by position.
    std::optional<std::string> attribute(const std::string& name) const;
    bool hasAttribute(const std::string& name) const;
    std::size_t attributeCount() const;
    std::string attributeName(std::size_t index) const;
    std::optional<std::string> attributeValue(std::size_t index) const;

    // Element children with a given tag name, in document order.
    std::vector<Node> children(const std::string& name) const;
    // The first element child with that name, or a null node.
    Node firstChild(const std::string& name) const;
    // The text of the first element child with that name; empty when there is none.
    std::string childText(const std::string& name) const;

    // Writing. Attribute order is the order of first setting.
    void setAttribute(const std::string& name, const std::string& value);
    void setAttribute(const std::string& name, long long value);
    void setText(const std::string& value);
    void appendChild(Node child);

    _xmlNode* raw() const { return node_; }

private:
    _xmlNode* node_ = nullptr;
};

struct LoadResult {
    bool ok = false;      // the file was read and is well-formed XML
    int line = 0;         // the parser's line of the first error, 0 when unknown
    std::string message;  // the parser's message (UTF-8), or why the file could not be read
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
    // Removes and frees the root element; nodes outside the root stay.
    void removeRoot();
    // Makes an element the root (the document must have none).
    void appendRoot(Node element);

    // Writes the whole document in the encoding its declaration names (UTF-8 when it names
    // none), keeping the declaration and the nodes outside the root. The file is written to a
    // temporary file in the same folder and renamed over the target only when complete.
    SaveResult save(const std::string& path) const;
    // The document as it would be saved (for tests).
    std::string toString() const;

private:
    _xmlDoc* doc_ = nullptr;
};

}  // namespace qv::xml
