/*
 * Runs parseCommandLine over a table of argument lists and compares the whole resulting
 * CommandLine with the expected one, then calls parseHexHandle directly to see what it does to its
 * output when it refuses a text. The table covers the two things that decide the outcome: how many
 * arguments there are, and whether the second reads as a hexadecimal handle of at most 64 bits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/command_line.h"

namespace qv::shell {
namespace {

struct CommandLineCase {
    std::vector<std::string> args;
    bool handleRead;
    Mode mode;
    std::uint64_t handle;
    std::string handleError;
};

TEST(CommandLine, ArgumentsGiveModeHandleOrError) {
    // Size is judged by value, not by length: the twenty digits of "00000000000000001F04" give
    // 0x1F04, while "10000000000000000", one more than sixteen F digits, is refused. A refused
    // handle still leaves the mode set, and the error quotes the text after a "$".
    const CommandLineCase cases[] = {
        {{}, false, Mode::None, 0, ""},
        {{"exportar"}, false, Mode::None, 0, ""},
        {{"exportar", "1F04", "extra"}, false, Mode::None, 0, ""},
        {{"importar", "zz", "x"}, false, Mode::None, 0, ""},  // a bad handle counts only with two
        {{"EXPORTAR", "1F04"}, true, Mode::Exportar, 0x1F04, ""},
        {{"Importar", "ff"}, true, Mode::Importar, 0xFF, ""},
        {{"abrir", "1F04"}, true, Mode::Other, 0x1F04, ""},
        {{"exportar", "FFFFFFFFFFFFFFFF"}, true, Mode::Exportar, 0xFFFFFFFFFFFFFFFFull, ""},
        {{"exportar", "00000000000000001F04"}, true, Mode::Exportar, 0x1F04, ""},
        {{"importar", "zz"}, false, Mode::Importar, 0, "'$zz' no es un valor entero válido"},
        {{"exportar", ""}, false, Mode::Exportar, 0, "'$' no es un valor entero válido"},
        {{"exportar", "0x1F04"}, false, Mode::Exportar, 0, "'$0x1F04' no es un valor entero válido"},
        {{"exportar", "-1"}, false, Mode::Exportar, 0, "'$-1' no es un valor entero válido"},
        {{"exportar", " 1F"}, false, Mode::Exportar, 0, "'$ 1F' no es un valor entero válido"},
        {{"exportar", "10000000000000000"}, false, Mode::Exportar, 0,
         "'$10000000000000000' no es un valor entero válido"},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Brackets keep an empty argument or a leading space visible in a failure message:
        // {"exportar", ""} shows as "[exportar][]".
        for (const auto& a : c.args) shown += "[" + a + "]";
        CommandLine line = parseCommandLine(c.args);
        EXPECT_EQ(line.argumentCount, static_cast<int>(c.args.size())) << shown;
        EXPECT_EQ(line.handleRead(), c.handleRead) << shown;
        // Depends on the count alone, so it holds for a refused handle too, where handleRead() is
        // false.
        EXPECT_EQ(line.fromTimetabler(), c.args.size() == 2) << shown;
        EXPECT_EQ(line.mode, c.mode) << shown;
        EXPECT_EQ(line.handle, c.handle) << shown;
        EXPECT_EQ(line.handleError, c.handleError) << shown;
    }
}

TEST(CommandLine, RefusedHandleLeavesValueUntouched) {
    // A non-zero start value tells "untouched" from "reset to 0"; "1G" begins with a valid digit,
    // so a partly stored result would show up as 1.
    std::uint64_t value = 42;
    EXPECT_FALSE(parseHexHandle("1G", value));
    EXPECT_EQ(value, 42u);
    EXPECT_TRUE(parseHexHandle("aBcD", value));
    EXPECT_EQ(value, 0xABCDu);
}

}  // namespace
}  // namespace qv::shell
