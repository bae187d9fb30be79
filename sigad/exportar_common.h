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
#include "tables/record_names.h"
#include "base/cp1252.h"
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
// An attribute's value as read in place (UTF-8) without the blanks at both ends; blanks are
// single bytes in UTF-8 as in Windows-1252, so trimming before the conversion removes the
// same characters as after it.
std::string_view trimmedBlanks(std::string_view utf8);
// Several attributes of one element, each as attr gives it (Windows-1252, empty when absent),
// read in one pass.
template <std::size_t N>
std::array<std::string, N> attrs(const xml::Node& element, const std::array<std::string_view, N>& names) {
    std::array<std::string, N> values;  // first what the document holds in several pieces
    const std::array<std::optional<std::string_view>, N> utf8 = element.attributesUtf8InPlace(names, values);
    for (std::size_t i = 0; i < N; ++i) values[i] = utf8[i] ? utf8ToCp1252(trimmedBlanks(*utf8[i])) : std::string();
    return values;
}
// Several attributes of one element, each as attrUtf8IfPresent gives it, read in one pass.
template <std::size_t N>
std::array<std::optional<std::string>, N> attrsUtf8IfPresent(const xml::Node& element,
                                                             const std::array<std::string_view, N>& names) {
    std::array<std::string, N> spill;
    const std::array<std::optional<std::string_view>, N> utf8 = element.attributesUtf8InPlace(names, spill);
    std::array<std::optional<std::string>, N> values;
    for (std::size_t i = 0; i < N; ++i)
        if (utf8[i]) values[i].emplace(trimmedBlanks(*utf8[i]));
    return values;
}

// The width of the identifier columns IDASIG, IDPROF and IDGRUPO.
constexpr int kIdWidth = 10;

// "codigo 'M01'": what names a passed-over element in the report beside its place (UTF-8 in
// and out); empty for an element without one.
std::string codigoDetail(const std::string& codigoUtf8);

// Notes the record of an element under its identifier for the builders after it. An identifier
// that an earlier element of the list has already leads to that one alone: the element is
// written, as every one is, but nothing will name it, and the report says so (`table` is where
// the earlier one is). An empty identifier names nothing and is noted as it is.
// An identifier with a character that Windows-1252 lacks goes into its table with "?" in its
// place, and the timetable goes back to SIGAD under that: said, as SIGAD will not know it.
void noteLostIdentifier(shell::BuildContext& ctx, const xml::Node& element, std::size_t number,
                        const std::string& codigoUtf8);

void noteIdentifier(shell::BuildContext& ctx, tables::RecordsByName& byId, const xml::Node& element,
                    std::size_t number, const std::string& codigoUtf8, std::size_t recordNumber,
                    const char* table);

}  // namespace qv::sigad::detail
