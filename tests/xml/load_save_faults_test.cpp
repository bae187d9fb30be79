// What a load or a save says when it cannot do its work: the system's reason for a file that
// cannot be read, nothing printed by libxml2 itself, and no output in an encoding that cannot
// be read again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "base/platform.h"
#include "base/system_error.h"
#include "support/temp_dir.h"
#include "xml/document.h"

namespace fs = std::filesystem;
using qv::test::readFile;
using qv::test::TempDir;
using qv::xml::Document;

namespace {

// What the process writes on its standard error while `action` runs.
std::string standardErrorOf(const std::function<void()>& action) {
    std::fflush(stderr);
    TempDir dir;
    const std::string path = dir.file("stderr");
    std::FILE* capture = std::fopen(path.c_str(), "w");
    const int saved = ::dup(2);
    ::dup2(::fileno(capture), 2);
    action();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::fclose(capture);
    return readFile(path);
}

// Reads fail with the error chosen, after the file was opened.
class FailingReads : public qv::base::ForwardingPlatform {
public:
    std::error_code read(qv::base::Handle, void*, std::size_t, std::size_t& done) override {
        done = 0;
        return std::make_error_code(std::errc::io_error);
    }
};

TEST(LoadFaults, AFileThatCannotBeReadSaysWhyInTheSystemsWords) {
    TempDir dir;
    const std::string path = dir.write("centro.xml", "<centro/>");
    const std::string reason = qv::base::systemMessage(std::make_error_code(std::errc::io_error));
    Document doc;
    qv::xml::LoadResult loaded;
    {
        FailingReads failing;
        qv::base::ScopedPlatform scoped(failing);
        loaded = doc.load(path);
    }
    EXPECT_FALSE(loaded.ok);
    EXPECT_TRUE(loaded.unreadable);
    EXPECT_EQ(loaded.message, "No se puede leer el archivo «" + path + "»: " + reason);
    EXPECT_TRUE(doc.documentElement().isNull());

    const qv::xml::LoadResult missing = doc.load(dir.file("no-hay.xml"));
    EXPECT_TRUE(missing.unreadable);
    EXPECT_NE(missing.message.find(qv::base::systemMessage(std::make_error_code(std::errc::no_such_file_or_directory))),
              std::string::npos)
        << missing.message;

    // A malformed file is no read failure.
    const qv::xml::LoadResult malformed = doc.load(dir.write("mal.xml", "<centro>"));
    EXPECT_FALSE(malformed.ok);
    EXPECT_FALSE(malformed.unreadable);
}

TEST(LoadFaults, Libxml2PrintsNothingByItself) {
    const char* const inputs[] = {
        // Bytes that the declared encoding cannot convert: libxml2 reports them on its own channel.
        "<?xml version=\"1.0\" encoding=\"SHIFT_JIS\"?>\n<a>A\x81\x8d\xfe\xff\xc3</a>",
        "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?>\n<a>A\x81\x8d\xfe\xff</a>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>\xff\xfe</a>",
        "<?xml version=\"1.0\" encoding=\"desconocida\"?>\n<a/>",
        "<a><b></a>",
    };
    TempDir dir;
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        const std::string path = dir.write("e.xml", input);
        qv::xml::LoadResult loaded;
        const std::string printed = standardErrorOf([&] {
            Document doc;
            loaded = doc.load(path);
            doc.save(dir.file("salida.xml"));
        });
        EXPECT_EQ(printed, "");
        EXPECT_FALSE(loaded.ok);
        EXPECT_FALSE(loaded.message.empty());
    }
}

// Each output is loaded again and must give back what was written.
TEST(SaveEncodings, OnlyOutputsThatLoadAgain) {
    struct Case {
        const char* encoding;
        bool written;
    };
    const Case cases[] = {
        {"UTF-8", true},   {"ISO-8859-1", true}, {"windows-1252", true}, {"UTF-16", true},
        {"UTF-16LE", true}, {"ISO-8859-15", true}, {"US-ASCII", true},   {"UTF-7", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        TempDir dir;
        const std::string output = dir.file("salida.xml");
        // Plain ASCII text is the same in every one of these, UTF-7 included, but for UTF-16,
        // where each character takes two bytes, the low one first here (after a mark of order).
        const std::string text =
            std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding + "\"?>\n<centro nombre=\"IES\"/>\n";
        std::string bytes = text;
        if (std::string(c.encoding).rfind("UTF-16", 0) == 0) {
            bytes = c.encoding == std::string("UTF-16") ? "\xFF\xFE" : "";
            for (char ch : text) bytes += std::string{ch, '\0'};
        }
        const std::string input = dir.write("entrada.xml", bytes);
        Document doc;
        const qv::xml::LoadResult loaded = doc.load(input);
        if (!loaded.ok) {
            // A libxml2 built without iconv (the Windows programs') does not know UTF-7 at all:
            // the file is refused as it is read, by the encoding's name, and nothing is written.
            ASSERT_FALSE(c.written) << loaded.message;
            EXPECT_NE(loaded.message.find(std::string("«") + c.encoding + "»"), std::string::npos)
                << loaded.message;
            continue;
        }
        const qv::xml::Node root = doc.documentElement();
        for (const bool streamed : {false, true}) {
            SCOPED_TRACE(streamed ? "streamed" : "whole");
            fs::remove(output);
            const qv::xml::SaveResult saved =
                streamed ? doc.save(output, root,
                                    [](qv::xml::ElementWriter& w) {
                                        w.start("sesion");
                                        w.attribute("nombre", "Matem\xE1ticas \x80");  // Windows-1252
                                        w.end();
                                    })
                         : doc.save(output);
            ASSERT_EQ(saved.ok, c.written) << saved.message;
            if (!c.written) {
                EXPECT_NE(saved.message.find("«UTF-7»"), std::string::npos) << saved.message;
                EXPECT_FALSE(fs::exists(output));
                EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
                    << "a temporary file left";
                continue;
            }
            Document again;
            ASSERT_TRUE(again.load(output).ok) << readFile(output);
            EXPECT_EQ(again.documentElement().attribute("nombre"), "IES");
            if (streamed) {
                EXPECT_EQ(again.selectSingleNode("/centro/sesion").attribute("nombre"), "Matem\xE1ticas \x80");
            }
        }
    }
}

}  // namespace
