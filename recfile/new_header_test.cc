/*
 * Checks the header of a NEW file, 142 bytes, by decoding it from literal offsets, comparing it
 * value by value and encoding it again. SampleHeader supplies the bytes for the decoding,
 * round-trip and counter tests, so the layout is stated here independently of the codec. The other
 * tests cover the 32-bit arithmetic behind the append count and the recognition of the mark in the
 * first four bytes.
 */
#include "recfile/new_header.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace pv {
namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low `width` bytes of v, lowest byte first: 874 (0x036A) in 4 bytes becomes 6A 03 00
// 00. at() throws when an offset lies past the buffer.
void Put(Bytes& b, size_t at, uint32_t v, int width) {
  for (int i = 0; i < width; i++) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// The header of a file with a directory, 6-word records and two fields,
// written byte by byte from the format table; every spare byte holds its
// own offset, as a header from elsewhere may hold anything there.
Bytes SampleHeader() {
  Bytes b(142, 0);
  for (size_t at : {20, 28, 37, 44, 62, 73, 103, 108, 130, 136, 139})
    b[at] = static_cast<uint8_t>(at);
  Put(b, 0, 0xFFFFFFFFu, 4);
  Put(b, 4, 874, 4);
  Put(b, 8, 12, 2);
  Put(b, 10, 104, 4);
  Put(b, 14, 82, 2);
  Put(b, 16, 33, 4);
  Put(b, 24, 226, 4);
  b[36] = 4;
  Put(b, 38, 5, 2);
  Put(b, 40, 0xBEEF, 2);
  Put(b, 42, 186, 2);
  Put(b, 48, 22, 2);
  Put(b, 50, 7, 4);
  Put(b, 54, 0x12345678, 4);
  // One more than the value at 54, so reading either field from the other's offset fails the test;
  // the byte counts at 14 and 120 differ to the same effect.
  Put(b, 58, 0x12345679, 4);
  b[72] = 3;
  Put(b, 104, 19, 2);
  Put(b, 106, 11, 2);
  Put(b, 114, 2, 2);
  Put(b, 116, 6, 2);
  Put(b, 118, 12, 2);
  Put(b, 120, 83, 2);
  for (int i = 0; i < 8; i++) b[122 + i] = static_cast<uint8_t>("obraty  "[i]);
  Put(b, 134, 14, 2);
  b[140] = 100;
  b[141] = 2;
  return b;
}

TEST(NewHeader, DecodesEveryValueFromItsOffset) {
  const Bytes b = SampleHeader();
  ASSERT_TRUE(NewHeader::HasNewMark(b.data()));
  NewHeader h;
  h.DecodeFrom(b.data());
  EXPECT_EQ(h.mark, 0xFFFFFFFFu);
  EXPECT_EQ(h.data_start, 874u);
  EXPECT_EQ(h.record_length, 12);
  EXPECT_EQ(h.fixed104, 104u);
  EXPECT_EQ(h.definition_bytes, 82);
  EXPECT_EQ(h.record_count, 33u);
  EXPECT_EQ(h.directory_root, 226u);
  EXPECT_EQ(h.dir_value1, 4);
  EXPECT_EQ(h.last_word, 5);
  EXPECT_EQ(h.check_total, 0xBEEF);
  EXPECT_EQ(h.zero_block, 186);
  EXPECT_EQ(h.fixed22, 22);
  EXPECT_EQ(h.rewritten, 7u);
  EXPECT_EQ(h.created, 0x12345678u);
  EXPECT_EQ(h.created_copy, 0x12345679u);
  EXPECT_EQ(h.dir_value2, 3);
  EXPECT_EQ(h.fixed19, 19);
  EXPECT_EQ(h.descriptor_words, 11);
  EXPECT_EQ(h.field_count, 2);
  EXPECT_EQ(h.record_words, 6);
  EXPECT_EQ(h.record_length2, 12);
  EXPECT_EQ(h.definition_bytes2, 83);
  EXPECT_EQ(std::string(h.name.begin(), h.name.end()), "obraty  ");
  EXPECT_EQ(h.record_length3, 14);
  EXPECT_EQ(h.directory_kind, 100);
  EXPECT_EQ(h.version, 2);
  EXPECT_EQ(h.AppendCount(), 33 - 7);
}

TEST(NewHeader, EncodesTheBytesItWasDecodedFrom) {
  // The sample, and headers of random bytes: nothing is lost or moved.
  std::vector<Bytes> headers = {SampleHeader()};
  // The fixed seed gives the same 50 headers on every run.
  std::mt19937 rng(142);
  for (int i = 0; i < 50; i++) {
    Bytes b(142);
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    headers.push_back(b);
  }
  for (const Bytes& b : headers) {
    NewHeader h;
    h.DecodeFrom(b.data());
    // The 0xAA filling exposes a byte that EncodeTo leaves unwritten, which a zeroed buffer would
    // hide wherever the header holds zero.
    Bytes out(142, 0xAA);
    h.EncodeTo(out.data());
    EXPECT_EQ(out, b);
  }
}

TEST(NewHeader, ChangedCountersChangeOnlyTheirBytes) {
  Bytes b = SampleHeader();
  NewHeader h;
  h.DecodeFrom(b.data());
  // The second argument is the append count, stored as the record count less the rewritten count:
  // 40 - 38 puts 2 at offset 50.
  h.SetCounters(40, 38, 0x1234);
  h.EncodeTo(b.data());
  Bytes expected = SampleHeader();
  Put(expected, 16, 40, 4);
  Put(expected, 50, 2, 4);
  Put(expected, 40, 0x1234, 2);
  EXPECT_EQ(b, expected);
  EXPECT_EQ(h.AppendCount(), 38);
}

TEST(NewHeader, AppendCountOfANewFileAndBeyondThirtyTwoBits) {
  struct Case {
    uint32_t records, rewritten;
    int32_t appended;
  };
  // All ones in `rewritten` counts as zero: plain 32-bit subtraction would give 5 - 0xFFFFFFFF =
  // 6, not 5. In the last case 0x7FFFFFFF - 0x80000000 wraps to 0xFFFFFFFF, which is -1.
  for (const Case& c : std::initializer_list<Case>{
           {5, 0xFFFFFFFFu, 5}, {5, 0, 5}, {5, 2, 3}, {0, 1, -1}, {0x7FFFFFFFu, 0x80000000u, -1}}) {
    NewHeader h;
    h.record_count = c.records;
    h.rewritten = c.rewritten;
    EXPECT_EQ(h.AppendCount(), c.appended) << c.records << " " << c.rewritten;
  }
  // Counters that went round are stored as they went round.
  NewHeader h;
  // 1 - 0x80000000 wraps to 0x80000001, and 1 less that value wraps back to 0x80000000, the
  // INT32_MIN passed in.
  h.SetCounters(1, INT32_MIN, 0);
  EXPECT_EQ(h.rewritten, 0x80000001u);
  EXPECT_EQ(h.AppendCount(), INT32_MIN);
}

TEST(NewHeader, OnlyFourBytesOfOnesAreTheMark) {
  Bytes b(142, 0);
  EXPECT_FALSE(NewHeader::HasNewMark(b.data()));
  Put(b, 0, 0xFFFFFFFEu, 4);
  EXPECT_FALSE(NewHeader::HasNewMark(b.data()));
  Put(b, 0, 0xFFFFFFFFu, 4);
  EXPECT_TRUE(NewHeader::HasNewMark(b.data()));
}

}  // namespace
}  // namespace pv
