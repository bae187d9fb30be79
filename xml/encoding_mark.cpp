#include "xml/encoding_mark.h"

#include <array>
#include <cstdint>
#include <cstring>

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

// The names a declaration may give after `form`'s mark and be read as the mark says.
bool agrees(Form form, const std::string& declared) {
    const std::string name = base::upperAscii(declared);
    if (name == "UTF-8" || name == "UTF8") return true;  // libxml2 keeps to a UTF-16 mark here
    if (form == Form::Utf8) return false;
    return name == "UTF-16" || name == "UTF16" || name == "ISO-10646-UCS-2" ||
           name == (form == Form::Utf16LE ? "UTF-16LE" : "UTF-16BE");
}

// Whether `declared` is what Notepad calls ANSI on a Spanish Windows, the one name of it a user
// finds when saving there.
bool isAnsi(const std::string& declared) {
    const std::string name = base::upperAscii(declared);
    return name == "ISO-8859-1" || name == "ISO_8859-1" || name == "LATIN1" || name == "WINDOWS-1252" ||
           name == "CP1252";
}

// Whether `declared` names an encoding of one byte a letter whose upper half holds the
// accented letters: a file in it that is UTF-8 instead still reads, wrongly.
bool isEightBit(const std::string& declared) {
    const std::string name = base::upperAscii(declared);
    for (const char* family : {"ISO-8859-", "ISO8859-", "ISO_8859-", "WINDOWS-125", "CP125", "LATIN"})
        if (name.rfind(family, 0) == 0) return true;
    return false;
}

}  // namespace

std::optional<std::string> eightBitDeclared(std::string_view head) {
    for (const Mark& mark : kMarks)
        if (head.substr(0, mark.bytes.size()) == mark.bytes) return std::nullopt;
    std::optional<std::string> declared = declaredEncoding(asciiStart(head, Form::Utf8));
    if (declared && !isEightBit(*declared)) declared.reset();
    return declared;
}

void Utf8Watch::feed(const char* data, std::size_t size) {
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    const auto* const end = p + size;
    while (p < end && state_ == State::Watching) {
        if (pending_ == 0) {
            // Most of a file is ASCII: passed over a word at a time.
            while (end - p >= 8) {
                std::uint64_t word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ull) break;
                p += 8;
            }
            while (p < end && *p < 0x80) ++p;
            if (p == end) break;
            const unsigned char lead = *p++;
            if (lead == 0xC2 || lead == 0xC3 || lead == 0xE2) ++likely_;
            if (lead >= 0xC2 && lead <= 0xDF) pending_ = 1;
            else if (lead >= 0xE0 && lead <= 0xEF) pending_ = 2;
            else if (lead >= 0xF0 && lead <= 0xF4) pending_ = 3;
            else state_ = State::NotUtf8;
            continue;
        }
        if ((*p & 0xC0) != 0x80) {
            state_ = State::NotUtf8;
            break;
        }
        ++p;
        --pending_;
    }
}

std::optional<std::string> utf8UnderEightBitIn(std::string_view content, std::string_view head) {
    const std::optional<std::string> declared = eightBitDeclared(head);
    if (!declared) return std::nullopt;
    Utf8Watch utf8;
    utf8.start();
    utf8.feed(content.data(), content.size());
    if (!utf8.looksUtf8()) return std::nullopt;
    return utf8UnderEightBit(*declared);
}

std::string utf8UnderEightBit(const std::string& declared) {
    const std::string named = base::quoted(base::shortened(declared));
    return "su declaración dice que está en " + named +
           ", pero sus letras acentuadas están escritas en UTF-8, como las guarda un editor que no cambia la "
           "declaración: leída cada una como dice el archivo, cambiaría por dos. Guárdelo de nuevo en " +
           named + (isAnsi(declared) ? " (ANSI en el Bloc de notas)" : "") +
           ", o cambie la declaración a encoding=\"UTF-8\"";
}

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
