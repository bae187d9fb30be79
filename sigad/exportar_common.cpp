/*
 * Reads the attributes of SIGAD elements without their edge blanks and notes written records under
 * their identifiers. A value is read either in Windows-1252, as the tables store it, or in UTF-8,
 * as the document holds it. Identifiers travel in UTF-8 as far as noteIdentifier, which reports
 * characters the table cannot keep, then a repeated identifier, and only then adds the record.
 */
#include "sigad/exportar_common.h"

#include "sigad/clipper.h"
#include "base/cp1252.h"
#include "base/text.h"

namespace qv::sigad::detail {

std::string attr(const xml::Node& element, const char* name) {
    return attrIfPresent(element, name).value_or(std::string());
}

std::optional<std::string> attrIfPresent(const xml::Node& element, const char* name) {
    auto value = element.attribute(name);
    if (!value) return std::nullopt;
    return Clipper::AllTrim(*value);
}

// Blanks are single bytes in UTF-8 as in Windows-1252: AllTrim removes the same characters.
std::optional<std::string> attrUtf8IfPresent(const xml::Node& element, const char* name) {
    auto value = element.attributeUtf8(name);
    // The trimmed view points into *value itself, so the text is copied out before it replaces the
    // old one.
    if (value) *value = std::string(trimmedBlanks(*value));
    return value;
}

std::string_view trimmedBlanks(std::string_view utf8) {
    while (!utf8.empty() && utf8.back() == ' ') utf8.remove_suffix(1);
    while (!utf8.empty() && utf8.front() == ' ') utf8.remove_prefix(1);
    return utf8;
}

std::string attrUtf8(const xml::Node& element, const char* name) {
    return attrUtf8IfPresent(element, name).value_or(std::string());
}

std::string codigoDetail(const std::string& codigoUtf8) {
    return codigoUtf8.empty() ? std::string() : "codigo '" + base::shortened(codigoUtf8) + "'";
}

void noteLostIdentifier(shell::BuildContext& ctx, const xml::Node& element, std::size_t number,
                        const std::string& codigoUtf8) {
    // Loss is detected by a round trip: a character that Windows-1252 lacks comes back as "?", so
    // the two UTF-8 texts differ. An empty identifier survives unchanged and gives no note.
    const std::string written = utf8ToCp1252(codigoUtf8);
    if (cp1252ToUtf8(written) == codigoUtf8) return;
    ctx.report.note(ctx.placeOf(element, number, codigoDetail(codigoUtf8)) +
                    ": su código lleva caracteres que las tablas no guardan, y el horario volverá a SIGAD con " +
                    base::quoted(base::shortened(cp1252ToUtf8(written))) + ", que SIGAD no reconocerá.");
}

void noteIdentifier(shell::BuildContext& ctx, tables::RecordsByName& byId, const xml::Node& element,
                    std::size_t number, const std::string& codigoUtf8, std::size_t recordNumber,
                    const char* table) {
    noteLostIdentifier(ctx, element, number, codigoUtf8);
    // Elements without an identifier skip the duplicate check, so several of them raise no note
    // against each other.
    if (!codigoUtf8.empty())
        if (const std::optional<std::size_t> earlier = byId.find(codigoUtf8))
            ctx.report.note(ctx.placeOf(element, number, codigoDetail(codigoUtf8)) +
                            ": su código es también el del registro " + std::to_string(*earlier) + " de " + table +
                            ", y lo que lo nombra irá a aquel.");
    // Added after the search above, which would otherwise find this very record and report the
    // element as its own duplicate.
    byId.add(utf8ToChars(codigoUtf8), kIdWidth, recordNumber);
}


}  // namespace qv::sigad::detail
