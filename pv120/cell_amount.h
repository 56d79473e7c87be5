#ifndef PV_PV120_CELL_AMOUNT_H_
#define PV_PV120_CELL_AMOUNT_H_

// A cell record's amount straight from the double, for the common
// amounts. A cell carries the amount narrowed to 40 bits with two decimals
// ("KCS") and in whole units ("KCStis"), each its 18 significant digits
// rounded half away from zero (RealDigits), stored in decimal fields. For
// an amount of at most nine or so integer digits whose hundredths lie near
// a whole number, one multiplication gives the same digits, and the words
// of a decimal field follow from them (StoreDecimalDigits, codec/).

#include <cstdint>

namespace pv {

// The magnitudes of RealDigits(x).ToPlainNumber(2, ...) and (0, ...) of a
// narrowed amount x (NarrowTo40Bits): *hundredths = |x| * 100 and *units
// = |x| as the cell texts round them; the sign is x's sign bit. Made where
// x is below 2^31 in magnitude, 100 |x| lies within a quarter of a whole
// number, and that number does not end in 50 (an amount at half a unit,
// which the 18 digits may put on either side). False, leaving both alone,
// for every other x; the caller then takes RealDigits.
bool QuickAmountDigits(double x, uint64_t* hundredths, uint64_t* units);

}  // namespace pv

#endif  // PV_PV120_CELL_AMOUNT_H_
