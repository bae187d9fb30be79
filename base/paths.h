// Paths and folders through the platform seam. Paths are UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <system_error>

namespace qv::base {

// '/' everywhere, '\\' too on Windows (defined with the platform's seam).
bool isPathSeparator(char c);
// dir + separator + name; name alone when dir is empty.
std::string joinPath(const std::string& dir, const std::string& name);
// The folder part of a path ("." when there is none) and the name after the last separator.
std::string directoryOf(const std::string& path);
std::string fileNameOf(const std::string& path);
// The path as the user finds it from anywhere: a relative one joined to the current folder
// (without its leading "./"); an absolute one, or any when the current folder is unknown, as
// given. Nothing is looked up: the file need not exist.
std::string fullPath(const std::string& path);

bool directoryExists(const std::string& path);
bool fileExists(const std::string& path);
// When the file at path was last written (EntryStatus::written); 0 when it is not there or the
// system does not say.
std::int64_t lastWritten(const std::string& path);

// The entry of dir whose name equals name without regard to letter case (ASCII letters), the
// exact name first; empty when there is none. Returns the full path. Of several entries that
// differ only in case (possible here, not on Windows) the first in byte order, so that the
// choice does not depend on the folder's order.
std::string findEntryNoCase(const std::string& dir, const std::string& name);

// Removes a folder with everything in it; the first failure is returned, the rest still tried.
std::error_code removeTree(const std::string& path);

}  // namespace qv::base
