/*
 * Converts the header of a NEW file between its raw bytes and a NewHeader. Three tables, one per
 * value width, pair a byte offset with a struct member, and both DecodeFrom and EncodeTo loop over
 * them, so the two directions cannot disagree about a place. Bytes without a named value travel
 * through the spare array, which keeps them unchanged when a header is read, given new counters
 * and written back. Compile-time checks tie the tables to the layout constants.
 */
#include "recfile/new_header.h"

#include <cstring>

#include "recfile/layout.h"

namespace pv {

namespace {

// The runs of bytes that no value names, in offset order; together
// NewHeader::kSpareBytes bytes.
struct SpareRun {
  size_t offset, length;
};
constexpr SpareRun kSpareRuns[] = {{20, 4},  {28, 8},  {37, 1},  {44, 4}, {62, 10},
                                   {73, 31}, {108, 6}, {130, 4}, {136, 4}};

// Evaluated at compile time only, to hold the run table to the size of the spare array. The copy
// loops below advance through that array by these lengths, so a larger sum would carry them past
// its end.
constexpr size_t SpareTotal() {
  size_t n = 0;
  for (const SpareRun& r : kSpareRuns) n += r.length;
  return n;
}
static_assert(SpareTotal() == NewHeader::kSpareBytes);
static_assert(NewHeader::kSize == kHeaderSize);
static_assert(sizeof(NewHeader::name) == kHeaderNameWidth);

constexpr uint32_t kRewrittenInNewFile = 0xFFFFFFFFu;

// Every value with its offset, by width.
template <typename T>
struct Value {
  size_t offset;
  T NewHeader::*member;
};
// A new 32-bit value needs a row here and its bytes taken out of kSpareRuns, or the coverage check
// below stops the build.
constexpr Value<uint32_t> kLongs[] = {
    {kHeaderMark, &NewHeader::mark},
    {kHeaderDataStart, &NewHeader::data_start},
    {kHeaderFixed104, &NewHeader::fixed104},
    {kHeaderRecordCount, &NewHeader::record_count},
    {kHeaderDirectoryRoot, &NewHeader::directory_root},
    {kHeaderRewritten, &NewHeader::rewritten},
    {kHeaderCreated, &NewHeader::created},
    {kHeaderCreatedCopy, &NewHeader::created_copy},
};
constexpr Value<uint16_t> kWords[] = {
    {kHeaderRecordLength, &NewHeader::record_length},
    {kHeaderDefinitionBytes, &NewHeader::definition_bytes},
    {kHeaderLastWord, &NewHeader::last_word},
    {kHeaderCheckTotal, &NewHeader::check_total},
    {kHeaderZeroBlock, &NewHeader::zero_block},
    {kHeaderFixed22, &NewHeader::fixed22},
    {kHeaderFixed19, &NewHeader::fixed19},
    {kHeaderDescriptorWords, &NewHeader::descriptor_words},
    {kHeaderFieldCount, &NewHeader::field_count},
    {kHeaderRecordWords, &NewHeader::record_words},
    {kHeaderRecordLength2, &NewHeader::record_length2},
    {kHeaderDefinitionBytes2, &NewHeader::definition_bytes2},
    {kHeaderRecordLength3, &NewHeader::record_length3},
};
constexpr Value<uint8_t> kBytes[] = {
    {kHeaderDirValue1, &NewHeader::dir_value1},
    {kHeaderDirValue2, &NewHeader::dir_value2},
    {kHeaderDirectoryKind, &NewHeader::directory_kind},
    {kHeaderVersion, &NewHeader::version},
};

// Every byte of the header has exactly one place: a value, the name or a
// spare run.
constexpr bool CoversEveryByteOnce() {
  // Counts how many places claim each byte: 0 is a gap, 2 an overlap. An offset past the header
  // also fails to compile, since a constant expression may not index outside the array.
  int seen[kHeaderSize] = {};
  auto mark = [&seen](size_t at, size_t n) {
    for (size_t i = 0; i < n; i++) seen[at + i]++;
  };
  for (const Value<uint32_t>& v : kLongs) mark(v.offset, 4);
  for (const Value<uint16_t>& v : kWords) mark(v.offset, 2);
  for (const Value<uint8_t>& v : kBytes) mark(v.offset, 1);
  mark(kHeaderName, kHeaderNameWidth);
  for (const SpareRun& r : kSpareRuns) mark(r.offset, r.length);
  for (int n : seen) {
    if (n != 1) return false;
  }
  return true;
}
static_assert(CoversEveryByteOnce());

}  // namespace

bool NewHeader::HasNewMark(const uint8_t* p) { return DecodeLong(p + kHeaderMark) == kNewMark; }

void NewHeader::DecodeFrom(const uint8_t* p) {
  for (const Value<uint32_t>& v : kLongs) this->*v.member = DecodeLong(p + v.offset);
  for (const Value<uint16_t>& v : kWords) this->*v.member = DecodeWord(p + v.offset);
  for (const Value<uint8_t>& v : kBytes) this->*v.member = p[v.offset];
  std::memcpy(name.data(), p + kHeaderName, name.size());
  // The runs are packed end to end: offset 20 fills spare[0..3], offset 28 fills spare[4..11].
  // EncodeTo must walk them in the same order.
  uint8_t* s = spare.data();
  for (const SpareRun& r : kSpareRuns) {
    std::memcpy(s, p + r.offset, r.length);
    s += r.length;
  }
}

void NewHeader::EncodeTo(uint8_t* p) const {
  for (const Value<uint32_t>& v : kLongs) EncodeLong(p + v.offset, this->*v.member);
  for (const Value<uint16_t>& v : kWords) EncodeWord(p + v.offset, this->*v.member);
  for (const Value<uint8_t>& v : kBytes) p[v.offset] = this->*v.member;
  std::memcpy(p + kHeaderName, name.data(), name.size());
  const uint8_t* s = spare.data();
  for (const SpareRun& r : kSpareRuns) {
    std::memcpy(p + r.offset, s, r.length);
    s += r.length;
  }
}

int32_t NewHeader::AppendCount() const {
  // Without this case a new file with 5 records would give 5 - FFFFFFFF = 6 instead of 5.
  const uint32_t kept = rewritten == kRewrittenInNewFile ? 0 : rewritten;
  return static_cast<int32_t>(record_count - kept);
}

void NewHeader::SetCounters(int32_t records, int32_t appended, uint16_t total) {
  record_count = static_cast<uint32_t>(records);
  // The inverse of AppendCount: 10 records with 3 appended store 7, and 10 - 7 gives 3 again.
  // Unsigned arithmetic lets an append count above the record count wrap: 10 and 12 store
  // FFFFFFFE, which reads back as 12.
  rewritten = static_cast<uint32_t>(records) - static_cast<uint32_t>(appended);
  check_total = total;
}

}  // namespace pv
