#include "pv150/main_pass.h"

#include <cstdint>
#include <memory>

#include "pv150/command_line.h"
#include "pv150/input_reader.h"
#include "pv150/line_totals.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "pv150/run_files.h"
#include "recfile/record_file.h"
#include "recfile/write_behind.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

int RunPv150(const CommandLine& cl, const Options& options) {
  // The input and outputs know the run's write-behind group: the outputs
  // write behind in it, the input is read ahead in blocks, and an error
  // about any of them writes what the outputs hold first.
  WriteBehindGroup write_behind;
  Pv150Run run;
  if (!OpenPv150Run(cl, options, &write_behind, &run)) return 1;
  const RangeList& ranges = run.ranges;
  const RangeIndex range_index(ranges);
  RecordFile* input = run.input.get();
  RecordFile* lines = run.outputs[0].get();
  RecordFile* unmatched = run.outputs[1].get();
  // Both outputs are emptied only when every input is open and both
  // definitions are found: a refused run leaves last month's outputs as
  // they were.
  if (!lines->MakeNew() || !unmatched->MakeNew()) return 1;
  OutputFile line_output(lines);
  OutputFile unmatched_output(unmatched);

  LineTotals totals;
  InputReader reader(input, range_index);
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
