#include "pv150/main_pass.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "pv150/account_cache.h"
#include "pv150/command_line.h"
#include "pv150/line_totals.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

namespace {

// A data path with the default extension, as the engine completes it.
PStr WithDataExtension(const PStr& path) {
  return ExtensionOf(path).empty() ? path + ".RDA" : path;
}

// The fields read from each input record, looked up once.
struct InputFields {
  explicit InputFields(RecordFile* f)
      : zv(f->ResolveField("ZV")),
        hs(f->ResolveField("HS")),
        vy(f->ResolveField("VY")),
        md(f->ResolveField("MD")),
        km(f->ResolveField("KM")),
        kd(f->ResolveField("KD")) {}
  RecordFile::FieldHandle zv, hs, vy, md, km, kd;
};

// Where a field's bytes lie in the record buffer; the same for every
// record of the file. Size 0 when the field is missing or does not fit.
struct FieldPlace {
  FieldPlace(RecordFile* f, const RecordFile::FieldHandle& h) {
    const std::span<const uint8_t> b = f->FieldBytes(h);
    if (!b.empty()) {
      offset = static_cast<size_t>(b.data() - f->Buffer());
      size = b.size();
    }
  }
  std::span<const uint8_t> In(const RecordFile* f) const { return {f->Buffer() + offset, size}; }
  size_t offset = 0;
  size_t size = 0;
};

// The bytes of the key fields ZV, HS and VY of a record, with whatever lies
// between them. Records of a key group follow one another with the same
// bytes there, and equal bytes give equal texts: the key texts are taken
// and compared only when the bytes change.
class KeyBytes {
 public:
  KeyBytes(RecordFile* input, const InputFields& f) {
    const FieldPlace places[] = {FieldPlace(input, f.zv), FieldPlace(input, f.hs),
                                 FieldPlace(input, f.vy)};
    size_t begin = SIZE_MAX, end = 0;
    for (const FieldPlace& p : places) {
      if (p.size == 0) return;  // missing or refused: the texts every time
      begin = std::min(begin, p.offset);
      end = std::max(end, p.offset + p.size);
    }
    if (end - begin > 8 * kWords) return;
    begin_ = begin;
    size_ = end - begin;
  }

  // True when the record repeats the bytes of the record before; keeps its
  // bytes for the next one.
  bool Repeated(const RecordFile* input) {
    if (size_ == 0) return false;
    const uint8_t* p = input->Buffer() + begin_;
    bool same = kept_;
    for (size_t i = 0, w = 0; i < size_; i += 8, w++) {
      uint64_t word = 0;
      if (size_ - i >= 8) {
        std::memcpy(&word, p + i, 8);
      } else {
        for (size_t k = i; k < size_; k++) word = (word << 8) | p[k];
      }
      same = same && word == words_[w];
      words_[w] = word;
    }
    kept_ = true;
    return same;
  }

 private:
  static constexpr size_t kWords = 8;
  size_t begin_ = 0;
  size_t size_ = 0;  // 0: not kept
  bool kept_ = false;
  uint64_t words_[kWords] = {};
};

// Reads the amounts of the current input record: straight from the record
// words where the fields allow it. The texts are kept when both amounts
// came from them; otherwise they are taken only for a record that is
// copied.
void ReadAmounts(RecordFile* input, const InputFields& f, InputRecord* rec) {
  const bool km_direct = input->GetFieldAsReal(f.km, &rec->km, &rec->km_text);
  const bool kd_direct = input->GetFieldAsReal(f.kd, &rec->kd, &rec->kd_text);
  rec->texts_taken = !km_direct && !kd_direct;
}

}  // namespace

int RunPv150(const CommandLine& cl) {
  const PStr structure = StructureName(cl);
  RangeList ranges;
  if (!LoadStructure(DefinitionPath(cl, structure.view()), StructureDataPath(structure),
                     &ranges)) {
    return 1;
  }

  const RangeIndex range_index(ranges);
  const PStr definition = DefinitionPath(cl, "PV150");
  std::unique_ptr<RecordFile> input = RecordFile::Open('R', definition, InputPath(cl));
  if (input->ErrorCode() != 0) return 1;
  // Both outputs are emptied only when every input is open and both
  // definitions are found: a refused run leaves last month's outputs as
  // they were. An output that is the input or the other output would be
  // emptied under the run.
  const PStr outputs[2] = {WithDataExtension(LineOutputPath(cl)),
                           WithDataExtension(UnmatchedPath(cl))};
  const PStr inputs[3] = {WithDataExtension(InputPath(cl)), StructureDataPath(structure),
                          outputs[0]};
  for (int i = 0; i < 2; i++) {
    for (int k = 0; k < 2 + i; k++) {
      if (SameExistingFile(outputs[i], inputs[k])) {
        CallErrorHook(outputs[i] +
                          KamenickyText(": výstupní soubor je totožný se vstupním souborem"),
                      MessagePage::kKamenicky, outputs[i]);
        return 1;
      }
    }
  }
  WriteBehindGroup write_behind;  // the outputs' records, written in blocks
  std::unique_ptr<RecordFile> lines = RecordFile::PrepareNew(definition, LineOutputPath(cl));
  if (lines->ErrorCode() != 0) return 1;
  std::unique_ptr<RecordFile> unmatched = RecordFile::PrepareNew(definition, UnmatchedPath(cl));
  if (unmatched->ErrorCode() != 0) return 1;
  if (!lines->MakeNew() || !unmatched->MakeNew()) return 1;
  // The input is read ahead and the outputs written behind in blocks.
  input->SetBlockIo(true);
  lines->SetBlockIo(true, &write_behind);
  unmatched->SetBlockIo(true, &write_behind);
  const InputFields fields(input.get());
  OutputFile line_output(lines.get());
  OutputFile unmatched_output(unmatched.get());

  LineTotals totals;
  InputRecord rec;
  GroupKeys previous;
  bool first = true;
  const int32_t count = input->RecordCount();
  KeyBytes key_bytes(input.get(), fields);
  const FieldPlace account_place(input.get(), fields.md);
  AccountCache accounts;
  for (int32_t n = 0; n < count; n++) {
    // Every record counts, whatever its VM field says.
    input->SeekRecord(n);
    input->ReadRecord();
    if (input->ErrorCode() != 0) return 1;
    // The next record's account is looked for in the cache while this one
    // is worked on.
    const uint8_t* next = input->BufferedRecord(n + 1);
    if (next != nullptr && account_place.size > 0) {
      accounts.Prefetch({next + account_place.offset, account_place.size});
    }
    // Keys and account are cut to the capacities of the values that
    // receive them.
    const bool keys_repeated = key_bytes.Repeated(input.get());
    if (!keys_repeated) {
      rec.keys.zv = input->GetField(fields.zv);
      rec.keys.hs = input->GetField(fields.hs);
      rec.keys.vy = input->GetField(fields.vy);
    }
    const std::span<const uint8_t> account_bytes = account_place.In(input.get());
    const Posting* postings = nullptr;
    const bool account_known = accounts.Find(account_bytes, &postings);
    if (!account_known) {
      rec.account = input->GetField(fields.md);
      postings = range_index.FindPostings(rec.account);
      accounts.Add(account_bytes, postings);
    }
    ReadAmounts(input.get(), fields, &rec);
    if (first) {
      previous = rec.keys;
      first = false;
    }
    // After every record the group's keys are its keys: repeated bytes
    // cannot start a new group.
    if (!keys_repeated && !(rec.keys == previous) &&
        !FlushGroup(&totals, &previous, rec.keys, &line_output)) {
      return 1;
    }
    if (postings != nullptr) {
      AddToLines(postings, rec.km, rec.kd, &totals);
    } else {
      if (account_known) rec.account = input->GetField(fields.md);
      if (!rec.texts_taken) {
        rec.km_text = input->GetField(fields.km);
        rec.kd_text = input->GetField(fields.kd);
      }
      PostUnmatched(rec, ranges.directory_code, &totals, &unmatched_output);
      if (unmatched->ErrorCode() != 0) return 1;
    }
  }
  if (!FlushGroup(&totals, &previous, rec.keys, &line_output)) return 1;

  input->Close();
  lines->Close();
  unmatched->Close();
  // Closing writes the counters into each output's header.
  if (lines->ErrorCode() != 0 || unmatched->ErrorCode() != 0) return 1;
  return 0;
}

}  // namespace pv
