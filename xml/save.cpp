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

namespace {

int writeToSink(void* context, const char* data, int size) {
    if (size > 0) static_cast<base::AtomicFile*>(context)->write(data, static_cast<std::size_t>(size));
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


// Creates the file that becomes `path` when complete; false with the message when it cannot.
bool detail::createOutput(base::AtomicFile& file, std::string& message) {
    if (const std::error_code error = file.create()) {
        message = "No se puede crear el archivo " + base::quoted(file.target()) + ": " + base::systemMessage(error);
        return false;
    }
    return true;
}

// Puts the complete file in the target's place; false with the message when it cannot.
bool detail::commitOutput(base::AtomicFile& file, std::string& message) {
    if (const std::error_code error = file.commit()) {
        message = "No se puede escribir el archivo " + base::quoted(file.target()) + ": " + base::systemMessage(error);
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

}  // namespace

// libxml2's serialization of the whole document, with the content that a root read by
// loadCopy left in its file.
bool detail::serialize(xmlDocPtr doc, xmlOutputWriteCallback write, void* context) {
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

namespace {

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

}  // namespace

bool detail::writeRootContent(const std::string& path, const char* encoding, xmlOutputWriteCallback write,
                              void* context) {
    FileInput input;
    if (input.file.open(path, base::OpenMode::Read)) return false;
    silenceLibxml();
    xmlTextReaderPtr reader = xmlReaderForIO(FileInput::readPiece, nullptr, &input, nullptr, nullptr,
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
    ok = xmlSaveClose(save) >= 0 && ok && !input.error;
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

std::string detail::markerText() {
    std::random_device random;
    std::string text = "qv-contenido-";
    for (int i = 0; i < 4; ++i) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%08x", random());
        text += buf;
    }
    return text;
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
    if (!serialize(doc_, writeToSink, &file)) {
        result.message = cannotSerialize(path);
        return result;
    }
    result.ok = commitOutput(file, result.message);
    return result;
}

}  // namespace qv::xml
