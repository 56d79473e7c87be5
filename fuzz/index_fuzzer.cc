// Fuzz target: an index file (".X__") attached to a sound NEW data file:
// the attach, a walk along the selected key's chain, the key list with a
// lookup, and the upkeep of every key (search, insertion, retirement)
// when records are appended and rewritten through the index.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/seeds.h"
#include "index/index_file.h"

namespace {

using namespace pv;
using namespace pv::fuzz;

constexpr int kMaxSteps = 200;

void Navigate(IndexFile& index, const std::string& data) {
  int32_t pos = 0;
  std::unique_ptr<uint8_t[]> entry = index.ReadEntry(1, &pos);
  index.FreeEntry(entry);
  entry = index.ReadEntry(3, &pos);
  index.FreeEntry(entry);
  const KeyDescriptor* key = index.selected_key();
  int32_t next = key != nullptr ? key->first_pos : -2;
  for (int step = 0; step < kMaxSteps && next != -2; step++) {
    next = index.NextPosition(step == 0 ? next : -1);
  }
  index.BuildList();
  for (int i = 0; i < index.ListCount() && i < kMaxSteps; i++) index.ListRecord(i);
  // A key image as large as the largest entry can hold, cut from a record.
  std::vector<uint8_t> image(key != nullptr && key->image_size() > 4096 ? key->image_size() : 4096,
                             0);
  for (size_t i = 0; i < image.size() && i < data.size(); i++) image[i] = data[data.size() - 1 - i];
  int item = 0;
  int32_t record = 0;
  index.FindByKey(image.data(), &item, &record);
  index.ClearList();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string kData = IndexDataFile();
  ResetWorld();
  World().Put("F.RDA", kData);
  PutInput("F.X__", data, size);

  // The index on its own, as the navigation operations use it.
  {
    std::unique_ptr<IndexFile> index = OpenIndex(PStr("F.X01"), WorldOptions());
    if (index->status() == 0) Navigate(*index, kData);
  }
  // Through the engine: reading attaches the index only; appends and a
  // rewrite keep every key current.
  ReadBack("", "F.X01", 8);
  {
    std::unique_ptr<RecordFile> a = RecordFile::Open('A', PStr(""), PStr("F.X02"), WorldOptions());
    if (a->ErrorCode() == 0) {
      for (int seed = 0; seed < 3; seed++) {
        FillFields(*a, seed);
        a->WriteRecord();
      }
    }
    a->Close();
  }
  {
    std::unique_ptr<RecordFile> u = RecordFile::Open('U', PStr(""), PStr("F.X01"), WorldOptions());
    if (u->ErrorCode() == 0) {
      for (int32_t n : {1, 4}) {
        u->SeekRecord(n);
        u->ReadRecord();
        FillFields(*u, n);
        u->WriteRecord();
      }
    }
    u->Close();
  }
  return 0;
}
