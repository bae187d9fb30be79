#include "tables/exchange_dir.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <pwd.h>
#include <unistd.h>
#endif

namespace qv::tables {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

#ifndef _WIN32
std::string homeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return ".";
}

// The existing entry matched without regard to case, or the name as given when none is.
std::string childNoCase(const std::string& dir, const std::string& name) {
    std::string found = findEntryNoCase(dir, name);
    return found.empty() ? joinPath(dir, name) : found;
}
#endif

}  // namespace

std::string defaultExchangeDirectory() {
#ifdef _WIN32
    return "C:\\KTEMP";
#else
    if (const char* ktemp = std::getenv("KTEMP"); ktemp && *ktemp) return ktemp;
    std::string prefix;
    if (const char* wine = std::getenv("WINEPREFIX"); wine && *wine)
        prefix = wine;
    else
        prefix = joinPath(homeDirectory(), ".wine");
    return childNoCase(childNoCase(prefix, "drive_c"), "KTEMP");
#endif
}

std::string findEntryNoCase(const std::string& dir, const std::string& name) {
    if (name.empty()) return {};
    const std::string exact = joinPath(dir, name);
    struct stat st {};
    if (::stat(exact.c_str(), &st) == 0) return exact;
#ifdef _WIN32
    return {};
#else
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return {};
    // Several entries may differ only in case (possible here, not on Windows): take the
    // first in byte order so that the choice does not depend on the directory's order.
    std::vector<std::string> matches;
    while (const dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) matches.emplace_back(e->d_name);
    }
    ::closedir(d);
    if (matches.empty()) return {};
    return joinPath(dir, *std::min_element(matches.begin(), matches.end()));
#endif
}

bool directoryExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string missingExchangeDirectoryMessage(const std::string& path) {
    return "No existe el directorio de intercambio «" + path + "».";
}

}  // namespace qv::tables
