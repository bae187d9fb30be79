// The one way files are replaced: whole or not at all, on the disk before they count.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "base/file.h"
#include "base/platform.h"
#include "support/fault_platform.h"
#include "support/temp_dir.h"

namespace {

using qv::base::AtomicFile;
using qv::test::FaultPlatform;
using qv::test::TempDir;
namespace fs = std::filesystem;

std::error_code writeWhole(const std::string& path, const std::string& content) {
    AtomicFile file(path);
    if (std::error_code error = file.create()) return error;
    file.write(content);
    return file.commit();
}

std::size_t entriesIn(const TempDir& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()));
}

TEST(AtomicFile, ReplacesTheTargetWhole) {
    TempDir dir;
    const std::string target = dir.write("salida.xml", "viejo");
    // More than one buffer's worth, so that the file is written in several pieces.
    const std::string content(200000, 'x');
    ASSERT_FALSE(writeWhole(target, content));
    EXPECT_EQ(qv::test::readFile(target), content);
    EXPECT_EQ(entriesIn(dir), 1u);  // no temporary file left
}

// Pieces that fill the buffer exactly, cross its end, or are larger than it, in order.
TEST(AtomicFile, PiecesOfEverySizeArriveInOrder) {
    TempDir dir;
    const std::string target = dir.file("salida.html");
    const std::size_t buffer = std::size_t{1} << 16;
    std::string expected;
    AtomicFile file(target);
    ASSERT_FALSE(file.create());
    char mark = 'a';
    for (const std::size_t size : {std::size_t{1}, buffer - 1, std::size_t{0}, std::size_t{2}, buffer - 2, buffer,
                                    std::size_t{5}, 3 * buffer + 7, buffer - 5, std::size_t{1}}) {
        std::string piece(size, mark);
        for (std::size_t i = 0; i < size; i += 997) piece[i] = static_cast<char>('0' + i % 10);
        mark = mark == 'z' ? 'a' : static_cast<char>(mark + 1);
        file.write(piece);
        expected += piece;
    }
    ASSERT_FALSE(file.commit());
    EXPECT_EQ(qv::test::readFile(target), expected);
}

TEST(AtomicFile, FlushesTheFileBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    FaultPlatform faults;
    qv::base::ScopedPlatform scoped(faults);
    ASSERT_FALSE(writeWhole(dir.file("a.ini"), "x=1\n"));
    std::vector<std::string> order;
    for (const auto& call : faults.calls())
        if (call.operation == "flush" || call.operation == "rename" || call.operation == "flushDirectory")
            order.push_back(call.operation);
    EXPECT_EQ(order, (std::vector<std::string>{"flush", "rename", "flushDirectory"}));
}

// A failure at any step before the rename leaves the old file as it was and nothing beside it.
TEST(AtomicFile, AFailedStepLeavesTheOldFileAndNoTrace) {
    for (const char* step : {"open", "write", "flush", "close", "rename"}) {
        SCOPED_TRACE(step);
        TempDir dir;
        const std::string target = dir.write("Quorvel.ini", "antiguo");
        FaultPlatform faults;
        faults.failOn(step);
        std::error_code error;
        {
            qv::base::ScopedPlatform scoped(faults);
            error = writeWhole(target, "nuevo");
        }
        EXPECT_TRUE(faults.failed());
        EXPECT_EQ(error, std::errc::no_space_on_device);
        EXPECT_EQ(qv::test::readFile(target), "antiguo");
        EXPECT_EQ(entriesIn(dir), 1u);
    }
}

TEST(AtomicFile, DroppedWithoutCommitLeavesNothing) {
    TempDir dir;
    {
        AtomicFile file(dir.file("nuevo.xml"));
        ASSERT_FALSE(file.create());
        file.write("a medias");
        EXPECT_TRUE(fs::exists(file.temporaryPath()));
    }
    EXPECT_EQ(entriesIn(dir), 0u);
}

// What a killed writer left beside its target goes the next time the target is written; a
// file that a writer is still writing, and other files, stay.
TEST(AtomicFile, AbandonedTemporaryFilesAreRemoved) {
    TempDir dir;
    const std::string target = dir.file("ResultadoQuorvelescuela.xml");
    dir.write(".ResultadoQuorvelescuela.xml.tmp123-4", "de una ejecución matada");
    dir.write(".ResultadoQuorvelescuela.xml.tmp", "no es de un escritor: le falta la terminación");
    dir.write(".ResultadoQuorvelotra.xml.tmp123-5", "de otro archivo");
    dir.write("ResultadoQuorvelescuela.xml", "resultado anterior");
    AtomicFile live(target);
    ASSERT_FALSE(live.create());
    live.write("a medias");

    qv::base::removeAbandonedTemporaries(target);

    EXPECT_FALSE(fs::exists(dir.file(".ResultadoQuorvelescuela.xml.tmp123-4")));
    EXPECT_TRUE(fs::exists(live.temporaryPath()));
    for (const char* kept : {".ResultadoQuorvelescuela.xml.tmp", ".ResultadoQuorvelotra.xml.tmp123-5",
                             "ResultadoQuorvelescuela.xml"})
        EXPECT_TRUE(fs::exists(dir.file(kept))) << kept;
    ASSERT_FALSE(live.commit());
    EXPECT_EQ(qv::test::readFile(target), "a medias");
}

TEST(AtomicFile, AMissingFolderIsReported) {
    TempDir dir;
    EXPECT_EQ(writeWhole(dir.file("no-existe/a.xml"), "x"), std::errc::no_such_file_or_directory);
}

TEST(ScopedPlatform, PutsThePreviousOneBack) {
    qv::base::Platform& before = qv::base::platform();
    FaultPlatform outer;
    {
        qv::base::ScopedPlatform a(outer);
        EXPECT_EQ(&qv::base::platform(), &outer);
        FaultPlatform inner;
        {
            qv::base::ScopedPlatform b(inner);
            EXPECT_EQ(&qv::base::platform(), &inner);
        }
        EXPECT_EQ(&qv::base::platform(), &outer);
    }
    EXPECT_EQ(&qv::base::platform(), &before);
}

}  // namespace
