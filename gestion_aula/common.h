// What the Gestión Aula table builders share: reading trimmed texts out of the document,
// the platform's whole-number conversion, and the tables of codes.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>

#include "shell/export_driver.h"
#include "shell/output_table.h"
#include "gestion_aula/code_variants.h"
#include "tables/codes.h"
#include "tables/local_codes.h"
#include "tables/record_names.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::ga {

// The text of a node and its descendants, without the characters of code 0 to 32 at both ends.
std::string trimmedText(const xml::Node& node);

// The trimmed text of the first element, in document order, reached from node through a child
// of each name in turn ("distribucionSemanal", "distribucionVariable", "numSesiones"), whichever
// child of a name leads there. None gives an empty text: values are read inside their own
// element, so a missing child never shifts the values of the elements after it.
std::string childText(const xml::Node& node, std::initializer_list<const char*> path);
inline std::string childText(const xml::Node& node, const char* name) { return childText(node, {name}); }

// The same texts as the document holds them, UTF-8, with every character, those beyond
// Windows-1252 too: whether two names are the same is decided on these (utf8ToChars); the
// tables receive their Windows-1252 form (utf8ToCp1252), the same as trimmedText gives.
std::string trimmedTextUtf8(const xml::Node& node);
std::string childTextUtf8(const xml::Node& node, const char* name);

// The first n characters of a text (all of it when shorter).
std::string leftOf(const std::string& text, std::size_t n);

// A text read as a whole number the way the platform's conversion reads it: leading blanks,
// an optional sign, decimal digits, nothing after them, within 32 bits. Anything else stops
// the run with "'%s' no es un valor entero válido".
int toWholeNumber(const std::string& cp1252);

// Sessions name their teacher and their group by its name: of two elements of one name they
// reach the first alone. Said of the later one (`table`'s record of the earlier, from `byName`),
// before the name is noted for it.
void noteNameGivenTwice(shell::BuildContext& ctx, const xml::Node& element, std::size_t number,
                        const std::string& nameUtf8, const tables::RecordsByName& byName, const char* table);

// A table written earlier in this run, opened for the lookups of a later builder.
void openLookup(shell::BuildContext& ctx, tables::Table& table, const std::string& name);

}  // namespace qv::ga
