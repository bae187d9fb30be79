#include "xml/document.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>

#include "xml/cp1252.h"

namespace qv::xml {

namespace {

// What a document keeps beside libxml2's tree: the elements made by createElement that no
// tree owns yet. libxml2 frees only what hangs in the tree, so these are freed with the
// document unless they were appended somewhere.
struct DocState {
    std::vector<xmlNodePtr> orphans;
};

DocState* stateOf(xmlDocPtr doc) {
    return doc ? static_cast<DocState*>(doc->_private) : nullptr;
}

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

void forgetOrphan(xmlNodePtr node) {
    if (!node) return;
    DocState* state = stateOf(node->doc);
    if (!state) return;
    std::erase(state->orphans, node);
}

const char* asChars(const xmlChar* s) { return reinterpret_cast<const char*>(s); }
const xmlChar* asXml(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Takes ownership of a string that libxml2 allocated and hands it back as Windows-1252.
std::string takeXmlString(xmlChar* s) {
    if (!s) return {};
    std::string out = utf8ToCp1252(asChars(s));
    xmlFree(s);
    return out;
}

// The qualified name (prefix:local) as it stands in the start tag.
std::string qualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string out;
    if (ns && ns->prefix) {
        out = asChars(ns->prefix);
        out.push_back(':');
    }
    if (name) out += asChars(name);
    return out;
}

bool isElement(const xmlNode* n) { return n && n->type == XML_ELEMENT_NODE; }

bool elementNamed(const xmlNode* n, const std::string& utf8Name) {
    return isElement(n) && qualifiedName(n->name, n->ns) == utf8Name;
}

xmlAttrPtr attributeAt(const xmlNode* n, std::size_t index) {
    if (!isElement(n)) return nullptr;
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (index-- == 0) return a;
    }
    return nullptr;
}

xmlAttrPtr attributeNamed(const xmlNode* n, const std::string& cp1252Name) {
    if (!isElement(n)) return nullptr;
    const std::string wanted = cp1252ToUtf8(cp1252Name);
    for (xmlAttrPtr a = n->properties; a; a = a->next) {
        if (qualifiedName(a->name, a->ns) == wanted) return a;
    }
    return nullptr;
}

std::string attributeText(xmlAttrPtr a) {
    // xmlNodeGetContent expands entity references inside the value, as a DOM reader would.
    return takeXmlString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
}

bool validName(const std::string& utf8Name) {
    return !utf8Name.empty() && xmlValidateName(asXml(utf8Name), 0) == 0;
}

// Collects the parser's first error. The fatal one is what stopped the parse; a recoverable
// error before it (a namespace slip, say) explains less, so it is only the fallback.
struct ParseErrors {
    bool haveFatal = false;
    bool haveError = false;
    int fatalLine = 0;
    int errorLine = 0;
    std::string fatalMessage;
    std::string errorMessage;
};

std::string cleanMessage(const char* msg) {
    std::string s = msg ? msg : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    return s;
}

void collectError(void* userData, xmlErrorPtr error) {
    // For parser errors libxml2 passes the parser context as user data.
    auto* ctxt = static_cast<xmlParserCtxtPtr>(userData);
    if (!ctxt || !error || !ctxt->_private) return;
    auto* errors = static_cast<ParseErrors*>(ctxt->_private);
    if (error->level == XML_ERR_FATAL && !errors->haveFatal) {
        errors->haveFatal = true;
        errors->fatalLine = error->line;
        errors->fatalMessage = cleanMessage(error->message);
    } else if (error->level == XML_ERR_ERROR && !errors->haveError) {
        errors->haveError = true;
        errors->errorLine = error->line;
        errors->errorMessage = cleanMessage(error->message);
    }
}

// No network, no external subset, no external entities, entity references left as
// references (expanded only when read) and libxml2's expansion limits in force.
constexpr int kParseOptions = XML_PARSE_NONET;

std::string systemError(int err) { return std::strerror(err); }

std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Creates a fresh temporary file beside the target. O_EXCL keeps it from ever opening a file
// that already exists.
int createTempBeside(const std::string& target, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = directoryOf(target) + "/." + baseNameOf(target) + ".tmp";
    const auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = prefix + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
                   std::to_string((seed + static_cast<unsigned long long>(attempt)) % 1000000);
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Node

std::string Node::name() const {
    if (!node_ || !node_->name) return {};
    return utf8ToCp1252(qualifiedName(node_->name, isElement(node_) ? node_->ns : nullptr));
}

std::string Node::text() const {
    if (!node_) return {};
    return takeXmlString(xmlNodeGetContent(node_));
}

std::optional<std::string> Node::attribute(const std::string& name) const {
    if (xmlAttrPtr a = attributeNamed(node_, name)) return attributeText(a);
    return std::nullopt;
}

bool Node::hasAttribute(const std::string& name) const {
    return attributeNamed(node_, name) != nullptr;
}

std::size_t Node::attributeCount() const {
    std::size_t count = 0;
    if (isElement(node_)) {
        for (xmlAttrPtr a = node_->properties; a; a = a->next) ++count;
    }
    return count;
}

std::string Node::attributeName(std::size_t index) const {
    if (xmlAttrPtr a = attributeAt(node_, index)) return utf8ToCp1252(qualifiedName(a->name, a->ns));
    return {};
}

std::optional<std::string> Node::attributeValue(std::size_t index) const {
    if (xmlAttrPtr a = attributeAt(node_, index)) return attributeText(a);
    return std::nullopt;
}

std::vector<Node> Node::children(const std::string& name) const {
    std::vector<Node> out;
    if (!node_) return out;
    const std::string wanted = cp1252ToUtf8(name);
    for (xmlNodePtr c = node_->children; c; c = c->next) {
        if (elementNamed(c, wanted)) out.emplace_back(c);
    }
    return out;
}

Node Node::firstChild(const std::string& name) const {
    if (!node_) return Node();
    const std::string wanted = cp1252ToUtf8(name);
    for (xmlNodePtr c = node_->children; c; c = c->next) {
        if (elementNamed(c, wanted)) return Node(c);
    }
    return Node();
}

std::string Node::childText(const std::string& name) const {
    return firstChild(name).text();
}

void Node::setAttribute(const std::string& name, const std::string& value) {
    if (!isElement(node_)) return;
    const std::string utf8Name = cp1252ToUtf8(name);
    if (!validName(utf8Name)) return;
    // xmlSetProp stores the value as plain text: '&' and '<' are escaped on output, never
    // read as markup.
    xmlSetProp(node_, asXml(utf8Name), asXml(cp1252ToUtf8(value)));
}

void Node::setAttribute(const std::string& name, long long value) {
    setAttribute(name, std::to_string(value));
}

void Node::setText(const std::string& value) {
    if (!isElement(node_)) return;
    // Dropping the children first and adding one text node keeps the value literal;
    // xmlNodeSetContent would parse "&...;" in it as entity references.
    xmlNodeSetContent(node_, nullptr);
    if (value.empty()) return;
    xmlNodePtr textNode = xmlNewDocText(node_->doc, asXml(cp1252ToUtf8(value)));
    if (textNode && !xmlAddChild(node_, textNode)) xmlFreeNode(textNode);
}

void Node::appendChild(Node child) {
    xmlNodePtr c = child.node_;
    if (!isElement(node_) || !isElement(c) || c->doc != node_->doc) return;
    // A node cannot become its own descendant.
    for (xmlNodePtr p = node_; p; p = p->parent) {
        if (p == c) return;
    }
    if (c->parent) xmlUnlinkNode(c);
    forgetOrphan(c);
    xmlAddChild(node_, c);
}

// ---------------------------------------------------------------------------------------
// Document

Document::Document() : doc_(newEmptyDoc()) {}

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

LoadResult Document::load(const std::string& path) {
    // The file is read here rather than by libxml2, so the path is never taken for a URL and
    // a read failure has its own message.
    LoadResult result;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        const int err = errno;
        freeDoc(doc_);
        doc_ = newEmptyDoc();
        result.message = "No se puede leer el archivo \"" + path + "\": " + systemError(err);
        return result;
    }
    std::string content;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) content.append(buffer, n);
    const bool readError = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (readError) {
        freeDoc(doc_);
        doc_ = newEmptyDoc();
        result.message = "No se puede leer el archivo \"" + path + "\": " + systemError(err);
        return result;
    }
    return loadFromMemory(content);
}

LoadResult Document::loadFromMemory(const std::string& content) {
    LoadResult result;
    freeDoc(doc_);
    doc_ = nullptr;

    if (content.size() > static_cast<std::size_t>(INT_MAX)) {
        doc_ = newEmptyDoc();
        result.message = "El archivo es demasiado grande";
        return result;
    }

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        doc_ = newEmptyDoc();
        result.message = "No hay memoria para leer el documento XML";
        return result;
    }
    ParseErrors errors;
    ctxt->_private = &errors;
    ctxt->sax->serror = collectError;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, content.data(), static_cast<int>(content.size()),
                                      nullptr, nullptr, kParseOptions);
    // Errors inside an entity's replacement text are raised on a context of their own, which
    // the handler does not see; the outer context still keeps a copy as its last error.
    if (!doc && !errors.haveFatal && !errors.haveError) {
        if (const xmlError* last = xmlCtxtGetLastError(ctxt); last && last->code != XML_ERR_OK) {
            errors.haveFatal = true;
            errors.fatalLine = last->line;
            errors.fatalMessage = cleanMessage(last->message);
        }
    }
    xmlFreeParserCtxt(ctxt);

    if (doc) {
        doc->_private = new DocState;
        doc_ = doc;
        result.ok = true;
        return result;
    }
    doc_ = newEmptyDoc();
    if (errors.haveFatal) {
        result.line = errors.fatalLine;
        result.message = errors.fatalMessage;
    } else if (errors.haveError) {
        result.line = errors.errorLine;
        result.message = errors.errorMessage;
    } else {
        result.message = "El documento XML no está bien formado";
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
    xmlFreeNode(root);
}

void Document::appendRoot(Node element) {
    xmlNodePtr e = element.raw();
    if (!doc_ || !isElement(e) || e->doc != doc_ || xmlDocGetRootElement(doc_)) return;
    if (e->parent) xmlUnlinkNode(e);
    forgetOrphan(e);
    xmlAddChild(reinterpret_cast<xmlNodePtr>(doc_), e);
}

std::string Document::toString() const {
    if (!doc_) return {};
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

SaveResult Document::save(const std::string& path) const {
    SaveResult result;
    const std::string content = toString();
    if (content.empty()) {
        result.message = "No se puede convertir el documento XML a texto para guardarlo en \"" +
                         path + "\"";
        return result;
    }

    std::string tempPath;
    const int fd = createTempBeside(path, tempPath);
    if (fd < 0) {
        result.message = "No se puede crear el archivo \"" + path + "\": " + systemError(errno);
        return result;
    }
    // A file that is replaced keeps its permissions.
    struct stat existing{};
    if (::stat(path.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

    bool written = writeAll(fd, content.data(), content.size()) && ::fsync(fd) == 0;
    int err = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (written && ::rename(tempPath.c_str(), path.c_str()) != 0) {
        written = false;
        err = errno;
    }
    if (!written) {
        ::unlink(tempPath.c_str());
        result.message = "No se puede escribir el archivo \"" + path + "\": " + systemError(err);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace qv::xml
