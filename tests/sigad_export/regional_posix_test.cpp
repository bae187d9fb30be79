// The regional settings from POSIX locales: the environment's, named ones, strftime formats.
#include "sigad/regional.h"

#include <gtest/gtest.h>

#include <clocale>
#include <ctime>
#include <optional>
#include <string>

#include "support/environment.h"

namespace qv::sigad {
namespace {

Regional withSeparator(char separator) {
    Regional r;
    r.decimalSeparator = separator;
    return r;
}

// Noon UTC keeps the day the same in every time zone but the farthest.
constexpr std::time_t kNoon = 1700049600;  // 2023-11-15 12:00:00 UTC

// kNoon as the system's strftime prints it in `format`, local time.
std::string noonIn(const char* format) {
    std::tm local{};
    localtime_r(&kNoon, &local);
    char text[64];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Sets LC_ALL for one test and puts back what was there.
class EnvironmentLocale : public ::testing::Test {
protected:
    void setLocale(const char* name) { lcAll_.emplace("LC_ALL", name); }

private:
    std::optional<test::ScopedEnv> lcAll_;
};

TEST_F(EnvironmentLocale, SpanishLocaleGivesCommaAndSpanishFormats) {
    if (!Regional::fromLocale("es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
    setLocale("es_ES.UTF-8");
    const Regional r = Regional::fromEnvironment();
    EXPECT_EQ(r.decimalSeparator, ',');
    EXPECT_EQ(r.dateFormat, "%d/%m/%y");
    EXPECT_FALSE(r.timeFormat.empty());
}

// The C locale (no language set: a server, a container) is no region's: its American dates
// (12/15/26) would be read day for month in Spain. It gives the neutral settings, day first and
// the year whole.
TEST_F(EnvironmentLocale, CLocaleGivesTheNeutralSettings) {
    for (const char* name : {"C.UTF-8", "C", "POSIX"}) {
        SCOPED_TRACE(name);
        setLocale(name);
        const Regional r = Regional::fromEnvironment();
        EXPECT_EQ(r.decimalSeparator, '.');
        EXPECT_EQ(timestamp(kNoon, r), noonIn("%d/%m/%Y %H:%M:%S"));
    }
}

TEST_F(EnvironmentLocale, TheProcessLocaleDoesNotLeakIn) {
    if (!Regional::fromLocale("es_ES.UTF-8")) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
    // A toolkit may have set the process locale; the environment still decides.
    setLocale("C.UTF-8");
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
    setLocale("xx_NOWHERE.UTF-8");
    EXPECT_EQ(Regional::fromEnvironment().decimalSeparator, '.');
}

TEST(RegionalTimestamp, DateBlankTimeInTheGivenFormats) {
    Regional r;
    r.dateFormat = "%d/%m/%Y";
    r.timeFormat = "%H.%M";
    EXPECT_EQ(timestamp(kNoon, r), noonIn("%d/%m/%Y %H.%M"));
}

TEST(RegionalTimestamp, SpanishFormats) {
    auto es = Regional::fromLocale("es_ES.UTF-8");
    if (!es) GTEST_SKIP() << "es_ES.UTF-8 is not installed";
    EXPECT_EQ(timestamp(kNoon, *es), noonIn("%d/%m/%y %H:%M:%S"));
}

}  // namespace
}  // namespace qv::sigad
