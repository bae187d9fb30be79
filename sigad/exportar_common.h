// What Maltesor's table builders share: the table they write, the attributes they read and
// the registries that keep their codes unique.
#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/export_driver.h"
#include "shell/output_table.h"
#include "sigad/code_variants.h"
#include "tables/codes.h"
#include "tables/local_codes.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::sigad::detail {

// The attribute's text without surrounding blanks; an absent attribute reads as empty.
std::string attr(const xml::Node& element, const char* name);
// The same, or nullopt when the element lacks the attribute.
std::optional<std::string> attrIfPresent(const xml::Node& element, const char* name);
// The same as the document holds it, UTF-8 with every character, those beyond Windows-1252
// too: whether two identifiers are the same is decided on this text (utf8ToChars), the table
// receives its Windows-1252 form (utf8ToCp1252), the same as attr gives.
std::optional<std::string> attrUtf8IfPresent(const xml::Node& element, const char* name);
std::string attrUtf8(const xml::Node& element, const char* name);
// What attr does to a value read (UTF-8): Windows-1252, without the blanks at both ends.
std::string trimmedCp1252(const std::string& utf8);
// Several attributes of one element, each as attr gives it (Windows-1252, empty when absent),
// read in one pass.
template <std::size_t N>
std::array<std::string, N> attrs(const xml::Node& element, const std::array<std::string_view, N>& names) {
    const std::array<std::optional<std::string>, N> utf8 = element.attributesUtf8(names);
    std::array<std::string, N> values;
    for (std::size_t i = 0; i < N; ++i)
        if (utf8[i]) values[i] = trimmedCp1252(*utf8[i]);
    return values;
}
// What attrUtf8IfPresent does to a value read: the blanks at both ends go.
void trimBlanks(std::optional<std::string>& value);
// Several attributes of one element, each as attrUtf8IfPresent gives it, read in one pass.
template <std::size_t N>
std::array<std::optional<std::string>, N> attrsUtf8IfPresent(const xml::Node& element,
                                                             const std::array<std::string_view, N>& names) {
    std::array<std::optional<std::string>, N> values = element.attributesUtf8(names);
    for (std::optional<std::string>& value : values) trimBlanks(value);
    return values;
}

// The width of the identifier columns IDASIG, IDPROF and IDGRUPO.
constexpr int kIdWidth = 10;

// "codigo 'M01'": what names a passed-over element in the report beside its place (UTF-8 in
// and out); empty for an element without one.
std::string codigoDetail(const std::string& codigoUtf8);

}  // namespace qv::sigad::detail
