// Fuzz target: the upkeep of a sound index. The input is a sequence of
// appends and rewrites of records, with key values from small tables so
// that equal keys and keys before every entry are common, done through an
// index with keys of every part type and compare mode. Afterwards every
// key's chain must hold each record exactly once, with a key image equal
// to its record's key, in key order, with links that agree both ways; and no
// operation may have reported anything.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/seeds.h"
#include "index/index_file.h"
#include "index/key_compare.h"
#include "support/kamenicky.h"

namespace {

using namespace pv;
using namespace pv::fuzz;

constexpr const char* kTexts[] = {"ALFA", "BETA", "čaj", "Hrad", "chata", "ALFA ", "",
                                  "ZZZ",  "alfa", "CH",  "čáp",  "A",     "hrad"};
constexpr const char* kNumbers[] = {"0", "1", "3", "5", "9", "25.5", "3.0"};
constexpr const char* kAmounts[] = {"0", "-1", "12.50", "-0.01", "99999999", "7", "-3"};
constexpr const char* kAccounts[] = {"0", "311000", "999999", "501", "211000", "311000"};
template <typename T, size_t N>
constexpr size_t Count(T (&)[N]) {
  return N;
}

void CheckAt(bool ok, const char* what, int line) {
  if (ok) return;
  std::fprintf(stderr, "index upkeep: %s does not hold (line %d)\n", what, line);
  std::abort();
}
#define Check(ok) CheckAt((ok), #ok, __LINE__)

void PutKeys(RecordFile& f, uint8_t a, uint8_t b) {
  f.PutField(PStr("TEXT"), PStr(Utf8ToKamenicky(kTexts[a % Count(kTexts)])));
  f.PutField(PStr("CISLO"), PStr(kNumbers[b % Count(kNumbers)]));
  f.PutField(PStr("CASTKA"), PStr(kAmounts[(a / 16) % Count(kAmounts)]));
  f.PutField(PStr("UCET"), PStr(kAccounts[(b / 8) % Count(kAccounts)]));
}

void Operate(uint8_t op, uint8_t a, uint8_t b) {
  if (op % 3 == 0) {
    std::unique_ptr<RecordFile> f = RecordFile::Open('A', PStr(""), PStr("F.X01"), WorldOptions());
    Check(f->ErrorCode() == 0);
    PutKeys(*f, a, b);
    f->PutField(PStr("DRUH"), PStr("1"));
    f->WriteRecord();
    f->Close();
  } else {
    std::unique_ptr<RecordFile> f = RecordFile::Open('U', PStr(""), PStr("F.X02"), WorldOptions());
    Check(f->ErrorCode() == 0 && f->RecordCount() > 0);
    f->SeekRecord(a % f->RecordCount());
    f->ReadRecord();
    if (op % 3 == 1) {
      PutKeys(*f, b, a);
    } else {
      f->PutField(PStr("DRUH"), PStr(b % 2 ? "2" : "3"));  // no key field changes
    }
    f->WriteRecord();
    f->Close();
  }
  Check(Reports() == 0);
}

int32_t Le32(const std::string& b, int64_t at) {
  Check(at >= 0 && at + 4 <= static_cast<int64_t>(b.size()));
  return static_cast<int32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 |
                              static_cast<uint8_t>(b[at + 2]) << 16 |
                              static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

void CheckChains() {
  std::vector<std::vector<uint8_t>> records;
  {
    std::unique_ptr<RecordFile> f = RecordFile::Open('R', PStr(""), PStr("F.RDA"), WorldOptions());
    Check(f->ErrorCode() == 0);
    for (int32_t n = 0; n < f->RecordCount(); n++) {
      f->SeekRecord(n);
      f->ReadRecord();
      records.emplace_back(f->Buffer(), f->Buffer() + f->RecordLength());
    }
  }
  std::unique_ptr<IndexFile> index = OpenIndex(PStr("F.X01"), WorldOptions());
  Check(index->status() == 0);
  std::string bytes;
  World().Get("F.X__", &bytes);
  for (const KeyDescriptor& key : index->keys()) {
    const int s = key.entry_size, image = key.image_size();
    std::vector<int> seen(records.size(), 0);
    int64_t pos = key.first_pos, prev_pos = -1;
    const uint8_t* prev_image = nullptr;
    for (int steps = 0; pos != -2; steps++) {
      Check(steps < 100000);
      const uint8_t* entry = reinterpret_cast<const uint8_t*>(bytes.data()) + pos;
      const int32_t prev = Le32(bytes, pos + image), next = Le32(bytes, pos + image + 4),
                    record_no = Le32(bytes, pos + image + 8);
      // The links agree both ways.
      if (prev_pos >= 0) Check(prev == prev_pos || (prev == -1 && pos == prev_pos + s));
      if (record_no > 0) {
        Check(record_no <= static_cast<int32_t>(records.size()));
        seen[record_no - 1]++;
        const std::vector<uint8_t>& record = records[record_no - 1];
        // The entry holds its record's key (as the key compares: a
        // rewrite that changes a folded text only in letter case keeps the
        // old image).
        Check(CompareKey(255, record.data(), entry, key) == 0);
        if (prev_image != nullptr) Check(CompareKey(255, record.data(), prev_image, key) >= 0);
        prev_image = entry;
      }
      prev_pos = pos;
      pos = next == -1 ? pos + s : next;
    }
    for (int n : seen) Check(n == 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kData = IndexDataFile();
  static const std::string kIndex = IndexSeeds()[1].second;  // three keys
  ResetWorld();
  World().Put("F.RDA", kData);
  World().Put("F.X__", kIndex);
  for (size_t i = 0; i + 3 <= size && i < 3 * 40; i += 3)
    Operate(data[i], data[i + 1], data[i + 2]);
  CheckChains();
  return 0;
}
