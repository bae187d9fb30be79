// What the parser's errors mean, in Spanish, for a user who has to find the fault in the file.
#pragma once
#include <string>

#include <libxml/xmlerror.h>

namespace qv::xml::detail {

// The fault the parser found, as a Spanish phrase to follow "no es válido: " (UTF-8, no final
// full stop). Errors without a text of their own keep the parser's English text after a
// Spanish lead.
std::string describeParseError(const xmlError& error);

}  // namespace qv::xml::detail
