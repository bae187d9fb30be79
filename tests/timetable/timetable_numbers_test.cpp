// The numbers the page reads from the school's files (hours asked for, periods): the same under
// the locale a window program runs with, whose decimal separator may be a comma.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shell/timetable_model.h"
#include "support/locales.h"

namespace {

std::optional<double> read(const std::string& text) {
    double value = -1;
    if (!qv::shell::timetable::parseNumber(text, value)) return std::nullopt;
    return value;
}

TEST(TimetableNumbers, ReadAlikeUnderEveryLocale) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"4", 4.0},      {"2.5", 2.5},   {"2,5", 2.5},         {" 3 ", 3.0},        {"+1.5", 1.5},
        {"-2", -2.0},    {"1e2", 100.0}, {"", std::nullopt},   {"+", std::nullopt}, {"+-1", std::nullopt},
        {"2.5x", std::nullopt},          {"dos", std::nullopt}, {"1.2.3", std::nullopt},
        {"inf", std::nullopt},           {"nan", std::nullopt}, {"1e999", std::nullopt},
    };
    for (const char* locale : {qv::test::kPointLocale, qv::test::kCommaLocale}) {
        const qv::test::ScopedNumericLocale scoped(locale);
        // The point locale is read first: a system without the comma one has checked that much.
        if (!scoped.active()) GTEST_SKIP() << locale << " is not installed";
        for (const auto& c : cases) EXPECT_EQ(read(c.text), c.value) << locale << ": \"" << c.text << "\"";
    }
}

}  // namespace
