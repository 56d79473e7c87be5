#ifndef PV_TOOLS_COMMON_MIX_BITS_H_
#define PV_TOOLS_COMMON_MIX_BITS_H_

// The one hash step of the tool's tables and sorts (keyed diff, cell
// sums, cells found by their bytes).

#include <cstdint>

namespace pv {

// A 64-bit value with every bit mixed into every other (the finaliser of
// MurmurHash3), so that the low bits of a hash depend on all of a key.
inline uint64_t MixBits(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

}  // namespace pv

#endif  // PV_TOOLS_COMMON_MIX_BITS_H_
