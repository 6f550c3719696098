#include <gtest/gtest.h>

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
