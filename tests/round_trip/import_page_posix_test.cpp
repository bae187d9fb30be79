// The timetable's page that an import writes beside its result is made from what the import
// has just read and written; it must be byte for byte the page that the two files give when
// read again afterwards: on the examples, on generated schools, and on inputs where the
// import's own reading gives way to the files (a timetable written back before, a document
// type).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "shell/timetable_view.h"
#include "support/html_page.h"
#include "support/run_quietly.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using qv::test::HtmlPage;
using qv::test::runQuietly;
using qv::test::readFile;
using qv::test::TempDir;

namespace {

const std::string kBin = QV_BINARY_DIR;
const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

// The school's file of a case, written as "centro.xml" in `dir`.
using Input = std::string (*)(const TempDir& dir);

std::string example(const TempDir& dir, const char* name) {
    fs::copy_file(kExamples + name, dir.file("centro.xml"));
    return dir.file("centro.xml");
}

std::string generated(const TempDir& dir, const char* format, int scale) {
    const std::string file = dir.file("centro.xml");
    EXPECT_EQ(runQuietly(kBin + "/tools/qv-school-gen --format " + format + " --scale " + std::to_string(scale) +
                  " --output '" + file + "'"),
              0);
    return file;
}

// Exports, places and imports `input`; the result's file, or empty when a step failed.
std::string importOnce(const TempDir& dir, const std::string& program, const std::string& input) {
    const std::string ktemp = dir.file("KTEMP");
    fs::remove_all(ktemp);
    fs::create_directory(ktemp);
    const std::string cli = kBin + "/apps/" + program + "-cli";
    const std::string where = " '" + input + "' --ktemp '" + ktemp + "'";
    if (runQuietly(cli + " exportar" + where) != 0 || runQuietly(kBin + "/tools/qv-placement '" + ktemp + "'") != 0 ||
        runQuietly(cli + " importar" + where) != 0)
        return {};
    return dir.file("ResultadoQuorvel" + fs::path(input).filename().string());
}

struct Case {
    const char* what;
    const char* program;
    Input input;
};

const Case kCases[] = {
    {"the Gestión Aula example", "ferrondo", [](const TempDir& d) { return example(d, "instituto-gestion-aula.xml"); }},
    {"the SIGAD example", "maltesor", [](const TempDir& d) { return example(d, "instituto-sigad.xml"); }},
    {"a generated Gestión Aula school", "ferrondo", [](const TempDir& d) { return generated(d, "gestion-aula", 3); }},
    {"a generated SIGAD school", "maltesor", [](const TempDir& d) { return generated(d, "sigad", 3); }},
    // A result imported into again: it holds the timetable written the first time, which the
    // new result keeps before its own.
    {"a Gestión Aula file holding a timetable", "ferrondo",
     [](const TempDir& d) {
         const std::string first = importOnce(d, "ferrondo", example(d, "instituto-gestion-aula.xml"));
         fs::rename(first, d.file("centro.xml"));
         return d.file("centro.xml");
     }},
    // The SIGAD result keeps only the input's header: a timetable in the input is not in it.
    {"a SIGAD file holding a timetable", "maltesor",
     [](const TempDir& d) {
         std::string text = readFile(kExamples + "instituto-sigad.xml");
         text.insert(text.rfind("</centro>"),
                     "<solucion_horario><dsolucion casig=\"100019\" cgrupo=\"400000\" cprofe=\"200024\" "
                     "caula=\"\" dia=\"1\" hora=\"1\"/></solucion_horario>\n");
         return d.write("centro.xml", text);
     }},
    {"a Gestión Aula file with a document type", "ferrondo",
     [](const TempDir& d) {
         std::string text = readFile(kExamples + "instituto-gestion-aula.xml");
         text.insert(text.find("<datosGHC"), "<!DOCTYPE datosGHC [<!ENTITY ies \"IES\">]>\n");
         return d.write("centro.xml", text);
     }},
};

}  // namespace

TEST(ImportPage, ThePageAnImportWritesIsThePageOfItsFiles) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string input = c.input(dir);
        const std::string result = importOnce(dir, c.program, input);
        ASSERT_FALSE(result.empty());
        const std::string written = readFile(qv::shell::timetableViewPath(result));
        const HtmlPage page(written);
        ASSERT_EQ(page.errors(), std::vector<std::string>{});
        ASSERT_GT(std::stoul(page.text("//*[@id='colocaciones']")), 0u);

        // The same page from the two files, given the placements the import's report left out
        // as the written page lists them.
        const std::string fromFiles = dir.file("desde-archivos.html");
        qv::shell::writeTimetableViewFiles(fromFiles, result, input, page.texts("//ul[@id='lista-omitidas']/li"),
                                           true);
        EXPECT_EQ(written, readFile(fromFiles));
    }
}
