/*
 * Holds QuickAmountDigits to the digits RealDigits makes for the same narrowed amount. A table
 * fixes which amounts it takes and which it declines, then a random run compares the two wherever
 * it accepts. A declined amount is no error there, so the run also counts the accepted ones.
 */
#include "pv120/cell_amount.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "codec/field_codec.h"
#include "codec/field_def.h"
#include "support/coding.h"
#include "support/number_text.h"

namespace pv {
namespace {

// The digits RealDigits gives: what the cell texts carry.
struct Digits {
  uint64_t hundredths, units;
};
// Rounds one RealDigits twice, and is false when either result is no plain number. The digits
// carry no sign: -1234.51 gives 123451 and 1235.
bool TextDigits(double x, Digits* d) {
  PlainNumber h, u;
  const RealDigits real(x);
  if (!real.ToPlainNumber(2, &h) || !real.ToPlainNumber(0, &u)) return false;
  *d = {h.digits, u.digits};
  return true;
}

TEST(QuickAmountDigits, TakesTheCommonAmountsAndLeavesTheRest) {
  struct Case {
    double x;
    bool quick;
    uint64_t hundredths, units;
  };
  const double kMax = 2147483648.0;  // 2^31
  for (const Case& c :
       std::initializer_list<Case>{{0.0, true, 0, 0},
                                   {-0.001, true, 0, 0},
                                   {1300.25, true, 130025, 1300},
                                   {-1234.51, true, 123451, 1235},
                                   {2.49, true, 249, 2},
                                   {0.1 + 0.2, true, 30, 0},
                                   {21474836.47, true, 2147483647, 21474836},
                                   {2147483647.99, true, 214748364799, 2147483648},
                                   // Half a unit: the 18 digits decide the side.
                                   {2.5, false, 0, 0},
                                   {-1300.5, false, 0, 0},
                                   // Between hundredths.
                                   {0.125, false, 0, 0},
                                   {1.0 / 3, false, 0, 0},
                                   {kMax, false, 0, 0},
                                   {1e20, false, 0, 0},
                                   {std::numeric_limits<double>::infinity(), false, 0, 0},
                                   {std::numeric_limits<double>::quiet_NaN(), false, 0, 0}}) {
    // QuickAmountDigits expects a narrowed amount. At 2147483647.99 the 40 bits leave steps of
    // 1/512, so the hundredths are slightly off 99 but well within the quarter allowed.
    const double x = NarrowTo40Bits(c.x);
    // No case expects 7, so a declined call that wrote its hundredths would show.
    uint64_t hundredths = 7, units = 7;
    ASSERT_EQ(QuickAmountDigits(x, &hundredths, &units), c.quick) << c.x;
    if (!c.quick) {
      EXPECT_EQ(hundredths, 7u) << c.x;
      continue;
    }
    EXPECT_EQ(hundredths, c.hundredths) << c.x;
    EXPECT_EQ(units, c.units) << c.x;
  }
}

TEST(QuickAmountDigits, GivesTheDigitsOfTheTexts) {
  // The fixed seed gives the same values on each run.
  std::mt19937_64 rng(21);
  int quick = 0;
  const int kValues = 300000;
  for (int i = 0; i < kValues; i++) {
    double a;
    // At most 2000000000.00 in magnitude, which stays below the 2^31 limit.
    const int64_t cents = static_cast<int64_t>(rng() % 400000000000ull) - 200000000000ll;
    switch (i % 5) {
      case 0:  // whole hundredths, as amounts read from a file
        a = static_cast<double>(cents) / 100.0;
        break;
      case 1:  // sums and differences of them
        a = static_cast<double>(cents % 100000000) / 100.0 -
            static_cast<double>(static_cast<int64_t>(rng() % 100000000)) / 100.0 +
            static_cast<double>(static_cast<int64_t>(rng() % 1000)) / 100.0;
        break;
      case 2:  // next to half a unit or half a hundredth
        // With cents 12345 this is the double next to 123.5, or next to 1.235 when divided by 100.
        a = std::nextafter((static_cast<double>(cents / 100) + 0.5) / (rng() % 2 ? 1 : 100),
                           rng() % 2 ? 1e300 : -1e300);
        break;
      case 3:  // a quarter of a hundredth off, give or take
        // A quarter is the furthest from a whole hundredth that is still taken, so these values
        // sit at that limit: cents 100 gives about 1.0025.
        a = (static_cast<double>(cents) + 0.25 +
             std::ldexp(static_cast<double>(rng() % 64) - 32, -40)) /
            100.0;
        break;
      default:  // any bits
        // These bits may also form a NaN, an infinity or an amount far out of range.
        const uint64_t bits = rng();
        std::memcpy(&a, &bits, sizeof a);
    }
    const double x = NarrowTo40Bits(a);
    uint64_t hundredths, units;
    if (!QuickAmountDigits(x, &hundredths, &units)) continue;
    // Without this count a function that declined everything would pass. Cases 0 and 1 supply
    // 120000 values, of which about one in a hundred ends in 50, so more than 100000 can be asked
    // for.
    quick++;
    Digits d;
    ASSERT_TRUE(TextDigits(x, &d)) << a;
    ASSERT_EQ(hundredths, d.hundredths) << a;
    ASSERT_EQ(units, d.units) << a;
  }
  // The common amounts do not all fall to the texts' way.
  EXPECT_GT(quick, kValues / 3);
}

}  // namespace
}  // namespace pv
