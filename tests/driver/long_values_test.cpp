// A value of megabytes in the input makes a message of a line, not of megabytes: at most about
// 80 of its characters are quoted, then "…".
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "gestion_aula/ferrondo.h"
#include "shell/console.h"
#include "sigad/maltesor.h"
#include "support/cli_programs.h"
#include "support/temp_dir.h"

using qv::test::readFile;
using qv::test::TempDir;

namespace {

const std::string kData = QV_TEST_DATA_DIR;

const qv::shell::CliProgram& kFerrondo = qv::test::kFerrondoCli;
const qv::shell::CliProgram& kMaltesor = qv::test::kMaltesorCli;

// Replaces only the first occurrence of `from`. When `from` is absent the test fails, but the text
// still comes back unchanged, so the cases after it are built and run all the same.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(LongValues, MessagesQuoteTheirStartOnly) {
    const std::string huge(4'000'000, '7');
    struct Case {
        const char* what;
        const qv::shell::CliProgram* program;
        std::string content;
        std::string says;
    };
    // Each expected quotation holds 80 characters before the "…": an x and 79 sevens, or the 6
    // letters of "centro" and 74 times o. The leading x makes the value unreadable as a number
    // whatever its length.
    const Case cases[] = {
        {"a number of sessions", &kFerrondo,
         replaced(readFile(kData + "/ga_small_school.xml"), "<numSesiones>4<", "<numSesiones>x" + huge + "<"),
         "'x" + std::string(79, '7') + "…' no es un valor entero válido"},
        {"a number of hours", &kMaltesor,
         replaced(readFile(kData + "/sigad_small_school.xml"), "nhoras=\"4\"", "nhoras=\"x" + huge + "\""),
         "'x" + std::string(79, '7') + "…' no es un valor punto flotante válido"},
        {"a root element", &kFerrondo, "<centro" + std::string(40'000, 'o') + "/>",
         "«centro" + std::string(74, 'o') + "…»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir ktemp, folder;
        const std::string input = folder.write("centro.xml", c.content);
        std::ostringstream out, err;
        EXPECT_EQ(qv::shell::runCli(*c.program, {"exportar", input, "--ktemp", ktemp.str()}, out, err),
                  qv::shell::kExitFailed);
        // The output printed on failure is cut too, or a broken limit would fill the test log with
        // megabytes.
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str().substr(0, 2000);
        // Finding the short quotation does not rule out the whole value elsewhere in the output;
        // this bound on its bytes does.
        EXPECT_LT(err.str().size(), 500u);
    }
}

}  // namespace
