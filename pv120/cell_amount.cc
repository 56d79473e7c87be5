#include "pv120/cell_amount.h"

#include <cmath>

#include "support/coding.h"
#include "support/number_text.h"

namespace pv {

bool QuickAmountDigits(double x, uint64_t* hundredths, uint64_t* units) {
  // 100 |x| rounded once is within 2^-15 of the exact value (below 2^38),
  // and the 18 significant digits of |x| (at most ten of them whole) lie
  // within 10^-8 of |x|. So when 100 |x| is within a quarter of the whole
  // number c, the digits lie less than half a hundredth from c / 100: c is
  // the hundredths rounded half away from zero. Unless c ends in 50 they
  // also lie at least 0.0075 from every half unit, where rounding to whole
  // units turns: the units are c / 100 rounded.
  const double ax = std::fabs(x);
  if (!(ax < 2147483648.0)) return false;  // also NaN
  const double scaled = ax * 100.0;
  const uint64_t c = static_cast<uint64_t>(scaled + 0.5);
  if (std::fabs(scaled - static_cast<double>(c)) > 0.25) return false;
  const uint64_t whole = c / 100;
  const uint64_t rest = c - 100 * whole;
  if (rest == 50) return false;
  *hundredths = c;
  *units = whole + (rest > 50 ? 1 : 0);
  return true;
}

uint16_t StoreDecimalDigits(uint8_t* at, int words, uint64_t digits, bool negative) {
  // The sequence as one number of 16 * `words` bits, the first word on
  // top: four base-10000 digits from two halves of eight decimal digits.
  uint64_t sequence;
  if (digits < 100000000) {  // the usual amounts: eight digits at most
    const uint32_t v = static_cast<uint32_t>(digits);
    sequence = uint64_t{v / 10000} << 16 | v % 10000;
  } else {
    const int places = 4 * words;
    const uint64_t v = digits < kPow10[places] ? digits : digits % kPow10[places];
    const uint32_t high = static_cast<uint32_t>(v / 100000000);
    const uint32_t low = static_cast<uint32_t>(v % 100000000);
    sequence = uint64_t{high / 10000} << 48 | uint64_t{high % 10000} << 32 |
               uint64_t{low / 10000} << 16 | low % 10000;
  }
  if (negative) sequence = 0 - sequence;
  // The words from the last one back.
  uint8_t* p = at + 2 * words;
  uint16_t sum = 0;
  switch (words) {
    case 4:
      p -= 2;
      EncodeWord(p, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
      sequence >>= 16;
      [[fallthrough]];
    case 3:
      p -= 2;
      EncodeWord(p, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
      sequence >>= 16;
      [[fallthrough]];
    case 2:
      p -= 2;
      EncodeWord(p, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
      sequence >>= 16;
      [[fallthrough]];
    default:
      EncodeWord(at, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
  }
  return sum;
}

}  // namespace pv
