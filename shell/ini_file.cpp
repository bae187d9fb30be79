#include "shell/ini_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tables/error.h"

namespace qv::shell {

namespace {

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

std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b])) ++b;
    while (e > b && isBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x += 0x20;
        if (y >= 'A' && y <= 'Z') y += 0x20;
        if (x != y) return false;
    }
    return true;
}

// The name of a section header line, or false when the line is none.
bool sectionHeader(std::string text, std::string& name) {
    static const std::string bom = "\xEF\xBB\xBF";
    if (text.compare(0, bom.size(), bom) == 0) text.erase(0, bom.size());
    text = trim(text);
    if (text.empty() || text[0] != '[') return false;
    std::size_t close = text.find(']');
    if (close == std::string::npos) return false;
    name = trim(text.substr(1, close - 1));
    return true;
}

std::string reason(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return "permiso denegado";
        case ENOENT:
        case ENOTDIR: return "la carpeta no existe";
        case ENOSPC: return "no queda espacio en el disco";
        case EROFS: return "el disco es de solo lectura";
        case EISDIR: return "es una carpeta";
        default: return "error del sistema " + std::to_string(error);
    }
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error) {
    throw Error("No se puede " + what + " el archivo «" + path + "»: " + reason(error));
}

}  // namespace

std::string setIniValue(const std::string& content, const std::string& section,
                        const std::string& key, const std::string& value) {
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
            if (sameName(name, section)) {
                inTarget = true;
                lastFilled = i;
            }
            continue;
        }
        if (!inTarget) continue;
        const std::string trimmed = trim(text);
        if (trimmed.empty()) continue;
        lastFilled = i;
        if (trimmed[0] == ';' || trimmed[0] == '#') continue;
        std::size_t eq = text.find('=');
        if (eq == std::string::npos || !sameName(trim(text.substr(0, eq)), key)) continue;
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

void writeIniValue(const std::string& path, const std::string& section, const std::string& key,
                   const std::string& value) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // A link stays a link: the file it points to is the one replaced.
    std::string target = path;
    if (fs::is_symlink(path, ec)) {
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) target = resolved.string();
    }

    std::string content;
    struct stat info {};
    bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists) {
        if (S_ISDIR(info.st_mode)) fail("escribir", path, EISDIR);
        errno = 0;
        std::ifstream in(target, std::ios::binary);
        if (!in) fail("leer", path, errno ? errno : EACCES);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        content = buffer.str();
    }
    const std::string updated = setIniValue(content, section, key, value);

    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) fail("escribir", path, errno);
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        fail("escribir", path, error);
    };
    mode_t mode;
    if (exists) {
        mode = info.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::fchmod(fd, mode) != 0) abandon(errno);
    std::size_t done = 0;
    while (done < updated.size()) {
        ssize_t n = ::write(fd, updated.data() + done, updated.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) abandon(errno);
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        fail("escribir", path, error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        fail("escribir", path, error);
    }
}

std::string resultFilePath(const std::string& programPath) {
#ifdef _WIN32
    std::size_t slash = programPath.find_last_of("/\\");
#else
    std::size_t slash = programPath.find_last_of('/');
#endif
    std::string dir = slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
    return dir + "Quorvel.ini";
}

void writeResult(const std::string& programPath, int resultado) {
    writeIniValue(resultFilePath(programPath), "Transformadores", "Transformado",
                  std::to_string(resultado));
}

}  // namespace qv::shell
