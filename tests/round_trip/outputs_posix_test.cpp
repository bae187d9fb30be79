// The programs run through a POSIX shell here, with its limits on file size.
// What the programs write can be read back, whatever the encoding of the input; and a limit
// on the size of files is a message, not a death by signal.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "xml/document.h"

namespace fs = std::filesystem;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

const std::string kBin = QV_BINARY_DIR;
const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

struct Finished {
    int status;
    std::string err;
};

Finished run(const std::string& command, const TempDir& dir) {
    const std::string err = dir.file("stderr.txt");
    const int status = std::system(("(" + command + ") >/dev/null 2>'" + err + "'").c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), readFile(err)};
}

// UTF-7: ASCII stands for itself, but for '+'; any other run of characters is "+", their UTF-16
// in base64 and "-". No encoder here writes it, so the test does.
std::string toUtf7(const std::string& utf8) {
    static const char* const kBase64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out, units;
    auto flush = [&] {
        if (units.empty()) return;
        out += '+';
        unsigned bits = 0, held = 0;
        for (unsigned char b : units) {
            bits = (bits << 8) | b;
            held += 8;
            while (held >= 6) out += kBase64[(bits >> (held -= 6)) & 0x3F];
        }
        if (held) out += kBase64[(bits << (6 - held)) & 0x3F];
        out += '-';
        units.clear();
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const unsigned char c = utf8[i];
        if (c < 0x80 && c != '+') {
            flush();
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (c == '+') {
            flush();
            out += "+-";
            ++i;
            continue;
        }
        // The examples hold characters of the first plane only: two or three bytes.
        const std::size_t n = c >= 0xE0 ? 3 : 2;
        unsigned cp = n == 3 ? (c & 0x0F) : (c & 0x1F);
        for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (utf8[i + k] & 0x3F);
        units += static_cast<char>(cp >> 8);
        units += static_cast<char>(cp & 0xFF);
        i += n;
    }
    flush();
    return out;
}

// The example rewritten in `encoding`, its declaration naming it.
std::string exampleIn(const std::string& example, const std::string& encoding) {
    xmlDocPtr doc = xmlReadFile((kExamples + example).c_str(), nullptr, XML_PARSE_NONET);
    if (!doc) return {};
    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &mem, &size, encoding == "UTF-7" ? "UTF-8" : encoding.c_str(), 0);
    xmlFreeDoc(doc);
    std::string text(reinterpret_cast<const char*>(mem), static_cast<std::size_t>(size));
    xmlFree(mem);
    if (encoding == "UTF-7") {
        const std::string declared = "encoding=\"UTF-8\"";
        text.replace(text.find(declared), declared.size(), "encoding=\"UTF-7\"");
        text = toUtf7(text);
    }
    return text;
}

TEST(Outputs, EveryWriteBackLoadsAgainOrIsRefused) {
    struct Program {
        const char* name;
        const char* example;
        const char* placements;  // in the output, one per placement
    };
    const Program programs[] = {
        {"ferrondo", "instituto-gestion-aula.xml", "/datosGHC/horario/tramo"},
        {"maltesor", "instituto-sigad.xml", "/centro/solucion_horario/dsolucion"},
    };
    for (const Program& p : programs) {
        std::size_t expected = 0;
        for (const std::string encoding : {"UTF-8", "ISO-8859-1", "windows-1252", "UTF-16", "UTF-7"}) {
            SCOPED_TRACE(std::string(p.name) + " " + encoding);
            TempDir dir;
            const std::string ktemp = dir.file("KTEMP");
            fs::create_directory(ktemp);
            const std::string input = dir.write("centro.xml", exampleIn(p.example, encoding));
            const std::string cli = kBin + "/apps/" + p.name + "-cli";
            const std::string where = " '" + input + "' --ktemp '" + ktemp + "'";

            ASSERT_EQ(run(cli + " exportar" + where, dir).status, 0);
            ASSERT_EQ(run(kBin + "/tools/qv-placement '" + ktemp + "'", dir).status, 0);
            const Finished imported = run(cli + " importar" + where, dir);
            const std::string output = dir.file("ResultadoQuorvelcentro.xml");
            if (encoding == "UTF-7") {
                EXPECT_EQ(imported.status, 2);
                EXPECT_NE(imported.err.find("no se podría volver a leer"), std::string::npos) << imported.err;
                EXPECT_FALSE(fs::exists(output));
                continue;
            }
            ASSERT_EQ(imported.status, 0) << imported.err;
            qv::xml::Document again;
            const qv::xml::LoadResult loaded = again.load(output);
            ASSERT_TRUE(loaded.ok) << loaded.message;
            const std::size_t placements = again.selectNodes(p.placements).size();
            EXPECT_GT(placements, 300u);
            if (expected == 0) expected = placements;
            EXPECT_EQ(placements, expected);
        }
    }
}

// With a limit on the size of the files a process may write, the first write past it fails:
// the run says so and stops, and what it had begun is gone.
TEST(Outputs, FileSizeLimitIsAMessage) {
    TempDir dir;
    const std::string ktemp = dir.file("KTEMP");
    fs::create_directory(ktemp);
    const std::string input = dir.file("centro.xml");
    fs::copy_file(kExamples + "instituto-gestion-aula.xml", input);
    const Finished limited =
        run("ulimit -f 4; exec '" + kBin + "/apps/ferrondo-cli' exportar '" + input + "' --ktemp '" + ktemp + "'", dir);
    EXPECT_EQ(limited.status, 2);
    EXPECT_NE(limited.err.find("Archivo demasiado grande"), std::string::npos) << limited.err;
    // Nothing but the lock file that one conversion at a time holds there.
    for (const auto& e : fs::directory_iterator(ktemp)) EXPECT_EQ(e.path().filename(), ".qv-lock");
}

}  // namespace
