// The browser build writes and reads doubles without std::to_chars and
// std::from_chars: its forms must give what the standard ones give here,
// character for character and bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "platform/NumberText.h"

namespace {

// Runs the plat::portable number functions beside their plat:: counterparts and demands the same
// answer, first for writing doubles as text, then for reading them back. Both tests begin with
// hand-picked hard cases and go on to many random ones from fixed seeds, so a failure can be
// repeated. No expected values are written down; agreement is the whole check. The two helpers
// here make doubles from raw bits and compare them more strictly than == does.
double fromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// With == a NaN would differ from itself and -0 would equal 0. Two NaNs match here if their signs
// agree, whatever their other bits, so nan and -nan still count as different.
bool sameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) && std::signbit(a) == std::signbit(b);
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);  // -0 is not 0
}

}  // namespace

TEST(NumberText, PortableFixedFormIsTheStandardOne) {
    // Where shortest forms are hard: ties, neighbours of powers of two and
    // ten, whole numbers past 2^53 (written out exactly), the extremes.
    const double edges[] = {0.1,
                            0.3,
                            1.0 / 3,
                            4.35,
                            2.5,
                            45.3,
                            83.4,
                            1e-7,
                            1e22,
                            1e23,
                            5e-324,
                            DBL_MIN,
                            DBL_MAX,
                            9007199254740993.0,
                            123456789012345678.0,
                            0x1p-1022 - 0x1p-1074,
                            0x1p60,
                            0x1p60 - 0x1p7,
                            -0.0,
                            NAN,
                            -NAN,
                            INFINITY,
                            -INFINITY};
    // What is compared is the text, so NaN and -0 need no special care here.
    for (double v : edges) EXPECT_EQ(plat::portable::shortestFixed(v), plat::shortestFixed(v)) << v;

    std::mt19937_64 rng(19);
    int mismatches = 0;
    auto check = [&](double v) {
        // The count goes up only when the texts differ, and just the first five are printed. One
        // mismatch is already enough to fail the test.
        if (plat::portable::shortestFixed(v) != plat::shortestFixed(v) && ++mismatches <= 5)
            ADD_FAILURE() << "value " << v << ": portable " << plat::portable::shortestFixed(v) << ", standard "
                          << plat::shortestFixed(v);
    };
    for (int i = 0; i < 60000; ++i) {
        // Raw bits spread evenly over the exponents, so this also yields huge, tiny and subnormal
        // values, and now and then a NaN.
        check(fromBits(rng()));  // any double
        // The remainder is 0 to 2000000, so the result runs from -1000000 to 1000000. The cast to
        // a signed type must come before the subtraction, which would otherwise wrap around below
        // zero. A value of 12345 becomes 1234.5 for odd i and 12.345 for even i.
        check(static_cast<double>(static_cast<std::int64_t>(rng() % 2000001) - 1000000) /
              (i % 2 ? 10 : 1000));                                     // times, coins
        // Exponents run from -1075 to 1024, one past the range at both ends: 2^-1075 rounds to 0
        // and 2^1024 becomes infinity.
        check(std::ldexp(1.0, static_cast<int>(rng() % 2100) - 1075));  // powers of two
    }
}

TEST(NumberText, PortableReadingIsTheStandardOne) {
    // Mixes whole numbers, cut-off ones ("1e+"), signs and spaces in odd places, values beyond the
    // range ("1e400", "1e-324"), names such as "nan(x_1)", and digits followed by other text. The
    // last entry is a full-width digit, which is several bytes long in UTF-8.
    const char* texts[] = {"12",   "-9",       "45.3",  "1.",      "-.5",      ".",       "",
                           "-",    "+1",       " 1",    "1 ",      "0x1p3",    "1e",      "1e+",
                           "1e+5", "1E-2",     "1e400", "1e-400",  "1e-310",   "1e-324",  "2.4703282292062328e-324",
                           "-0",   "0e9999",   "inf",   "-INF",    "Infinity", "infinit", "nan",
                           "-nan", "nan(x_1)", "nan(",  "nan(x-)", "00012",    "1.2.3",   "5000abc",
                           "１"};
    for (const char* t : texts) {
        // Both start from the same value, so what a failed read leaves in its output is compared
        // as well: if one version overwrites the 7 and the other does not, the test fails.
        double a = 7, b = 7;
        bool pa = plat::portable::parseDouble(t, a), pb = plat::parseDouble(t, b);
        EXPECT_EQ(pa, pb) << "'" << t << "'";
        EXPECT_TRUE(sameDouble(a, b)) << "'" << t << "': " << a << " vs " << b;
    }

    // Hexadecimal (the scripts' "0x1p4" once its "0x" is gone).
    const char* hexTexts[] = {"1p4",
                              "1P4",
                              "A.8p1",
                              "-1p-1",
                              "1p",
                              "1p+",
                              "0x1p4",
                              "1e4",
                              "1p-1074",
                              "1p-1075",
                              "1p-1080",
                              "1p1024",
                              "1.fffffffffffffp1023",
                              ".8",
                              "fp-2",
                              "inf",
                              "6p+-2",
                              "6p-+2"};
    // The third argument selects hexadecimal, where p starts a power-of-two exponent and e is a
    // digit: "1p4" is 16, "A.8p1" is 10.5 * 2 = 21, and "1e4" is 484.
    for (const char* t : hexTexts) {
        double a = 7, b = 7;
        bool pa = plat::portable::parseDouble(t, a, true), pb = plat::parseDouble(t, b, true);
        EXPECT_EQ(pa, pb) << "hex '" << t << "'";
        EXPECT_TRUE(sameDouble(a, b)) << "hex '" << t << "': " << a << " vs " << b;
    }

    // Short random texts of the characters that matter to a number.
    struct Random {
        bool hex;
        // Holds the letters of inf, infinity and nan in the decimal set, and signs, p and a space
        // in both, so that broken forms turn up as well as valid ones.
        std::string alphabet;
    } randoms[] = {{false, "0123456789.eE+-xinfaNIty()_ "}, {true, "0123456789abcdefABCDEF.pP+-xin "}};
    // One generator serves both alphabets in turn, so changing the decimal run's length or
    // alphabet also changes the hexadecimal texts that follow.
    std::mt19937_64 rng(20);
    for (const auto& r : randoms) {
        // Counted afresh for each alphabet, so many decimal failures do not hide the hexadecimal
        // ones.
        int mismatches = 0;
        for (int i = 0; i < 300000; ++i) {
            std::string t;
            // The length, 1 to 9, is drawn once in the loop's start; each pass then adds one
            // character.
            for (int n = 1 + static_cast<int>(rng() % 9); n > 0; --n) t += r.alphabet[rng() % r.alphabet.size()];
            double a = 7, b = 7;
            bool pa = plat::portable::parseDouble(t, a, r.hex), pb = plat::parseDouble(t, b, r.hex);
            if ((pa != pb || !sameDouble(a, b)) && ++mismatches <= 5)
                ADD_FAILURE() << (r.hex ? "hex '" : "'") << t << "': portable " << pa << " " << a << ", standard " << pb
                              << " " << b;
        }
    }
}
