#include "pv120/cell_amount.h"

#include <cmath>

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

}  // namespace pv
