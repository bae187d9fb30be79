// What the parser's errors mean, in Spanish, for a user who has to find the fault in the file.
#pragma once
#include <string>

#include <libxml/xmlerror.h>

namespace qv::xml::detail {

// The fault the parser found, as a Spanish phrase to follow "no es válido: " (UTF-8, no final
// full stop). Errors without a text of their own keep the parser's English text after a
// Spanish lead.
std::string describeParseError(const xmlError& error);

// A reference to an external parsed entity, whose text is in a file of its own that is never
// read: the same phrase whether the parser refused it in an attribute or the load in the content.
std::string externalEntityFault(const char* entityName);
// A reference to an entity that nothing read declares; `dtdFile`, when not null, the document
// type's own file, which is not read either.
std::string undeclaredEntityFault(const char* entityName, const char* dtdFile = nullptr);

}  // namespace qv::xml::detail
