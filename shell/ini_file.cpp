#include "shell/ini_file.h"

#include <vector>

#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/system_error.h"
#include "base/text.h"

namespace qv::shell {

namespace {

constexpr char kResultSection[] = "Transformadores";
constexpr char kResultKey[] = "Transformado";

struct Line {
    std::size_t begin;  // first byte
    std::size_t end;    // one past the last byte before the line break
    std::size_t next;   // one past the line break (== end on a last line without one)
};

std::vector<Line> splitLines(const std::string& content) {
    std::vector<Line> lines;
    std::size_t pos = 0;
    while (pos < content.size()) {
        std::size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) {
            lines.push_back({pos, content.size(), content.size()});
            break;
        }
        std::size_t end = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
        lines.push_back({pos, end, nl + 1});
        pos = nl + 1;
    }
    return lines;
}

// The file's own line break: CR LF when its first line ends so, LF otherwise.
std::string lineBreakOf(const std::string& content) {
    std::size_t nl = content.find('\n');
    return (nl != std::string::npos && nl > 0 && content[nl - 1] == '\r') ? "\r\n" : "\n";
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// A line or a name without the blanks and tabs at both ends.
std::string withoutSpacesAndTabs(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// The name of a section header line, or false when the line is none.
bool sectionHeader(std::string text, std::string& name) {
    static const std::string bom = "\xEF\xBB\xBF";
    if (text.compare(0, bom.size(), bom) == 0) text.erase(0, bom.size());
    text = withoutSpacesAndTabs(text);
    if (text.empty() || text[0] != '[') return false;
    std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = withoutSpacesAndTabs(text.substr(1, close - 1));
    return true;
}

[[noreturn]] void fail(const std::string& what, const std::string& path, std::error_code error) {
    throw Error("No se puede " + what + " el archivo " + base::quoted(path) + ": " + base::systemMessage(error));
}

std::string readWhole(const std::string& path) {
    base::File file;
    std::error_code error = file.open(path, base::OpenMode::Read);
    std::string content;
    char piece[1 << 14];
    std::size_t done = sizeof piece;
    while (!error && done == sizeof piece) {
        error = file.read(piece, sizeof piece, done);
        content.append(piece, error ? 0 : done);
    }
    if (error) fail("leer", path, error);
    return content;
}

// Windows reads and writes an INI file that begins with a UTF-16 byte-order mark (Notepad's
// "Unicode") as UTF-16 text, and the timetabler reads Quorvel.ini so: bytes added to such a file
// as they are would be text it never finds. The file is edited as text, each 16-bit unit standing
// as a UTF-8-like sequence of its own (a surrogate too, so that every unit, paired or not, comes
// back as it was); the edit looks at and adds ASCII only, and the units go back in the file's
// byte order.
enum class Units { Bytes, Utf16LittleEndian, Utf16BigEndian };

Units unitsOf(const std::string& content) {
    if (content.size() < 2) return Units::Bytes;
    const auto first = static_cast<unsigned char>(content[0]), second = static_cast<unsigned char>(content[1]);
    if (first == 0xFF && second == 0xFE) return Units::Utf16LittleEndian;
    if (first == 0xFE && second == 0xFF) return Units::Utf16BigEndian;
    return Units::Bytes;
}

// The units of the content as text; a last odd byte, no unit, is left out.
std::string unitsToText(const std::string& content, Units units) {
    std::string text;
    text.reserve(content.size());
    for (std::size_t i = 0; i + 1 < content.size(); i += 2) {
        const auto a = static_cast<unsigned char>(content[i]), b = static_cast<unsigned char>(content[i + 1]);
        const unsigned unit = units == Units::Utf16LittleEndian ? a | b << 8 : b | a << 8;
        if (unit < 0x80) {
            text += static_cast<char>(unit);
        } else if (unit < 0x800) {
            text += static_cast<char>(0xC0 | unit >> 6);
            text += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | unit >> 12);
            text += static_cast<char>(0x80 | (unit >> 6 & 0x3F));
            text += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return text;
}

std::string textToUnits(const std::string& text, Units units) {
    std::string content;
    content.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned unit = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
            unit = unit << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += length;
        const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        content += units == Units::Utf16LittleEndian ? low : high;
        content += units == Units::Utf16LittleEndian ? high : low;
    }
    return content;
}

// The edit on 8-bit text (ASCII, Windows-1252 or UTF-8 alike).
std::string setValueInText(const std::string& content, const std::string& section, const std::string& key,
                           const std::string& value) {
    const std::string br = lineBreakOf(content);
    const std::vector<Line> lines = splitLines(content);

    bool inTarget = false;
    std::size_t lastFilled = 0;  // the header or the last non-blank line of the section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        const std::string text = content.substr(line.begin, line.end - line.begin);
        std::string name;
        if (sectionHeader(text, name)) {
            if (inTarget) break;  // the section ends without the key
            if (base::equalNoCase(name, section)) {
                inTarget = true;
                lastFilled = i;
            }
            continue;
        }
        if (!inTarget) continue;
        const std::string trimmed = withoutSpacesAndTabs(text);
        if (trimmed.empty()) continue;
        lastFilled = i;
        if (trimmed[0] == ';' || trimmed[0] == '#') continue;
        std::size_t eq = text.find('=');
        if (eq == std::string::npos || !base::equalNoCase(withoutSpacesAndTabs(text.substr(0, eq)), key)) continue;
        // Keep the key as written and the blanks after '='; only the value changes.
        std::size_t valueStart = line.begin + eq + 1;
        while (valueStart < line.end && isBlank(content[valueStart])) ++valueStart;
        return content.substr(0, valueStart) + value + content.substr(line.end);
    }

    const std::string entry = key + "=" + value;
    if (inTarget) {
        const Line& after = lines[lastFilled];
        if (after.next == after.end)  // the last line of a file without a final break
            return content + br + entry;
        return content.substr(0, after.next) + entry + br + content.substr(after.next);
    }
    std::string result = content;
    if (!result.empty() && result.back() != '\n') result += br;
    return result + "[" + section + "]" + br + entry + br;
}

}  // namespace

std::string setIniValue(const std::string& content, const std::string& section, const std::string& key,
                        const std::string& value) {
    const Units units = unitsOf(content);
    if (units == Units::Bytes) return setValueInText(content, section, key, value);
    std::string updated = textToUnits(setValueInText(unitsToText(content, units), section, key, value), units);
    if (content.size() % 2) updated += content.back();  // a stray last byte stays last
    return updated;
}

void writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    // A link stays a link: the file it points to is the one replaced.
    const std::string target = base::platform().linkTarget(path);
    std::string content;
    switch (base::platform().status(target).type) {
        case base::EntryType::None: break;
        case base::EntryType::Directory: fail("escribir", path, std::make_error_code(std::errc::is_a_directory));
        default: content = readWhole(target);
    }
    const std::string updated = setIniValue(content, section, key, value);

    base::AtomicFile file(target);
    std::error_code error = file.create();
    if (!error) {
        file.write(updated);
        error = file.commit();
    }
    if (error) fail("escribir", path, error);
}

std::string resultFilePath(const std::string& programPath) {
    const std::string name = base::fileNameOf(programPath);
    return programPath.substr(0, programPath.size() - name.size()) + "Quorvel.ini";
}

void writeResult(const std::string& programPath, int resultado) {
    const std::string path = resultFilePath(programPath);
    const std::string value = std::to_string(resultado);
    // A timetabler made before Windows' user account control, kept in a protected folder such
    // as Program Files, has its writes there redirected to the user's own copy of the file, and
    // once that copy exists it reads the copy instead (the converters it came with were
    // redirected alike). This program is not redirected: where the copy exists, it is given the
    // result, and the file itself too where the folder lets it, for a timetabler that is not
    // redirected. Without a copy the file alone is written, and a refusal is said.
    const std::string copy = base::platform().virtualStore(path);
    if (copy.empty() || base::platform().status(copy).type != base::EntryType::File) {
        writeIniValue(path, kResultSection, kResultKey, value);
        return;
    }
    writeIniValue(copy, kResultSection, kResultKey, value);
    try {
        writeIniValue(path, kResultSection, kResultKey, value);
    } catch (const Error&) {
        // The folder is protected, as the copy's being there says: the copy is what is read.
    }
}

}  // namespace qv::shell
