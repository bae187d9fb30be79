// Reading a few kinds of element out of a large file without building the file's tree.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "xml/document.h"

namespace qv::xml {

// Reads the file at `path` as a stream of the parser's events and gives `visit` every element at the end
// of one of `paths` (absolute child paths, "/datosGHC/profesores/profesor", as
// Document::selectNodes takes them), in document order, with the index of its path. The
// element comes whole, as the document's tree would hold it, and its Node is valid only during
// the call; what the parser has gone past is let go, so memory does not grow with the file. An
// element on a path that leads on to another of the paths comes as it starts: its name and
// attributes are there, its content is not yet (and not to be read). `rootName` receives the
// root's name as Node::name gives it.
//
// False when the file cannot be read this way: it cannot be opened or read, it is not
// well-formed, or it has a document type declaration (whose entities and defaults shape what the
// elements hold). What `visit` was given before is then to be forgotten; Document::load reads
// such a file whole and says what is wrong with it.
bool streamElements(const std::string& path, const std::vector<std::string>& paths,
                    const ElementVisitFunction& visit, std::string& rootName);

}  // namespace qv::xml
