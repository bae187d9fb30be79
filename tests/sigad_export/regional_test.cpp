#include "sigad/regional.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/error.h"

namespace qv::sigad {
namespace {

Regional withSeparator(char separator) {
    Regional r;
    r.decimalSeparator = separator;
    return r;
}

struct ParseCase {
    const char* text;
    char separator;
    std::optional<double> value;
};

TEST(RegionalParse, FollowsTheRegionalSeparator) {
    const ParseCase cases[] = {
        {"2", '.', 2.0},      {"2.5", '.', 2.5},   {"2,5", ',', 2.5},   {" 2,5 ", ',', 2.5},
        {"-0.5", '.', -0.5},  {"+3", '.', 3.0},    {".5", '.', 0.5},    {"2.", '.', 2.0},
        {"1e2", '.', 100.0},  {"1,5E-1", ',', 0.15}, {"113", ',', 113.0},
        // Not numbers under the settings in force.
        {"2.5", ',', std::nullopt}, {"2,5", '.', std::nullopt}, {"", '.', std::nullopt},
        {"   ", '.', std::nullopt}, {"abc", '.', std::nullopt}, {"2 h", '.', std::nullopt},
        {"1.000,5", ',', std::nullopt}, {"1e", '.', std::nullopt}, {".", '.', std::nullopt},
        {"inf", '.', std::nullopt}, {"nan", '.', std::nullopt}, {"0x10", '.', std::nullopt},
        {"1e999", '.', std::nullopt}, {"1e-999", '.', 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' with '" + c.separator + "'");
        auto got = parseNumber(c.text, withSeparator(c.separator));
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
}

TEST(RegionalFormat, GeneralFormatWithFifteenDigits) {
    const struct {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {0, "0", "0"},
        {3, "3", "3"},
        {2.5, "2.5", "2,5"},
        {-2.5, "-2.5", "-2,5"},
        {0.1, "0.1", "0,1"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {123456789012345.0, "123456789012345", "123456789012345"},
        {1e15, "1E15", "1E15"},
        {1e20, "1E20", "1E20"},
        {0.0001, "0.0001", "0,0001"},
        {0.00001, "1E-5", "1E-5"},
        {1.5e-7, "1.5E-7", "1,5E-7"},
        {100, "100", "100"},
        {static_cast<double>(2.3f), "2.29999995231628", "2,29999995231628"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatGeneral(c.value, withSeparator('.')), c.point);
        EXPECT_EQ(formatGeneral(c.value, withSeparator(',')), c.comma);
    }
}

TEST(RegionalFormat, RoundTripsThroughParse) {
    for (char sep : {'.', ','}) {
        for (double v : {0.5, 12.75, -7.125, 1e-5, 3e18}) {
            auto back = parseNumber(formatGeneral(v, withSeparator(sep)), withSeparator(sep));
            ASSERT_TRUE(back.has_value());
            EXPECT_DOUBLE_EQ(*back, v);
        }
    }
}

// Sets LC_ALL for one test and puts back what was there.
class EnvironmentLocale : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    }
    void TearDown() override {
        if (saved_) setenv("LC_ALL", saved_->c_str(), 1);
        else unsetenv("LC_ALL");
    }
    std::optional<std::string> saved_;
};

TEST_F(EnvironmentLocale, SpanishLocaleGivesCommaAndSpanishFormats) {
    if (!Regional::fromLocale("es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    const Regional r = Regional::fromEnvironment();
    EXPECT_EQ(r.decimalSeparator, ',');
    EXPECT_EQ(r.dateFormat, "%d/%m/%y");
    EXPECT_FALSE(r.timeFormat.empty());
}

TEST_F(EnvironmentLocale, CLocaleGivesFullStop) {
    setenv("LC_ALL", "C.UTF-8", 1);
    EXPECT_EQ(Regional::fromEnvironment().decimalSeparator, '.');
}

TEST_F(EnvironmentLocale, TheProcessLocaleDoesNotLeakIn) {
    if (!Regional::fromLocale("es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
    // A toolkit may have set the process locale; the environment still decides.
    setenv("LC_ALL", "C.UTF-8", 1);
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "es_ES.UTF-8");
    const Regional r = Regional::fromEnvironment();
    const std::string text = formatGeneral(2.5, withSeparator('.'));
    const auto parsed = parseNumber("2.5", withSeparator('.'));
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(r.decimalSeparator, '.');
    EXPECT_EQ(text, "2.5");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_DOUBLE_EQ(*parsed, 2.5);
}

TEST_F(EnvironmentLocale, UnknownLocaleFallsBackToC) {
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    EXPECT_EQ(Regional::fromEnvironment().decimalSeparator, '.');
}

TEST(RegionalTimestamp, DateBlankTimeInTheGivenFormats) {
    // Noon UTC keeps the day the same in every time zone but the farthest.
    const std::time_t when = 1700049600;  // 2023-11-15 12:00:00 UTC
    std::tm local{};
    localtime_r(&when, &local);
    char expected[64];
    std::strftime(expected, sizeof expected, "%d/%m/%Y %H.%M", &local);

    Regional r;
    r.dateFormat = "%d/%m/%Y";
    r.timeFormat = "%H.%M";
    EXPECT_EQ(timestamp(when, r), expected);
}

TEST(RegionalTimestamp, SpanishFormats) {
    auto es = Regional::fromLocale("es_ES.UTF-8");
    if (!es) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
    const std::time_t when = 1700049600;
    std::tm local{};
    localtime_r(&when, &local);
    char expected[64];
    std::strftime(expected, sizeof expected, "%d/%m/%y %H:%M:%S", &local);
    EXPECT_EQ(timestamp(when, *es), expected);
}

TEST(RegionalMessage, NamesTheTextInUtf8) {
    EXPECT_EQ(notAFloatMessage("dos y \xBD"), "'dos y \xC2\xBD' no es un valor punto flotante válido");
}

}  // namespace
}  // namespace qv::sigad
