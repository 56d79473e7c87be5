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

// Reads the fields of the current input record. Keys and account are cut
// to the capacities of the values that receive them.
void ReadInput(RecordFile* input, const InputFields& f, InputRecord* rec) {
  rec->keys.zv = input->GetField(f.zv);
  rec->keys.hs = input->GetField(f.hs);
  rec->keys.vy = input->GetField(f.vy);
  rec->account = input->GetField(f.md);
  // The amounts straight from the record words where the fields allow it;
  // their texts are then taken only for a record that is copied.
  const bool km_direct = input->GetFieldReal(f.km, &rec->km);
  const bool kd_direct = km_direct && input->GetFieldReal(f.kd, &rec->kd);
  rec->texts_taken = !kd_direct;
  if (!kd_direct) {
    rec->km_text = input->GetField(f.km);
    rec->kd_text = input->GetField(f.kd);
    rec->km = TextToReal(rec->km_text).value;
    rec->kd = TextToReal(rec->kd_text).value;
  }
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
  // The input is read ahead and the outputs written behind in blocks.
  input->SetBlockIo(true);
  lines->SetBlockIo(true);
  unmatched->SetBlockIo(true);
  const InputFields fields(input.get());
  OutputFile line_output(lines.get());
  OutputFile unmatched_output(unmatched.get());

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
    ReadInput(input.get(), fields, &rec);
    if (first) {
      previous = rec.keys;
      first = false;
    }
    if (!(rec.keys == previous) &&
        !FlushGroup(&totals, &previous, rec.keys, &line_output)) {
      return 1;
    }
    if (const Posting* postings = range_index.FindPostings(rec.account)) {
      AddToLines(postings, rec.km, rec.kd, &totals);
    } else {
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
