// A temporary folder removed with its content when the test ends.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>

namespace qv::test {

// A new folder of a unique name under `parent`, made by this call (never one that was there).
inline std::filesystem::path makeUniqueDirectory(const std::filesystem::path& parent, const std::string& prefix) {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = parent / (prefix + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) return candidate;
        if (error) throw std::runtime_error("cannot create " + candidate.string() + ": " + error.message());
    }
    throw std::runtime_error("no free name for a temporary folder");
}

class TempDir {
public:
    // Paths use '/' on every system, as the converters join them.
    TempDir()
        : path_(makeUniqueDirectory(std::filesystem::temp_directory_path(), "qvtest-").generic_string()) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.generic_string(); }
    std::string file(const std::string& name) const { return (path_ / name).generic_string(); }

    std::string write(const std::string& name, const std::string& content) const;

private:
    std::filesystem::path path_;
};

// The bytes of a file; empty when it cannot be read.
inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the file's bytes with `content`.
inline void writeFile(const std::filesystem::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

inline std::string TempDir::write(const std::string& name, const std::string& content) const {
    writeFile(path_ / name, content);
    return file(name);
}

}  // namespace qv::test
