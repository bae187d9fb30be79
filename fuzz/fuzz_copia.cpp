// The streamed loads against the whole tree, on any bytes as an XML file. A write-back must
// give the school the same file whichever way its input was read, so:
// - loadCopy and load accept or refuse the same files, with the same message;
// - what a save writes after loadCopy is, byte for byte, what it writes after load, with the
//   same content added at the end of the root;
// - loadOutline keeps the same document outside the root and the same root's attributes, so a
//   new root put in its place is saved as after load;
// - the elements that either streamed load gives to a visit are those selectNodes finds in the
//   tree, in the same order and with the same names, attributes and text.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"

namespace {

using qv::xml::Document;
using qv::xml::ElementVisit;
using qv::xml::ElementWriter;
using qv::xml::LoadResult;
using qv::xml::Node;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::abort();
}

void requireSame(const std::string& fromTree, const std::string& streamed, const std::string& what) {
    if (fromTree == streamed) return;
    std::size_t at = 0;
    while (at < fromTree.size() && at < streamed.size() && fromTree[at] == streamed[at]) ++at;
    const std::size_t from = at < 40 ? 0 : at - 40;
    fail(what + " (desde el byte " + std::to_string(at) + ")\n  árbol: " + fromTree.substr(from, 120) +
         "\n  flujo: " + streamed.substr(from, 120));
}

// An element as a reader of the page takes it: its name, its attributes in order, its text. An
// element on a path that leads on to another comes as it starts, without its content.
std::string described(const Node& n, bool whole) {
    std::string d = n.name();
    for (std::size_t i = 0; i < n.attributeCount(); ++i)
        d += " " + n.attributeName(i) + "=\"" + n.attributeValue(i).value_or("<sin valor>") + "\"";
    return whole ? d + " [" + n.textUtf8() + "]" : d;
}

bool leadsOn(const std::vector<std::string>& paths, const std::string& path) {
    for (const std::string& other : paths)
        if (other.size() > path.size() && other.compare(0, path.size(), path) == 0 && other[path.size()] == '/')
            return true;
    return false;
}

// Up to four names of elements as the bytes write them ("<name"), in order, each once: from them
// the paths through the file that the visit asks for, some of which lead through others.
std::vector<std::string> tagNames(std::string_view bytes) {
    std::vector<std::string> names;
    for (std::size_t at = bytes.find('<'); at != std::string_view::npos && names.size() < 4;
         at = bytes.find('<', at + 1)) {
        std::size_t end = at + 1;
        while (end < bytes.size() && end - at < 40 && bytes[end] != '>' && bytes[end] != '/' && bytes[end] != '<' &&
               bytes[end] != '?' && bytes[end] != '!' && static_cast<unsigned char>(bytes[end]) > ' ')
            ++end;
        if (end == at + 1) continue;
        std::string name(bytes.substr(at + 1, end - at - 1));
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> pathsFor(const std::string& root, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (std::size_t i = 1; i < names.size(); ++i) {
        paths.push_back("/" + root + "/" + names[i]);
        if (i + 1 < names.size()) paths.push_back("/" + root + "/" + names[i] + "/" + names[i + 1]);
    }
    return paths;
}

// The visit of a streamed load, and what it was given path by path.
struct Given {
    explicit Given(const std::vector<std::string>& paths) : byPath(paths.size()) {
        visit.paths = paths;
        visit.visit = [this](std::size_t index, const Node& n) {
            byPath.at(index).push_back(described(n, !leadsOn(visit.paths, visit.paths.at(index))));
        };
    }
    ElementVisit visit;
    std::vector<std::vector<std::string>> byPath;
};

void checkGiven(const char* load, const LoadResult& loaded, const Given& given, const Document& tree) {
    if (!loaded.elementsGiven) return;  // read another way: what the visit had is forgotten
    for (std::size_t i = 0; i < given.visit.paths.size(); ++i) {
        std::vector<std::string> found;
        const bool whole = !leadsOn(given.visit.paths, given.visit.paths[i]);
        for (const Node& n : tree.selectNodes(given.visit.paths[i])) found.push_back(described(n, whole));
        if (found == given.byPath[i]) continue;
        const std::vector<std::string>& streamed = given.byPath[i];
        std::string what = std::string(load) + " no da los elementos de " + given.visit.paths[i] +
                           " que el árbol tiene: " + std::to_string(streamed.size()) + " dados, " +
                           std::to_string(found.size()) + " en el árbol";
        for (std::size_t k = 0; k < found.size() && k < streamed.size(); ++k)
            if (found[k] != streamed[k]) what += "\n  dado: " + streamed[k] + "\n  en el árbol: " + found[k];
        fail(what);
    }
}

// What an import adds at the end of the root: an element with an attribute and a text.
void content(ElementWriter& out) {
    out.start("horario");
    out.attribute("a", "x<y & \"z\"");
    out.start("tramo");
    out.text("t\xE9xto\r\n");
    out.end();
    out.end();
}

// The bytes saved, or why the save refused (an encoding whose text would not read back), the
// file's name left out: either way both loads must give the same.
std::string savedWithContent(Document& doc, const std::string& path) {
    const auto saved = doc.save(path, doc.documentElement(), content);
    if (saved.ok) return qv::fuzz::readWhole(path);
    std::string message = saved.message;
    for (std::size_t at = message.find(path); at != std::string::npos; at = message.find(path))
        message.replace(at, path.size(), "ARCHIVO");
    return "no guardado: " + message;
}

// A new root with the old one's attributes, in place of the old root, saved.
std::string savedWithNewRoot(Document& doc, const std::string& path) {
    const Node old = doc.documentElement();
    std::vector<std::pair<std::string, std::string>> attributes;
    for (std::size_t i = 0; i < old.attributeCount(); ++i)
        attributes.emplace_back(old.attributeName(i), old.attributeValue(i).value_or(""));
    doc.removeRoot();
    Node root = doc.createElement("centro");
    for (const auto& [name, value] : attributes) root.setAttribute(name, value);
    doc.appendRoot(root);
    return savedWithContent(doc, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = qv::fuzz::inWork("entrada.xml");
    const std::string fromTree = qv::fuzz::inWork("arbol.xml");
    const std::string fromStream = qv::fuzz::inWork("flujo.xml");
    qv::fuzz::writeWhole(input, data, size);

    Document tree;
    const LoadResult whole = tree.load(input);
    const std::string root = whole.ok ? tree.documentElement().name() : std::string();
    const std::vector<std::string> paths =
        pathsFor(root, tagNames(std::string_view(reinterpret_cast<const char*>(data), size)));

    // The copy first: a save with content keeps nothing of it, so the tree is still as loaded for
    // the outline's comparison, which puts a new root in it.
    struct Streamed {
        const char* name;
        LoadResult (Document::*load)(const std::string&, const ElementVisit*);
        std::string (*saved)(Document&, const std::string&);
    };
    static const Streamed kStreamed[] = {{"loadCopy", &Document::loadCopy, savedWithContent},
                                         {"loadOutline", &Document::loadOutline, savedWithNewRoot}};
    for (const Streamed& streamed : kStreamed) {
        Document doc;
        Given given(paths);
        const LoadResult loaded = (doc.*streamed.load)(input, &given.visit);
        if (loaded.ok != whole.ok || loaded.message != whole.message)
            fail(std::string(streamed.name) + " y load no dicen lo mismo: «" + loaded.message + "» y «" +
                 whole.message + "»");
        if (!whole.ok) continue;
        checkGiven(streamed.name, loaded, given, tree);
        requireSame(streamed.saved(tree, fromTree), streamed.saved(doc, fromStream),
                    std::string(streamed.name) + " no guarda los mismos bytes que el árbol");
    }
    return 0;
}
