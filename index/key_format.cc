/*
 * Converts a field locator between its packed file bytes and the in-memory form, where the word
 * index counts from 1.
 */
#include "index/key_format.h"

namespace pv {

FieldLocator DecodeLocator(const uint8_t* p) {
  FieldLocator loc;
  loc.type = p[kLocType];
  loc.word_index = DecodeI16(p + kLocWordIndex) + 1;
  loc.length = p[kLocLength];
  // A decimals byte of 16 and a place byte of 24 give 100 * 2 + 3 = 203.
  loc.position = static_cast<int16_t>(100 * (p[kLocDecimals] / 8) + p[kLocPlace] / 8);
  return loc;
}

void EncodeLocator(const FieldLocator& loc, uint8_t* p) {
  p[kLocType] = loc.type;
  p[kLocPlace] = static_cast<uint8_t>((loc.position % 100) * 8);
  EncodeWord(p + kLocWordIndex, static_cast<uint16_t>(loc.word_index - 1));
  p[kLocLength] = static_cast<uint8_t>(loc.length);
  p[kLocDecimals] = static_cast<uint8_t>((loc.position / 100) * 8);
}

}  // namespace pv
