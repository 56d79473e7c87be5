#include "pv150/main_pass.h"

#include <cstdint>
#include <memory>

#include "pv150/command_line.h"
#include "pv150/input_reader.h"
#include "pv150/line_totals.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

PStr OutputOverInput(const CommandLine& cl, const Options& options) {
  const PStr outputs[2] = {WithDataExtension(LineOutputPath(cl)),
                           WithDataExtension(UnmatchedPath(cl))};
  // The definitions are read too: an output that is one of them (a link,
  // another letter case) would empty it.
  const PStr structure = StructureName(cl);
  const PStr inputs[5] = {
      WithDataExtension(InputPath(cl)), StructureDataPath(options.env, structure),
      PStr(WithDefaultExtension(DefinitionPath(cl, structure.view()).view(), ".RDF")),
      PStr(WithDefaultExtension(DefinitionPath(cl, "PV150").view(), ".RDF")), outputs[0]};
  for (int i = 0; i < 2; i++) {
    for (int k = 0; k < 4 + i; k++) {
      if (SameExistingFile(options.env, outputs[i], inputs[k])) return outputs[i];
    }
  }
  return PStr();
}

PStr OutputIsInputMessage(const PStr& path) {
  return path + KamenickyText(": výstupní soubor je totožný se vstupním souborem");
}

int RunPv150(const CommandLine& cl, const Options& options) {
  // The input and outputs know the run's write-behind group: the outputs
  // write behind in it, the input is read ahead in blocks, and an error
  // about any of them writes what the outputs hold first.
  WriteBehindGroup write_behind;
  const Options& run = options;
  Options blocks = run;
  blocks.block_io = true;

  const PStr structure = StructureName(cl);
  const PStr structure_path = StructureDataPath(options.env, structure);
  RangeList ranges;
  if (!LoadStructure(DefinitionPath(cl, structure.view()), structure_path, &ranges, run)) {
    return 1;
  }

  const RangeIndex range_index(ranges);
  const PStr definition = DefinitionPath(cl, "PV150");
  std::unique_ptr<RecordFile> input = RecordFile::Open('R', definition, InputPath(cl), blocks, &write_behind);
  if (input->ErrorCode() != 0) return 1;
  // Both outputs are emptied only when every input is open and both
  // definitions are found: a refused run leaves last month's outputs as
  // they were. An output that is the input or the other output would be
  // emptied under the run.
  const PStr clash = OutputOverInput(cl, options);
  if (!clash.empty()) {
    Failure failure;
    failure.message = OutputIsInputMessage(clash);
    failure.path = clash;
    ReportFailure(options, failure);
    return 1;
  }
  std::unique_ptr<RecordFile> lines = RecordFile::PrepareNew(definition, LineOutputPath(cl), blocks, &write_behind);
  if (lines->ErrorCode() != 0) return 1;
  std::unique_ptr<RecordFile> unmatched =
      RecordFile::PrepareNew(definition, UnmatchedPath(cl), blocks, &write_behind);
  if (unmatched->ErrorCode() != 0) return 1;
  if (!lines->MakeNew() || !unmatched->MakeNew()) return 1;
  OutputFile line_output(lines.get());
  OutputFile unmatched_output(unmatched.get());

  LineTotals totals;
  InputReader reader(input.get(), range_index);
  InputRecord& rec = reader.record();
  GroupKeys previous;
  const int32_t count = input->RecordCount();
  for (int32_t n = 0; n < count; n++) {
    if (!reader.Read(n)) return 1;
    if (n == 0) previous = rec.keys;
    if (reader.new_group() && !FlushGroup(&totals, &previous, rec.keys, &line_output)) return 1;
    if (reader.postings() != nullptr) {
      AddToLines(reader.postings(), rec.km, rec.kd, &totals);
    } else {
      reader.TakeTexts();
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
