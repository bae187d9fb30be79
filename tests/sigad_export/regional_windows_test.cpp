// The regional settings from Windows: named locales, the user's, and the time stamp printed
// with Windows' date and time pictures.
#include "sigad/regional.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "base/platform.h"

namespace qv::sigad {
namespace {

constexpr std::time_t kWhen = 1700049600;  // 2023-11-15 12:00:00 UTC, a Wednesday

// An unknown name gives an empty optional, not some default locale.
TEST(WindowsRegional, NamedLocales) {
    const struct {
        const char* name;
        char separator;
        const char* dateSeparator;
    } cases[] = {
        {"es-ES", ',', "/"},
        {"en-US", '.', "/"},
        {"de-DE", ',', "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Regional::fromLocale(c.name);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->decimalSeparator, c.separator);
        // Day, month and year by the locale's pictures (which differ between Windows versions).
        EXPECT_NE(r->dateFormat.find(c.dateSeparator), std::string::npos) << r->dateFormat;
        // Searching for yy accepts years of two and of four digits. In these pictures capital M is
        // the month and small mm the minutes, so letter case matters.
        EXPECT_NE(r->dateFormat.find("yy"), std::string::npos) << r->dateFormat;
        EXPECT_NE(r->dateFormat.find('M'), std::string::npos) << r->dateFormat;
        EXPECT_NE(r->timeFormat.find("mm"), std::string::npos) << r->timeFormat;
    }
    EXPECT_FALSE(Regional::fromLocale("xx-NOWHERE").has_value());
}

// The user's separator, as Windows itself writes a number with it.
TEST(WindowsRegional, TheUsersSeparator) {
    // Windows formats 2.5 for the current user, and the first character that is not a digit is
    // taken as the separator. The expected value thus follows the machine's settings and is not
    // fixed in the test.
    wchar_t formatted[64];
    ASSERT_GT(GetNumberFormatEx(LOCALE_NAME_USER_DEFAULT, 0, L"2.5", nullptr, formatted, 64), 0);
    const std::wstring text = formatted;
    const std::size_t mark = text.find_first_not_of(L"0123456789");
    ASSERT_NE(mark, std::wstring::npos);
    EXPECT_EQ(static_cast<wchar_t>(Regional::fromEnvironment().decimalSeparator), text[mark]);
}

TEST(WindowsRegional, TimestampInTheGivenPictures) {
    // The expected text is built from the local time, because the time stamp is local too and the
    // hour depends on the machine's zone.
    const std::tm local = base::platform().localTime(kWhen);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%02d/%02d/%04d %02d.%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min);
    Regional r;
    r.dateFormat = "dd/MM/yyyy";
    r.timeFormat = "HH.mm";
    EXPECT_EQ(timestamp(kWhen, r), expected);

    std::snprintf(expected, sizeof expected, "%02d/%02d/%04d %02d:%02d:%02d", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    // A default Regional prints the day first, a four-digit year and the seconds.
    EXPECT_EQ(timestamp(kWhen, Regional{}), expected) << "neutral formats";
}

TEST(WindowsRegional, NamesOfTheLocaleInWindows1252) {
    auto es = Regional::fromLocale("es-ES");
    ASSERT_TRUE(es.has_value());
    // The expected name holds only where the moment falls on a Wednesday, day 3 counting from
    // Sunday as 0.
    if (base::platform().localTime(kWhen).tm_wday != 3) GTEST_SKIP() << "another day in this time zone";
    // The picture dddd prints the full name of the day, so the date part is that one word. The
    // text is cut at the first blank, which separates date and time, and é must be the single byte
    // E9.
    es->dateFormat = "dddd";
    es->timeFormat = "HH";
    const std::string text = timestamp(kWhen, *es);
    EXPECT_EQ(text.substr(0, text.find(' ')), "mi\xE9rcoles");
}

}  // namespace
}  // namespace qv::sigad
