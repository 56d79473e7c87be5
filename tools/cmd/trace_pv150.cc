// `rda trace PV150 ... --line`: the input records behind one summary line
// of one key group, read, placed in their ranges and added up by the
// program's own code, run by run of the group's records as the program
// writes them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pv150/command_line.h"
#include "pv150/input_reader.h"
#include "pv150/line_totals.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "pv150/run_files.h"
#include "support/options.h"
#include "support/text.h"
#include "tools/cmd/trace.h"
#include "tools/common/findings.h"
#include "tools/common/program_args.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_layout.h"

namespace pv {

namespace {

struct Target {
  GroupKeys keys;  // as the run cuts them, blanks at the end removed
  int line = 0;
};

bool ParseTarget(const std::string& text, Target* target) {
  std::vector<std::string> parts;
  size_t begin = 0;
  for (size_t slash; (slash = text.find('/', begin)) != std::string::npos; begin = slash + 1) {
    parts.push_back(text.substr(begin, slash - begin));
  }
  parts.push_back(text.substr(begin));
  if (parts.size() != 4) return false;
  PStr* keys[3] = {&target->keys.zv, &target->keys.hs, &target->keys.vy};
  for (int i = 0; i < 3; i++) {
    std::string kam, bad;
    size_t bad_char = 0;
    if (!Utf8ToKamStrict(parts[i], &kam, &bad_char, &bad)) return false;
    *keys[i] = PStr(kam);  // cut to the key's 3 characters
    *keys[i] = StripChar('R', ' ', *keys[i]);
  }
  int64_t line = 0;
  std::string why;
  if (parts[3].find('.') != std::string::npos || !ParseAmount(parts[3], 0, &line, &why) ||
      line < 1 || line > kSummaryLines) {
    return false;
  }
  target->line = static_cast<int>(line);
  return true;
}

bool SameKeys(const GroupKeys& record, const GroupKeys& target) {
  return StripChar('R', ' ', record.zv) == target.zv &&
         StripChar('R', ' ', record.hs) == target.hs && StripChar('R', ' ', record.vy) == target.vy;
}

// What a posting's sign puts into its line.
const char* SignText(char sign) {
  switch (sign) {
    case '1': return "1 (KM − KD)";
    case '2': return "2 (KD − KM)";
    case '3': return "3 (KM)";
    case '4': return "4 (KD)";
    default: return "0";
  }
}

// The line's total of one run of the group's records, as the line output
// stores it: the run's text of the total put into the output's KM field
// and read back.
class RunTotal {
 public:
  // `message` is the reporter the output was opened with.
  RunTotal(RecordFile* output, ErrorCapture* message)
      : file_(output), km_(output->ResolveField("KM")), message_(message) {}

  // The haléře the output holds for `total`; a failure when the field
  // cannot hold it (the run ends there with a message).
  Status Stored(double total, int64_t* haler) {
    const PStr text = TotalText(total);
    ErrorCapture& message = message_->Restart();
    file_->PutField(km_, text);
    const PStr back = file_->GetField(km_);
    std::string why;
    int64_t given = 0;
    if (message.Has()) {
      return Status::Error("běh skončí chybou: " + message.TakeAsRun());
    }
    if (!ParseAmount(text.view(), 2, &given, &why) || !ParseAmount(back.view(), 2, haler, &why) ||
        *haler != given) {
      return Status::Error("součet " + Shown(text) +
                           " se nevejde do položky KM výstupu: běh skončí chybou");
    }
    return Status();
  }

 private:
  RecordFile* file_;
  RecordFile::FieldHandle km_;
  ErrorCapture* message_;
};

int64_t Haler(double total) {
  int64_t v = 0;
  std::string why;
  ParseAmount(TotalText(total).view(), 2, &v, &why);
  return v;
}

}  // namespace

Status TracePv150(const std::vector<std::string>& args, const std::string& line_text,
                  Trace* trace) {
  const ProgramArgv argv("PV150", args);
  const Pv150Arguments parsed = ParsePv150Arguments(argv.argc(), argv.argv());
  if (parsed.refused) {
    return Status::Error(MessageText(parsed.refusal));
  }
  const CommandLine& cl = parsed.settings;
  Target target;
  if (!ParseTarget(line_text, &target)) {
    return UsageFailure("--line čeká ZV/HS/VY/ŘÁDEK, řádek 1 až 91: " + line_text, "trace");
  }
  ErrorCapture message;
  Options options;
  options.reporter = &message;
  // The run's own steps: the structure, the input, the line output's
  // definition (the output is only prepared, never made).
  const Pv150Files files = Pv150FilesOf(cl, options.env);
  RangeList ranges;
  if (!LoadStructure(files.structure_definition, files.structure, &ranges, options) ||
      message.Has()) {
    return Status::Error(message.TakeAsRun());
  }
  const RangeIndex index(ranges);
  std::unique_ptr<RecordFile> input = OpenPv150Input(files, options, nullptr);
  if (input == nullptr || message.Has()) {
    return Status::Error(message.TakeAsRun());
  }
  std::unique_ptr<RecordFile> out = PreparePv150Output(files, 0, options, nullptr);
  if (out == nullptr || message.Has()) {
    return Status::Error(message.TakeAsRun());
  }
  trace->program = "PV150";
  trace->output = Shown(files.outputs[0]);
  trace->target = "skupina " + KamToUtf8(target.keys.zv.view()) + "/" +
                  KamToUtf8(target.keys.hs.view()) + "/" + KamToUtf8(target.keys.vy.view()) +
                  ", řádek " + std::to_string(target.line);

  RunTotal stored(out.get(), &message);
  InputReader reader(input.get(), index);
  LineTotals totals;
  bool in_group = false;
  int32_t run_first = -1;
  bool run_listed = false;
  // Ends a run of the group's records: what the run writes for the line;
  // false with the failure kept.
  Status failure;
  auto end_run = [&](int32_t last) {
    if (!in_group || !run_listed) return true;
    TraceRow row;
    row.written = true;
    row.record = run_first;
    row.last_record = last;
    const double total = totals.total[target.line];
    if (total != 0.0) failure = stored.Stored(total, &row.amount);
    if (failure.ok() && !AddAmount(&trace->total, row.amount)) {
      failure = Status::Error("součet řádku se nevejde do 64 bitů");
    }
    if (!failure.ok()) return false;
    row.running = trace->total;
    trace->rows.push_back(row);
    return true;
  };
  const int32_t count = input->RecordCount();
  for (int32_t n = 0; n < count; n++) {
    // The run ends at the first message, of a read or of a field.
    if (!reader.Read(n) || message.Has()) {
      return Status::Error("věta " + std::to_string(n) + ": " + message.TakeAsRun());
    }
    InputRecord& rec = reader.record();
    if (n == 0 || reader.new_group()) {
      if (!end_run(n - 1)) return failure;
      in_group = SameKeys(rec.keys, target.keys);
      run_first = n;
      run_listed = false;
      totals = LineTotals();
    }
    const Posting* postings = reader.postings();
    if (!in_group || postings == nullptr) continue;
    std::string how;
    for (int k = 0; k < 4; k++) {
      if (postings[k].sign == '0' || postings[k].line != target.line) continue;
      if (!how.empty()) how += ", ";
      how += SignText(postings[k].sign);
    }
    const int64_t before = Haler(totals.total[target.line]);
    AddToLines(postings, rec.km, rec.kd, &totals);
    if (how.empty()) continue;
    reader.TakeTexts();
    if (message.Has()) {
      return Status::Error("věta " + std::to_string(n) + ": " + message.TakeAsRun());
    }
    TraceRow row;
    row.record = n;
    row.account = KamToUtf8(rec.account.view());
    if (const RangeEntry* entry = index.Find(rec.account)) {
      row.structure_record = entry->record;
      row.range = KamToUtf8(StripChar('R', ' ', entry->low).view()) + "–" +
                  KamToUtf8(StripChar('R', ' ', entry->high).view());
    }
    row.how = how;
    row.running = Haler(totals.total[target.line]);
    row.amount = row.running - before;
    trace->rows.push_back(row);
    trace->records++;
    run_listed = true;
  }
  if (!end_run(count - 1)) return failure;
  if (message.Has()) return Status::Error(message.TakeAsRun());
  return Status();
}

}  // namespace pv
