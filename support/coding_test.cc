#include "support/coding.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace pv {
namespace {

TEST(Coding, NumbersAreStoredLeastSignificantByteFirst) {
  uint8_t b[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
  EncodeWord(b + 1, 0x1234);
  EXPECT_EQ(b[0], 0xAA);
  EXPECT_EQ(b[1], 0x34);
  EXPECT_EQ(b[2], 0x12);
  EXPECT_EQ(b[3], 0xAA);
  EXPECT_EQ(DecodeWord(b + 1), 0x1234);

  EncodeLong(b + 1, 0xFEDCBA98u);
  const uint8_t want[6] = {0xAA, 0x98, 0xBA, 0xDC, 0xFE, 0xAA};
  for (int i = 0; i < 6; i++) EXPECT_EQ(b[i], want[i]) << i;
  EXPECT_EQ(DecodeLong(b + 1), 0xFEDCBA98u);
  // The top bit of the last byte stays a plain bit, not a sign.
  EXPECT_EQ(DecodeWord(b + 3), 0xFEDC);
}

}  // namespace
}  // namespace pv
