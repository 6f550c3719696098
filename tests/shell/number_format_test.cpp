#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/NumberText.h"
#include "shell/NumberFormat.h"

TEST(NumberFormat, ShortestDecimalFormNeverExponent) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {5000, "5000"},     {45.3, "45.3"},       {12, "12"},          {0, "0"},
        {-0.0, "0"},        {-9, "-9"},           {83.4, "83.4"},      {0.1, "0.1"},
        {250000, "250000"}, {1000000, "1000000"}, {12500, "12500"},    {-6000000000, "-6000000000"},
        {0.5, "0.5"},       {99999, "99999"},     {1e-7, "0.0000001"},
    };
    for (auto c : cases) EXPECT_EQ(apex::formatNumber(c.value), c.text) << c.value;
}

// Whole numbers take their own digits, without the general conversion: they
// must come out as it gives them, up to and past the largest so written.
TEST(NumberFormat, WholeNumbersAsTheGeneralFormGivesThem) {
    const double values[] = {1,
                             -1,
                             7,
                             10,
                             99,
                             123456789,
                             4503599627370495,
                             1e14,
                             -1e14,
                             999999999999999,
                             1e15,
                             -1e15,
                             9007199254740993.0,
                             1e300,
                             1e15 - 1,
                             2.5e15,
                             -0.0,
                             0};
    for (double v : values) {
        std::string appended = "v: ";
        apex::appendNumber(appended, v);
        const std::string general = v == 0 ? "0" : plat::shortestFixed(v);
        EXPECT_EQ(appended, "v: " + general) << v;
        EXPECT_EQ(apex::formatNumber(v), general) << v;
    }
}

// A race clock shows its whole tenths: every count of tenths of the first
// hours, the large ones and the odd ones must read as formatNumber(n / 10).
TEST(NumberFormat, TenthsReadAsTheirTenthPart) {
    auto check = [](double n) {
        std::string appended = "time: ";
        apex::appendTenths(appended, n);
        EXPECT_EQ(appended, "time: " + apex::formatNumber(n / 10)) << n;
    };
    for (int n = 0; n < 200000; ++n) check(n);
    for (double n : {1e13 + 7, 1e15 - 3, 1e15, 1e15 + 2, 1e300, -1.0, -15.0, -0.0, 0.5, 12.25}) check(n);
    for (double n : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                     std::numeric_limits<double>::quiet_NaN()})
        check(n);
}
