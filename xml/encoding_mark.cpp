#include "xml/encoding_mark.h"

#include <array>
#include <cctype>

#include "base/text.h"

namespace qv::xml::detail {

namespace {

enum class Form { Utf8, Utf16LE, Utf16BE };

struct Mark {
    Form form;
    std::string_view bytes;
    const char* name;  // as a declaration would say it
};

const std::array<Mark, 3> kMarks = {{
    {Form::Utf8, std::string_view("\xEF\xBB\xBF", 3), "UTF-8"},
    {Form::Utf16LE, std::string_view("\xFF\xFE", 2), "UTF-16"},
    {Form::Utf16BE, std::string_view("\xFE\xFF", 2), "UTF-16"},
}};

// The start of the text after the mark, as long as it is ASCII and before the first ">": a
// declaration is written in ASCII in any encoding.
std::string asciiStart(std::string_view rest, Form form) {
    const std::size_t width = form == Form::Utf8 ? 1 : 2;
    std::string text;
    for (std::size_t i = 0; i + width <= rest.size(); i += width) {
        const auto lo = static_cast<unsigned char>(rest[i + (form == Form::Utf16BE ? 1 : 0)]);
        const auto hi = width == 1 ? 0 : static_cast<unsigned char>(rest[i + (form == Form::Utf16BE ? 0 : 1)]);
        if (hi != 0 || lo == 0 || lo > 0x7F) break;
        text += static_cast<char>(lo);
        if (lo == '>') break;
    }
    return text;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The encoding that the declaration at the start of `text` names, or nothing when there is no
// declaration, it names none or cannot be read (the parser says what is wrong with it then).
std::optional<std::string> declaredEncoding(const std::string& text) {
    constexpr std::string_view kOpen = "<?xml";
    if (text.compare(0, kOpen.size(), kOpen) != 0 || text.size() <= kOpen.size() || !isBlank(text[kOpen.size()]))
        return std::nullopt;
    const std::size_t end = text.find("?>");
    const std::string declaration = text.substr(0, end);
    for (std::size_t at = declaration.find("encoding"); at != std::string::npos;
         at = declaration.find("encoding", at + 1)) {
        if (!isBlank(declaration[at - 1])) continue;
        std::size_t i = at + 8;
        while (i < declaration.size() && isBlank(declaration[i])) ++i;
        if (i >= declaration.size() || declaration[i] != '=') continue;
        ++i;
        while (i < declaration.size() && isBlank(declaration[i])) ++i;
        if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) return std::nullopt;
        const std::size_t close = declaration.find(declaration[i], i + 1);
        if (close == std::string::npos) return std::nullopt;
        return declaration.substr(i + 1, close - i - 1);
    }
    return std::nullopt;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The names a declaration may give after `form`'s mark and be read as the mark says.
bool agrees(Form form, const std::string& declared) {
    const std::string name = upper(declared);
    if (name == "UTF-8" || name == "UTF8") return true;  // libxml2 keeps to a UTF-16 mark here
    if (form == Form::Utf8) return false;
    return name == "UTF-16" || name == "UTF16" || name == "ISO-10646-UCS-2" ||
           name == (form == Form::Utf16LE ? "UTF-16LE" : "UTF-16BE");
}

// Whether `declared` is what Notepad calls ANSI on a Spanish Windows, the one name of it a user
// finds when saving there.
bool isAnsi(const std::string& declared) {
    const std::string name = upper(declared);
    return name == "ISO-8859-1" || name == "ISO_8859-1" || name == "LATIN1" || name == "WINDOWS-1252" ||
           name == "CP1252";
}

}  // namespace

std::optional<std::string> markContradiction(std::string_view head) {
    for (const Mark& mark : kMarks) {
        if (head.substr(0, mark.bytes.size()) != mark.bytes) continue;
        const std::optional<std::string> declared =
            declaredEncoding(asciiStart(head.substr(mark.bytes.size()), mark.form));
        if (!declared || agrees(mark.form, *declared)) return std::nullopt;
        const std::string named = base::quoted(base::shortened(*declared));
        return "empieza con la marca de " + std::string(mark.name) + ", pero su declaración dice que está en " +
               named +
               ": no se puede saber cuál de las dos vale, y leído con la que no es cambiarían sus letras "
               "acentuadas. Guárdelo de nuevo en " +
               named + (isAnsi(*declared) ? " (ANSI en el Bloc de notas)" : "") +
               " sin marca, o cambie la declaración a encoding=\"" + mark.name + "\"";
    }
    return std::nullopt;
}

}  // namespace qv::xml::detail
