// The floor under PV150 on a bench month: PV150's work done by a loop
// written by hand for the bench's one layout, with nothing of the
// engine's generality around it:
//
//   cd DIR/work && pv_bench_limit
//
// It loads the month's structure (../STRUK08.RDA) with PV150's own
// loader, then reads P150.RDA in blocks of 64 KiB; takes each record's
// key bytes (ZV, HS, VY) and compares them with the record before; finds
// the postings of its account in a table indexed by the six digits
// (filled from PV150's range lookup the first time an account comes);
// adds KM and KD, read from their base-10000 words as whole hundredths,
// to the group's 91 line totals; and writes, as PV150 does, a record per
// non-zero line at the end of each group and a copy of every record whose
// account lies in no range, each with its check word, into two files
// written in blocks of 64 KiB (LIMIT07.RDA and LIMITMD.RDA: the same
// records and bytes as PV150's outputs, less the header). Built with the
// flags of the programs, its time is the least that this job costs on the
// machine.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "codec/field_codec.h"
#include "codec/field_def.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "recfile/layout.h"
#include "support/coding.h"
#include "support/errors.h"
#include "support/number_text.h"
#include "support/options.h"

namespace pv {
namespace {

// The bench's definition PV150 (bench/gen_month.cc): ZV, HS, VY in words
// 1 to 6, MD in words 7 to 9, KM and KD decimals of four words with two
// decimals at words 10 and 14, 19 words with the check word.
constexpr size_t kLength = 38;
constexpr size_t kKeyBytes = 12;
constexpr size_t kAccountAt = 12;

FieldDef Decimal(int word) {
  FieldDef d;
  d.type = 4;
  d.word_index = static_cast<int16_t>(word);
  d.length = 4;
  d.width = 17;
  d.position = 200;
  return d;
}

// Buffered output: records are copied into a block of 64 KiB, written
// whole.
class Out {
 public:
  explicit Out(const char* path) : f_(std::fopen(path, "wb")), block_(65536 / kLength * kLength) {}
  ~Out() {
    if (f_ != nullptr) {
      std::fwrite(block_.data(), 1, used_, f_);
      std::fclose(f_);
    }
  }
  bool ok() const { return f_ != nullptr; }
  // Sets the check word of `rec` and appends it.
  void Append(uint8_t* rec) {
    uint16_t check = kCheckWordBase;
    for (size_t i = 0; i + 2 < kLength; i += 2) {
      check = static_cast<uint16_t>(check + DecodeWord(rec + i));
    }
    EncodeWord(rec + kLength - 2, check);
    if (used_ == block_.size()) {
      std::fwrite(block_.data(), 1, used_, f_);
      used_ = 0;
    }
    std::memcpy(block_.data() + used_, rec, kLength);
    used_ += kLength;
    records_++;
  }
  int64_t records() const { return records_; }

 private:
  std::FILE* f_;
  std::vector<uint8_t> block_;
  size_t used_ = 0;
  int64_t records_ = 0;
};

int Run() {
  RangeList ranges;
  if (!LoadStructure("../DEF/STRUK08", "../STRUK08.RDA", &ranges, Options())) return 1;
  const RangeIndex index(ranges);
  // Postings of the accounts 000000 to 999999: -2 not looked up yet, -1
  // in no range, else a place in `postings`.
  std::vector<int32_t> by_account(1000000, -2);
  std::vector<const Posting*> postings;

  std::FILE* f = std::fopen("P150.RDA", "rb");
  uint8_t header[kHeaderSize];
  if (f == nullptr || std::fread(header, 1, sizeof header, f) != sizeof header ||
      DecodeLong(header + kHeaderMark) != kNewMark ||
      DecodeWord(header + kHeaderRecordLength) != kLength ||
      std::fseek(f, DecodeLong(header + kHeaderDataStart), SEEK_SET) != 0) {
    std::fprintf(stderr, "pv_bench_limit: P150.RDA is no bench input\n");
    return 1;
  }
  const int64_t count = DecodeLong(header + kHeaderRecordCount);
  Out lines("LIMIT07.RDA"), unmatched("LIMITMD.RDA");
  if (!lines.ok() || !unmatched.ok()) return 1;
  const FieldDef km_def = Decimal(10), kd_def = Decimal(14);

  std::vector<uint8_t> block(65536 / kLength * kLength);
  uint8_t keys[kKeyBytes] = {};
  int64_t total[92] = {};
  uint8_t out[kLength] = {};
  // Writes the group's non-zero lines under `keys` and clears them.
  auto flush = [&] {
    for (int line = 1; line <= 91; line++) {
      if (total[line] == 0) continue;
      std::memset(out, 0, sizeof out);
      std::memcpy(out, keys, kKeyBytes);
      // The line's number as its text, one or two digits.
      char* number = reinterpret_cast<char*>(out + kAccountAt);
      if (line >= 10) *number++ = static_cast<char>('0' + line / 10);
      *number = static_cast<char>('0' + line % 10);
      PlainNumber n;
      n.negative = total[line] < 0;
      n.digits = static_cast<uint64_t>(n.negative ? -total[line] : total[line]);
      n.decimals = 2;
      n.int_digits = 1;
      for (uint64_t d = n.digits / 100; d >= 10; d /= 10) n.int_digits++;
      PlainNumberToField(out, km_def, n);
      lines.Append(out);
      total[line] = 0;
    }
  };
  int64_t records = 0;
  while (records < count) {
    const size_t got = std::fread(block.data(), kLength, block.size() / kLength, f);
    if (got == 0) break;
    for (size_t i = 0; i < got && records < count; i++, records++) {
      uint8_t* rec = block.data() + i * kLength;
      if (records == 0) std::memcpy(keys, rec, kKeyBytes);
      if (std::memcmp(rec, keys, kKeyBytes) != 0) {
        flush();
        std::memcpy(keys, rec, kKeyBytes);
      }
      const uint8_t* a = rec + kAccountAt;
      int32_t account = 0;
      for (int k = 0; k < 6; k++) account = account * 10 + (a[k] - '0');
      int32_t& at = by_account[static_cast<size_t>(account) % by_account.size()];
      if (at == -2) {
        const PStr text(std::string_view(reinterpret_cast<const char*>(a), 6));
        const Posting* p = index.FindPostings(text);
        at = -1;
        if (p != nullptr) {
          at = static_cast<int32_t>(postings.size());
          postings.push_back(p);
        }
      }
      if (at < 0) {
        unmatched.Append(rec);
        continue;
      }
      uint64_t digits = 0;
      bool negative = false;
      DecimalDigits(rec, km_def, &digits, &negative);
      const int64_t km = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
      DecimalDigits(rec, kd_def, &digits, &negative);
      const int64_t kd = negative ? -static_cast<int64_t>(digits) : static_cast<int64_t>(digits);
      const Posting* p = postings[static_cast<size_t>(at)];
      for (int k = 0; k < 4; k++) {
        switch (p[k].sign) {
          case '1': total[p[k].line] += km - kd; break;
          case '2': total[p[k].line] += kd - km; break;
          case '3': total[p[k].line] += km; break;
          case '4': total[p[k].line] += kd; break;
          default: break;
        }
      }
    }
  }
  flush();
  std::fclose(f);
  std::printf("%lld records: %lld line records, %lld copied\n", static_cast<long long>(records),
              static_cast<long long>(lines.records()), static_cast<long long>(unmatched.records()));
  return records == count ? 0 : 1;
}

}  // namespace
}  // namespace pv

int main() { return pv::Run(); }
