/*
 * Looks through the structure, input and two outputs of a PV150 run and adds what it notices to a
 * Findings object. DoctorPv150 parses the arguments and checks the month and prefixes, then
 * Pv150Doctor::Run loads the ranges, opens the input, tries the outputs and, if both inputs are
 * usable, walks the input records. The walk reads through the program's own InputReader and
 * RangeIndex, so groups and range matches are those the reader reports. File calls report to one
 * shared ErrorCapture, which a step restarts before it opens anything.
 */
#include "tools/cmd/doctor_pv150.h"

#include <map>
#include <memory>
#include <unordered_map>

#include "pv150/command_line.h"
#include "pv150/input_reader.h"
#include "pv150/range_index.h"
#include "pv150/range_list.h"
#include "pv150/run_files.h"
#include "support/number_text.h"
#include "support/options.h"
#include "support/paths.h"
#include "support/text.h"
#include "tools/common/program_args.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_layout.h"

namespace pv {

namespace {

// A key group as a person reads it: "01/100/NAB".
std::string GroupText(const GroupKeys& k) {
  // For display only: blanks are stripped and the text is converted to UTF-8. Walk compares groups
  // by the raw keys instead, so two different groups could look alike here.
  auto key = [](const PStr& t) { return KamToUtf8(StripChar('R', ' ', t).view()); };
  return key(k.zv) + "/" + key(k.hs) + "/" + key(k.vy);
}

// Amounts are kept as whole haléře, so 123456 stands for 1234.56 and sums do not pick up rounding
// errors.
std::string Amount(int64_t haler) { return AmountText(haler, 2, NumberStyle::kPlain); }

// The records of one account that lies in no range.
struct Unmatched {
  // Record number of the account's first appearance, meaningful once `records` is above 0.
  int32_t first = 0;
  int64_t records = 0;
  int64_t km = 0, kd = 0;  // haléře
};

class Pv150Doctor {
 public:
  // The command line is used only to name the files and no reference to it is kept. Reading
  // options_.env here relies on options_ being declared before files_, as members are built in
  // that order.
  Pv150Doctor(const CommandLine& cl, Findings* findings)
      : files_(Pv150FilesOf(cl, options_.env)), findings_(findings) {}
  void Run();

 private:
  void Add(Severity s, const char* kind, const std::string& file, int32_t record,
           std::string text) {
    findings_->Add(s, kind, file, record, std::move(text));
  }
  bool LoadStructure();
  bool OpenInput();
  void CheckOutputs();
  void Walk();

  // Every file the doctor opens reports to message_; each step takes what
  // it finds there.
  ErrorCapture message_;
  // Takes the address of message_, which is therefore declared above it.
  const Options options_ = [this] {
    Options options;
    options.reporter = &message_;
    return options;
  }();
  const Pv150Files files_;  // named once, as the run names them
  Findings* findings_;
  std::string structure_name_;
  std::string input_name_;
  RangeList ranges_;
  std::unique_ptr<RecordFile> input_;
};

// Checks the fields on a file opened here, closes it, then loads the ranges by path into ranges_.
// True means that ranges_ may be used by Walk; reversed ranges are only warned about and do not
// stop it.
bool Pv150Doctor::LoadStructure() {
  const PStr& definition = files_.structure_definition;
  const PStr& path = files_.structure;
  structure_name_ = Shown(path);
  ErrorCapture& message = message_.Restart();
  std::unique_ptr<RecordFile> file = RecordFile::Open('R', definition, path, options_);
  if (file->ErrorCode() != 0 || message.Has()) {
    findings_->Add(Severity::kError, "file", structure_name_, -1,
                   "struktura: " + message.TakeAsRun(), StructureHint(options_.env, "PV150", path));
    return false;
  }
  if (CheckFields(*file, &message_, structure_name_, kRangeFields, FieldUse::kRead, {}, findings_,
                  nullptr) > 0) {
    return false;
  }
  file.reset();
  // Every posting the run refuses, not only the first that would end it.
  std::vector<RefusedRange> refused;
  // The pv:: is needed because the member function of the same name hides the free one. Passing
  // `refused` collects the refused postings, each of which becomes an error at its own record.
  const bool loaded = pv::LoadStructure(definition, path, &ranges_, options_, &refused);
  for (const RefusedRange& r : refused) {
    Add(Severity::kError, "posting", structure_name_, r.record,
        "rozúčtování TEXT15 běh odmítne: " +
            MessageText(r.message, MessagePage::kKamenicky, PStr()));
  }
  if (!loaded || message.Has()) {
    Add(Severity::kError, "file", structure_name_, -1, message.TakeAsRun());
    return false;
  }
  for (const RangeEntry& e : ranges_.entries) {
    // The bounds are strings, so this is a comparison of texts, not of numbers.
    if (e.high < e.low) {
      Add(Severity::kWarning, "structure_line", structure_name_, e.record,
          "rozsah " + KamToUtf8(StripChar('R', ' ', e.low).view()) + "–" +
              KamToUtf8(StripChar('R', ' ', e.high).view()) +
              " (SUAU1 > SUAU2) nezahrne žádný účet");
    }
  }
  return true;
}

// Leaves input_ open for Walk on success; on failure it is reset and the walk is skipped.
bool Pv150Doctor::OpenInput() {
  input_name_ = Shown(files_.input);
  ErrorCapture& message = message_.Restart();
  input_ = OpenPv150Input(files_, options_, nullptr);
  if (input_ == nullptr || message.Has()) {
    Add(Severity::kError, "file", input_name_, -1, "vstup: " + message.TakeAsRun());
    input_.reset();
    return false;
  }
  if (CheckFields(*input_, &message_, input_name_, kInputFields, FieldUse::kRead, {}, findings_,
                  nullptr) > 0) {
    input_.reset();
    return false;
  }
  return true;
}

void Pv150Doctor::CheckOutputs() {
  ErrorCapture& message = message_.Restart();
  const PStr clash = OutputOverInput(files_, options_);
  if (!clash.empty()) {
    Add(Severity::kError, "output_is_input", Shown(clash), -1,
        MessageText(OutputIsInputMessage(clash), MessagePage::kKamenicky, clash));
  }
  // The texts the run stores: a line record and a copied record.
  const PStr line_texts[6] = {PStr("01"), PStr("100"),      PStr("NAB"),
                              PStr("91"), PStr("-1234.56"), PStr("0.00")};
  const PStr copy_texts[6] = {PStr("01"),     PStr("100"),      PStr("NAB"),
                              PStr("501100"), PStr("-1234.56"), PStr("1234.56")};
  // Output 0 takes the line records and output 1 the copied ones, so each is tried with its own
  // sample texts. These pair with kOutputFields by position and have to keep its order.
  for (int i = 0; i < 2; i++) {
    const PStr& path = files_.outputs[i];
    const std::string name = Shown(path);
    std::unique_ptr<RecordFile> out = PreparePv150Output(files_, i, options_, nullptr);
    if (out == nullptr || message.Has()) {
      Add(Severity::kError, "file", name, -1, "výstup: " + message.TakeAsRun());
      continue;
    }
    CheckFields(*out, &message_, name, kOutputFields, FieldUse::kStore,
                i == 0 ? line_texts : copy_texts, findings_, nullptr);
    out.reset();
    if (FileExists(options_.env, path)) {
      Add(Severity::kNote, "output_replaced", name, -1, "existuje a běh ho vytvoří znovu");
    }
  }
}

// Goes through the input once, in file order, and follows two things: key groups that come back
// after another group, and accounts that lie in no range. The accounts are summed up and reported
// after the last record.
void Pv150Doctor::Walk() {
  const RangeIndex index(ranges_);
  InputReader reader(input_.get(), index);
  ErrorCapture& message = message_.Restart();
  // The first record of every key group met so far, by its keys.
  std::unordered_map<std::string, int32_t> groups;
  std::string previous;
  std::map<std::string, Unmatched> unmatched;  // by account
  const int32_t count = input_->RecordCount();
  for (int32_t n = 0; n < count; n++) {
    // A record that cannot be read ends the walk at once, so the sums of unmatched accounts, which
    // would be incomplete, are not reported.
    if (!reader.Read(n)) {
      Add(Severity::kError, "record", input_name_, n, message.TakeAsRun());
      return;
    }
    InputRecord& rec = reader.record();
    if (n == 0 || reader.new_group()) {
      // Groups are told apart by their keys as the run compares them.
      std::string key(rec.keys.zv.view());
      // The zero bytes keep the parts apart: without them keys "1", "23" and "12", "3" would join
      // into the same text.
      key.append(1, '\0').append(rec.keys.hs.view()).append(1, '\0').append(rec.keys.vy.view());
      // emplace leaves an existing entry alone, so it->second stays the first record of the group.
      // With group A at record 0, B at 5 and A again at 9, the warning at 9 names record 0 and
      // group B.
      const auto [it, added] = groups.emplace(key, n);
      const std::string shown = GroupText(rec.keys);
      if (!added) {
        Add(Severity::kWarning, "key_group", input_name_, n,
            "skupina " + shown + " (poprvé ve větě " + std::to_string(it->second) +
                ") se vrací po skupině " + previous + ": PV150 zapíše její řádky znovu; " +
                "seřaďte vstup podle ZV, HS, VY");
      }
      // Updated after the warning, which needs the name of the group before this one.
      previous = shown;
    }
    // A record with postings lies in a range and needs no sum. The group check stands above this
    // line so that it sees these records too.
    if (reader.postings() != nullptr) continue;
    reader.TakeTexts();
    Unmatched& u = unmatched[KamToUtf8(rec.account.view())];
    if (u.records++ == 0) u.first = n;
    int64_t value = 0;
    std::string why;
    // A text that does not parse adds nothing to the sum, but its record is still counted.
    if (ParseAmount(rec.km_text.view(), 2, &value, &why)) AddAmount(&u.km, value);
    if (ParseAmount(rec.kd_text.view(), 2, &value, &why)) AddAmount(&u.kd, value);
    message.TakeAsRun();
  }
  Unmatched all;
  // The map is ordered, so accounts are listed by their text and not by where they occur in the
  // input.
  for (const auto& [account, u] : unmatched) {
    Add(Severity::kNote, "unmatched_account", input_name_, u.first,
        "účet " + account + " nepatří do žádného rozsahu struktury: " +
            CountOf(u.records, "věta", "věty", "vět") + ", KM " + Amount(u.km) + ", KD " +
            Amount(u.kd) + "; PV150 je opíše do " + Shown(files_.outputs[1]));
    all.records += u.records;
    AddAmount(&all.km, u.km);
    AddAmount(&all.kd, u.kd);
  }
  // With a single account the total would only repeat the finding above.
  if (unmatched.size() > 1) {
    Add(Severity::kNote, "unmatched_total", input_name_, -1,
        "mimo rozsahy celkem " +
            CountOf(static_cast<int64_t>(unmatched.size()), "účet", "účty", "účtů") + ", " +
            CountOf(all.records, "věta", "věty", "vět") + ", KM " + Amount(all.km) + ", KD " +
            Amount(all.kd));
  }
}

// The input and outputs are checked even after a failed structure, so that one call shows the
// problems of all files; the walk needs both the ranges and the input.
void Pv150Doctor::Run() {
  const bool structure_ok = LoadStructure();
  const bool input_ok = OpenInput();
  CheckOutputs();
  if (structure_ok && input_ok) Walk();
}

}  // namespace

void DoctorPv150(const std::vector<std::string>& args, Findings* findings) {
  const ProgramArgv argv("PV150", args);
  const Pv150Arguments parsed = ParsePv150Arguments(argv.argc(), argv.argv());
  // A refused command line ends the check here, before its settings are used to name files.
  if (parsed.refused) {
    findings->Add(Severity::kError, "command_line", "", -1, MessageText(parsed.refusal));
    return;
  }
  const CommandLine& cl = parsed.settings;
  Env* env = GetEnv();
  CheckMonth(cl.month, Shown(LineOutputPath(cl)), findings);
  CheckPrefix(env, "DEF-PREFIX", cl.definition_prefix, "PV150.RDF", findings);
  CheckPrefix(env, "DATA-PREFIX", cl.data_prefix, "P150.RDA", findings);
  Pv150Doctor doctor(cl, findings);
  doctor.Run();
}

}  // namespace pv
