/*
 * Compares Build with a file written out by hand, then checks the link fields of a linked run and
 * of a key without records. The expected offsets are literal numbers, so a layout change has to
 * reach the builder, the fixture and these tests together.
 */
#include "testing/index_builder.h"

#include <gtest/gtest.h>

#include "testing/index_fixture.h"

namespace pv {
namespace {

using namespace index_fixture;

TEST(IndexBuilder, LaysOutTheFileAsTheLayoutTablesSay) {
  BuiltIndex built = TwoKeyBuilder().Build();
  Bytes expected = HandBuiltTwoKeyIndex();
  // The loop indexes both vectors up to the expected size, so a mismatch has to stop the test
  // here.
  ASSERT_EQ(built.bytes.size(), expected.size());
  for (size_t i = 0; i < expected.size(); i++) {
    EXPECT_EQ(built.bytes[i], expected[i]) << "offset " << i;
  }
  ASSERT_EQ(built.keys.size(), 2u);
  EXPECT_EQ(built.keys[0].area_pos, 76);
  EXPECT_EQ(built.keys[0].first_pos, 436);
  EXPECT_EQ(built.keys[1].area_pos, 472);
  // Entry 2 lies one entry of 16 bytes past 704.
  EXPECT_EQ(built.keys[1].EntryPos(2), 720);
  EXPECT_EQ(built.keys[1].primary_run, (std::vector<int32_t>{2, 1}));
}

TEST(IndexBuilder, ExplicitLinksNameTheNeighboursAndAnEmptyKeyHasOneFreeEntry) {
  IndexBuilder b;
  for (uint16_t v : {30, 10, 20}) b.AddRecord(Rec(v, "X"));
  BuilderKey k = NumberKey(1);
  k.explicit_links = true;
  b.AddKey(k);
  Bytes f = b.Build().bytes;
  // A 20-byte header (key table slots 0 and 1) and one key record of 16
  // bytes: area at 36, first entry at 36 + 146 + 2 * 22 + 8 + 34 = 268,
  // entries of 14 bytes.
  EXPECT_EQ(Get32(f, 12), 0);
  EXPECT_EQ(Get32(f, 16), 36);
  struct Case {
    int32_t pos, prev, next, record;
    int key;
  };
  // Keys 10, 20 and 30 come from records 2, 3 and 1.
  for (const Case& c : std::initializer_list<Case>{
           {268, -1, 282, 2, 10}, {282, 268, 296, 3, 20}, {296, 282, -2, 1, 30}}) {
    EXPECT_EQ(f.at(c.pos), c.key) << c.pos;
    EXPECT_EQ(Get32(f, c.pos + 2), c.prev) << c.pos;
    EXPECT_EQ(Get32(f, c.pos + 6), c.next) << c.pos;
    EXPECT_EQ(Get32(f, c.pos + 10), c.record) << c.pos;
  }
  EXPECT_EQ(f.size(), 310u);

  IndexBuilder empty;
  empty.AddKey(NumberKey(0));
  Bytes e = empty.Build().bytes;
  // 232 = 146 + 2 * 22 + 8 + 34, the same distance as in the one-part key above.
  const size_t area = Get32(e, 12), first = area + 232;
  EXPECT_EQ(Get32(e, area + 16), 0);  // PrimaryCount
  ASSERT_EQ(e.size(), first + 14);
  EXPECT_EQ(Get32(e, first + 2), -1);
  EXPECT_EQ(Get32(e, first + 6), -2);
  EXPECT_EQ(Get32(e, first + 10), 0);
}

}  // namespace
}  // namespace pv
