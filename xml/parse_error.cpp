/*
 * Turns a libxml2 parse error into a Spanish sentence fragment that a person editing the file can
 * act on. describeParseError chooses the wording by error code and, where one code covers several
 * faults, by how libxml2's English message begins. The entity faults are worded by two functions
 * that need only names, so they can also be called without an xmlError. No state is kept between
 * calls, and a code or message that is not recognised still yields libxml2's own text.
 */
#include "xml/parse_error.h"

#include <cctype>
#include <string_view>

#include "base/text.h"

namespace qv::xml::detail {

namespace {

// libxml2's text without the white space (its line ends too) at both ends; null is empty.
std::string withoutWhitespace(const char* text) {
    // Null must be replaced first, as a std::string cannot be built from it. Text that is all
    // white space is emptied by the first loop, and the second one's empty() test then keeps
    // front() off an empty string.
    std::string s = text ? text : "";
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(0, 1);
    return s;
}

// substr stops at the end of the text, so a message shorter than the prefix simply compares
// unequal. A null message matches nothing.
bool startsWith(const char* text, std::string_view prefix) {
    return text && std::string_view(text).substr(0, prefix.size()) == prefix;
}

// Null becomes empty, so an error without a name still gives a sentence, with nothing between its
// quotes.
std::string name(const char* s) { return s ? std::string(s) : std::string(); }

// " de la línea N", where the parser tells the line on which an element was opened.
std::string openedOn(int line) { return line > 0 ? " de la línea " + std::to_string(line) : std::string(); }

// The trailing number of "... invalid Char value 1" or "... xmlChar value 0".
std::string characterCode(const char* message) {
    // libxml2 ends its messages with a line break, which would stop the backward scan for digits
    // before it began.
    const std::string text = withoutWhitespace(message);
    // Walks back from the end over the digits: for "xmlChar value 0" start stops at the "0", and
    // the result is " (código 0)".
    std::size_t start = text.size();
    while (start > 0 && std::isdigit(static_cast<unsigned char>(text[start - 1]))) --start;
    // No digit at the end: nothing is added, rather than empty parentheses.
    if (start == text.size()) return {};
    return " (código " + text.substr(start) + ")";
}

}  // namespace

// What str1, str2 and int1 hold depends on the error code, so each case reads only the fields that
// libxml2 fills for its code.
std::string describeParseError(const xmlError& error) {
    switch (error.code) {
    case XML_ERR_DOCUMENT_EMPTY:
        // The parser gives one code to an empty file and to one that has no element at all.
        if (startsWith(error.message, "Document is empty")) return "el archivo está vacío";
        return "no empieza por un elemento XML (no se encuentra el signo «<» de su primera etiqueta)";
    case XML_ERR_TAG_NOT_FINISHED:
        return "el archivo termina antes de que se cierre el elemento " + base::quoted(name(error.str1)) +
               openedOn(error.int1) + "; puede que el archivo esté incompleto";
    case XML_ERR_TAG_NAME_MISMATCH:
        return "la etiqueta de cierre «</" + name(error.str2) + ">» no corresponde a la etiqueta de apertura «<" +
               name(error.str1) + ">»" + openedOn(error.int1);
    // One code covers both badly encoded bytes and characters that XML forbids. In the first case
    // str1 describes the bytes; in the second the character's number is taken from the end of the
    // message.
    case XML_ERR_INVALID_CHAR:
        // Only text read as UTF-8 gives it: most often a file saved in ANSI (Notepad's
        // Windows-1252) that still declares UTF-8, or declares nothing.
        if (startsWith(error.message, "Input is not proper UTF-8"))
            return "el texto no está escrito en UTF-8, la codificación que declara el archivo o que se supone "
                   "cuando no declara ninguna (" +
                   withoutWhitespace(error.str1) +
                   "). Si lo guardó en ANSI, guárdelo de nuevo en UTF-8, o cambie la declaración a "
                   "encoding=\"windows-1252\"";
        return "hay un carácter que no se permite en un archivo XML" + characterCode(error.message);
    case XML_ERR_INVALID_ENCODING:
        return "el texto no está escrito en la codificación que declara el archivo (UTF-8 si no declara ninguna)";
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_UNKNOWN_ENCODING:
        return "la codificación " + base::quoted(name(error.str1)) + " que declara el archivo no se conoce";
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
        return "el valor de un atributo debe ir entre comillas (\" o ')";
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
        return "el valor de un atributo no termina: falta la comilla de cierre";
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
        return "el atributo " + base::quoted(name(error.str1)) + " no tiene valor";
    case XML_ERR_ATTRIBUTE_REDEFINED:
        return "el atributo " + base::quoted(name(error.str1)) + " aparece dos veces en el mismo elemento";
    // Both causes are named because a missing closing quote makes the parser read on into the next
    // tag, where its "<" raises this same error.
    case XML_ERR_LT_IN_ATTRIBUTE:
        return "el valor de un atributo contiene el signo «<» (que debe escribirse «&lt;») o le falta la "
               "comilla de cierre";
    case XML_ERR_SPACE_REQUIRED:
        if (startsWith(error.message, "attributes construct error"))
            return "un atributo está mal escrito: falta el signo «=», las comillas de su valor o el espacio "
                   "que lo separa del siguiente";
        // Other faults with this code leave the switch and get the general wording after it.
        break;
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return undeclaredEntityFault(error.str1);
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return "una referencia a una entidad no termina en «;» (el signo «&» se escribe «&amp;»)";
    // The faults a file edited by hand most often has.
    case XML_ERR_NAME_REQUIRED:
        if (startsWith(error.message, "xmlParseEntityRef: no name"))
            return "hay un signo «&» suelto (en un archivo XML se escribe «&amp;»)";
        if (startsWith(error.message, "StartTag: invalid element name"))
            return "un signo «<» no va seguido del nombre de un elemento (en un texto, el signo «<» se escribe "
                   "«&lt;»)";
        break;
    case XML_ERR_DOCUMENT_END:
        return "hay algo más tras el cierre del elemento raíz (un archivo XML tiene un único elemento raíz, que "
               "lo contiene todo)";
    case XML_ERR_GT_REQUIRED:
        return "falta el signo «>» que cierra una etiqueta";
    case XML_ERR_COMMENT_NOT_FINISHED:
        return "un comentario «<!--» no se cierra con «-->»";
    case XML_ERR_HYPHEN_IN_COMMENT:
        return "un comentario contiene «--», que no se permite dentro de él";
    case XML_ERR_CDATA_NOT_FINISHED:
        return "una sección «<![CDATA[» no se cierra con «]]>»";
    case XML_ERR_MISPLACED_CDATA_END:
        return "el texto contiene «]]>», que en un archivo XML se escribe «]]&gt;»";
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        return "una referencia a un carácter («&#…;») está mal escrita";
    case XML_ERR_RESERVED_XML_NAME:
        if (startsWith(error.message, "XML declaration allowed only at the start"))
            return "la declaración «<?xml …?>» solo puede ir al principio del archivo";
        break;
    case XML_ERR_ENTITY_IS_EXTERNAL:
        return externalEntityFault(error.str1);
    case XML_ERR_UNKNOWN_VERSION:
        return "la versión de XML " + base::quoted(name(error.str1)) +
               " que declara el archivo no se admite: debe ser «1.0»";
    // Here int1 is the depth put in parentheses, not a line number as in the tag cases.
    case XML_ERR_INTERNAL_ERROR:
        // The parser stops at a depth of elements that no school's file reaches.
        if (startsWith(error.message, "Excessive depth in document"))
            return "hay elementos metidos unos dentro de otros a más niveles de los que se admiten (" +
                   std::to_string(error.int1) + ")";
        break;
    case XML_ERR_ENTITY_LOOP:
        // libxml2 gives one code to a loop and to entities that grow past its limit.
        return "una entidad se contiene a sí misma o crece sin medida al sustituir unas entidades dentro de otras";
    default:
        break;
    }
    // Reached by unlisted codes and by the cases that break because their message was not
    // recognised. The text after the colon stays in libxml2's English.
    return "error del analizador XML: " + withoutWhitespace(error.message);
}

std::string undeclaredEntityFault(const char* entityName, const char* dtdFile) {
    const std::string entity = "la entidad «&" + name(entityName) + ";» no está definida";
    // A DTD name changes the advice: the entity may be defined there, so escaping "&" would be the
    // wrong remedy. The test is for null, so an empty name also takes this branch.
    if (dtdFile)
        return entity + " en el archivo: la definición del tipo de documento que está en " + base::quoted(dtdFile) +
               " no se lee; escriba el texto en lugar de la referencia";
    return entity + " (el signo «&» se escribe «&amp;»)";
}

std::string externalEntityFault(const char* entityName) {
    return "la entidad «&" + name(entityName) +
           ";» es externa: su texto está en otro archivo, que no se lee; escriba el texto en lugar de la referencia";
}

}  // namespace qv::xml::detail
