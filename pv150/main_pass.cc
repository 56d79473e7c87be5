#include "pv150/main_pass.h"

#include <memory>

#include "pv150/command_line.h"
#include "pv150/line_totals.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "recfile/record_file.h"
#include "support/text.h"

namespace pv {

namespace {

// Reads the fields of the current input record. Keys and account are cut
// to the capacities of the values that receive them.
void ReadInput(RecordFile* input, InputRecord* rec) {
  rec->keys.zv = input->GetField("ZV");
  rec->keys.hs = input->GetField("HS");
  rec->keys.vy = input->GetField("VY");
  rec->account = input->GetField("MD");
  rec->km_text = input->GetField("KM");
  rec->kd_text = input->GetField("KD");
  rec->km = TextToReal(rec->km_text).value;
  rec->kd = TextToReal(rec->kd_text).value;
}

}  // namespace

int RunPv150(int argc, const char* const* argv) {
  CommandLine cl;
  if (!ParseCommandLine(argc, argv, &cl)) return 1;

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
  std::unique_ptr<RecordFile> lines = RecordFile::CreateNew(definition, LineOutputPath(cl));
  if (lines->ErrorCode() != 0) return 1;
  std::unique_ptr<RecordFile> unmatched =
      RecordFile::CreateNew(definition, UnmatchedPath(cl));
  if (unmatched->ErrorCode() != 0) return 1;

  LineTotals totals;
  InputRecord rec;
  GroupKeys previous;
  bool first = true;
  const int32_t count = input->RecordCount();
  for (int32_t n = 0; n < count; n++) {
    // Every record counts, whatever its VM field says.
    input->SeekRecord(n);
    input->ReadRecord();
    if (input->ErrorCode() != 0) return 1;
    ReadInput(input.get(), &rec);
    if (first) {
      previous = rec.keys;
      first = false;
    }
    if (!(rec.keys == previous) &&
        !FlushGroup(&totals, &previous, rec.keys, lines.get())) {
      return 1;
    }
    if (const RangeEntry* entry = range_index.Find(rec.account)) {
      AddToLines(*entry, rec.km, rec.kd, &totals);
    } else {
      PostUnmatched(rec, ranges.directory_code, &totals, unmatched.get());
      if (unmatched->ErrorCode() != 0) return 1;
    }
  }
  if (!FlushGroup(&totals, &previous, rec.keys, lines.get())) return 1;

  input->Close();
  lines->Close();
  unmatched->Close();
  // Closing writes the counters into each output's header.
  if (lines->ErrorCode() != 0 || unmatched->ErrorCode() != 0) return 1;
  return 0;
}

}  // namespace pv
