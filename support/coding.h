#ifndef PV_SUPPORT_CODING_H_
#define PV_SUPPORT_CODING_H_

// Numbers in the suite's files: every 16-bit word and every 32-bit number
// of a data file, a NEW header, a directory block or an index file is
// stored least significant byte first. All byte access to them goes
// through these helpers.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace pv {

// Reads a 16-bit word stored least significant byte first.
inline uint16_t DecodeWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline void EncodeWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Reads a 32-bit number stored least significant byte first.
inline uint32_t DecodeLong(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void EncodeLong(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// Copies a record of `n` bytes; one of 16 to 64 bytes in two overlapping
// moves, without the call a copy of a length unknown when compiling costs.
inline void CopyRecordBytes(uint8_t* to, const uint8_t* from, size_t n) {
  if (n >= 32 && n <= 64) {
    std::memcpy(to, from, 32);
    std::memcpy(to + n - 32, from + n - 32, 32);
  } else if (n >= 16 && n < 32) {
    std::memcpy(to, from, 16);
    std::memcpy(to + n - 16, from + n - 16, 16);
  } else {
    std::memcpy(to, from, n);
  }
}

}  // namespace pv

#endif  // PV_SUPPORT_CODING_H_
