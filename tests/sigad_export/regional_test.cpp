/*
 * Checks how numbers are read and written with a point or a comma as the decimal separator. The
 * separator travels in a Regional value handed to each call, so both can be tried side by side.
 * Reading answers with an empty optional when the text is no number; writing keeps at most fifteen
 * significant digits, and the round trip ties the two together.
 */
#include "sigad/regional.h"

#include <gtest/gtest.h>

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

// The other separator is refused, not skipped, and so are thousands marks: 1.000,5 is no number
// even with a comma. A value too large for a double, 1e999, is refused as well, but one too small,
// 1e-999, reads as zero.
TEST(RegionalParse, FollowsTheRegionalSeparator) {
    const ParseCase cases[] = {
        {"2", '.', 2.0},      {"2.5", '.', 2.5},   {"2,5", ',', 2.5},   {" 2,5 ", ',', 2.5},
        {"-0.5", '.', -0.5},  {"+3", '.', 3.0},    {".5", '.', 0.5},    {"2.", '.', 2.0},
        {"1e2", '.', 100.0},  {"1,5E-1", ',', 0.15}, {"113", ',', 113.0},
        // Whole numbers on both sides of 15 digits, and with leading zeros.
        {"007", '.', 7.0},    {" 0 ", ',', 0.0},   {"999999999999999", '.', 999999999999999.0},
        {"1234567890123456", '.', 1234567890123456.0}, {"12345678901234567890", ',', 12345678901234567890.0},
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
        // This has to stop the test on a mismatch, since the value is dereferenced below.
        ASSERT_EQ(got.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_DOUBLE_EQ(*got, *c.value);
        }
    }
}

// Exponents start where fifteen digits no longer suffice, at 1E15, and below 0.0001, so 0.00001 is
// 1E-5. The float 2.3f, widened to double, shows its rounding error as 2.29999995231628.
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

// The values have few digits, so nothing is lost to the fifteen-digit limit.
TEST(RegionalFormat, RoundTripsThroughParse) {
    for (char sep : {'.', ','}) {
        for (double v : {0.5, 12.75, -7.125, 1e-5, 3e18}) {
            auto back = parseNumber(formatGeneral(v, withSeparator(sep)), withSeparator(sep));
            ASSERT_TRUE(back.has_value());
            EXPECT_DOUBLE_EQ(*back, v);
        }
    }
}

// The input byte 0xBD is ½ in Windows-1252; the message carries it as the two UTF-8 bytes C2 BD.
TEST(RegionalMessage, NamesTheTextInUtf8) {
    EXPECT_EQ(notAFloatMessage("dos y \xBD"), "'dos y \xC2\xBD' no es un valor punto flotante válido");
}

}  // namespace
}  // namespace qv::sigad
