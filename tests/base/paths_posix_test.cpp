// Links inside a removed tree go; what they lead to stays.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/paths.h"
#include "base/platform.h"
#include "support/temp_dir.h"

namespace {

// One link leads to a file and one to a folder, both outside the tree, because a removal that
// followed links could empty the second one's target while still deleting the tree itself.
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

    // removeTree returns an error that is false on success, so this expects the removal to succeed
    // with the links inside.
    EXPECT_FALSE(qv::base::removeTree(tree.string()));
    EXPECT_FALSE(fs::exists(tree));
    EXPECT_EQ(qv::test::readFile(kept), "sigue");
    EXPECT_EQ(qv::test::readFile(dir.file("otra/dentro.txt")), "queda");
}

// A platform whose current folder is whatever the test says.
class At : public qv::base::ForwardingPlatform {
public:
    explicit At(std::string here) : here_(std::move(here)) {}
    // Only this answer is replaced, which lets the cases below use folders that need not exist on
    // the machine.
    std::string currentDirectory() override { return here_; }

private:
    std::string here_;
};

// Leading "./" parts are dropped, however many, and a final slash of the folder is not doubled. A
// ".." stays in the result: taking it out together with the folder before it could name another
// place if that folder is a link. Absolute and empty paths come back unchanged.
TEST(Paths, FullPathJoinsARelativePathToTheCurrentFolder) {
    const struct {
        const char* here;
        const char* path;
        const char* full;
    } cases[] = {
        {"/home/secretaria", "centro.xml", "/home/secretaria/centro.xml"},
        {"/home/secretaria", "./datos/centro.xml", "/home/secretaria/datos/centro.xml"},
        {"/home/secretaria/", "././centro.xml", "/home/secretaria/centro.xml"},
        {"/home/secretaria", ".", "/home/secretaria"},
        {"/home/secretaria", "../otra/centro.xml", "/home/secretaria/../otra/centro.xml"},
        {"/home/secretaria", "/srv/datos/centro.xml", "/srv/datos/centro.xml"},
        {"/home/secretaria", "", ""},
        {"", "centro.xml", "centro.xml"},  // the system cannot tell: as given
    };
    for (const auto& c : cases) {
        // Declared before the ScopedPlatform that refers to it, so it is destroyed after the
        // previous platform is back. That happens at the end of each case, so the check after the
        // loop no longer sees an invented folder.
        At at(c.here);
        qv::base::ScopedPlatform use(at);
        EXPECT_EQ(qv::base::fullPath(c.path), c.full) << c.here << " + " << c.path;
    }
    // The system's own current folder.
    EXPECT_EQ(qv::base::fullPath("centro.xml"), (std::filesystem::current_path() / "centro.xml").string());
}

}  // namespace
