#include "pv120/cell_amount.h"

#include "support/number_text.h"

namespace pv {

bool QuickAmountDigits(double x, uint64_t* hundredths, uint64_t* units) {
  // The hundredths c lie less than half a hundredth from the 18 digits
  // (QuickHundredths). Unless c ends in 50 the digits also lie at least
  // 0.0075 from every half unit, where rounding to whole units turns: the
  // units are c / 100 rounded.
  uint64_t c;
  if (!QuickHundredths(x, &c)) return false;
  const uint64_t whole = c / 100;
  const uint64_t rest = c - 100 * whole;
  if (rest == 50) return false;
  *hundredths = c;
  *units = whole + (rest > 50 ? 1 : 0);
  return true;
}

}  // namespace pv
