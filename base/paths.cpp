#include "base/paths.h"

#include <algorithm>
#include <vector>

#include "base/platform.h"
#include "base/text.h"

namespace qv::base {

namespace {

std::size_t lastSeparator(const std::string& path) {
    for (std::size_t i = path.size(); i > 0; --i)
        if (isPathSeparator(path[i - 1])) return i - 1;
    return std::string::npos;
}

}  // namespace

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (isPathSeparator(dir.back())) return dir + name;
    // On Windows a path shown to the user keeps to the separator it was written with: the
    // system's own '\\', unless the folder was given with '/'.
    const bool backslash = isPathSeparator('\\') && dir.find('/') == std::string::npos;
    return dir + (backslash ? "\\" : "/") + name;
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    if (slash == std::string::npos) return ".";
    if (slash == 0) return path.substr(0, 1);
    return path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = lastSeparator(path);
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string fullPath(const std::string& path) {
    if (path.empty() || isPathSeparator(path[0])) return path;
    // A drive letter: where '\\' separates too, the system is Windows.
    if (isPathSeparator('\\') && path.size() >= 2 && path[1] == ':') return path;
    const std::string here = platform().currentDirectory();
    if (here.empty()) return path;
    std::string rest = path;
    while (rest.size() >= 2 && rest[0] == '.' && isPathSeparator(rest[1])) rest.erase(0, 2);
    if (rest.empty() || rest == ".") return here;
    return joinPath(here, rest);
}

bool directoryExists(const std::string& path) {
    return !path.empty() && platform().status(path).type == EntryType::Directory;
}

bool fileExists(const std::string& path) {
    return !path.empty() && platform().status(path).type == EntryType::File;
}

std::int64_t lastWritten(const std::string& path) {
    if (path.empty()) return 0;
    const EntryStatus status = platform().status(path);
    return status.type == EntryType::File ? status.written : 0;
}

std::string findEntryNoCase(const std::string& dir, const std::string& name) {
    if (name.empty()) return {};
    const std::string exact = joinPath(dir, name);
    // The folder's own spelling, also where the system finds the name in any case itself
    // (Windows): messages and renames then name the file as it is.
    std::vector<std::string> names;
    if (platform().listDirectory(dir.empty() ? "." : dir, names))
        return platform().status(exact).type != EntryType::None ? exact : std::string();
    std::vector<std::string> matches;
    for (const std::string& entry : names) {
        if (entry == name) return exact;
        if (equalNoCase(entry, name)) matches.push_back(entry);
    }
    if (matches.empty()) return platform().status(exact).type != EntryType::None ? exact : std::string();
    return joinPath(dir, *std::min_element(matches.begin(), matches.end()));
}

std::error_code removeTree(const std::string& path) {
    Platform& p = platform();
    std::error_code first;
    std::vector<std::string> names;
    if (std::error_code listed = p.listDirectory(path, names)) return listed;
    for (const std::string& name : names) {
        const std::string child = joinPath(path, name);
        // A link inside is removed, never followed.
        std::error_code error = p.removeFile(child);
        if (error && p.status(child).type == EntryType::Directory) error = removeTree(child);
        if (error && !first) first = error;
    }
    if (std::error_code error = p.removeDirectory(path); error && !first) first = error;
    return first;
}

}  // namespace qv::base
