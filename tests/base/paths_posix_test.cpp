// Links inside a removed tree go; what they lead to stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/paths.h"
#include "support/temp_dir.h"

namespace {

TEST(Paths, RemoveTreeRemovesLinksButNotWhatTheyLeadTo) {
    qv::test::TempDir dir;
    namespace fs = std::filesystem;
    const fs::path tree = dir.path() / "arbol";
    fs::create_directories(tree / "a");
    std::ofstream(tree / "a" / "f.dbf") << "x";
    const std::string kept = dir.write("fuera.txt", "sigue");
    fs::create_symlink(kept, tree / "enlace");
    fs::create_directory(dir.path() / "otra");
    std::ofstream(dir.path() / "otra" / "dentro.txt") << "queda";
    fs::create_directory_symlink(dir.path() / "otra", tree / "carpeta-enlazada");

    EXPECT_FALSE(qv::base::removeTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(qv::test::readFile(kept), "sigue");
    EXPECT_EQ(qv::test::readFile(dir.file("otra/dentro.txt")), "queda");
}

}  // namespace
