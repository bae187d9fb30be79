// A program that holds a table by opening it unshared, as Windows programs may, keeps the engine
// out with the same message as a lock does.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/error.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

using namespace qv::tables;
using qv::test::TempDir;

namespace {

TEST(DbfUnsharedOpen, RefusedWithTheHeldTableMessage) {
    const struct {
        Table::Mode mode;
        const char* message;
    } cases[] = {
        {Table::Mode::Exclusive, "No se puede abrir la tabla «PROFT» para uso exclusivo: otro programa la tiene abierta."},
        {Table::Mode::Shared, "No se puede abrir la tabla «PROFT»: otro programa la tiene abierta para uso exclusivo."},
    };
    TempDir dir;
    createTable(dir.str(), "PROFT", {{"ABREV", Kind::Text, 10}});
    const std::string path = findTableFile(dir.str(), "PROFT");
    const HANDLE other = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    for (const auto& c : cases) {
        Table t;
        try {
            t.open(dir.str(), "PROFT", c.mode);
            ADD_FAILURE() << "opened";
        } catch (const qv::Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_FALSE(t.isOpen());
    }
    CloseHandle(other);
    Table t;
    EXPECT_NO_THROW(t.open(dir.str(), "PROFT", Table::Mode::Exclusive));
}

}  // namespace
