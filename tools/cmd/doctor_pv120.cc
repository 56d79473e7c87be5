/*
 * Looks through the structure, turnover file and statement outputs of a PV120 run and adds what it
 * notices to a Findings object. DoctorPv120 parses the arguments and checks the month and paths,
 * then Pv120Doctor::Run goes from structure to turnover to outputs, and last walks the turnover
 * records. The structure lines loaded first serve the later steps, both to judge which missing
 * amount fields matter and to match accounts. Amount codes are compared by factors probed out of
 * LineAmount, so no formula is repeated here. Failures of file calls arrive in one shared
 * ErrorCapture, which a step restarts before it opens anything.
 */
#include "tools/cmd/doctor_pv120.h"

#include <array>
#include <memory>

#include "pv120/cell_record.h"
#include "pv120/distribute.h"
#include "pv120/line_index.h"
#include "pv120/run_files.h"
#include "pv120/run_settings.h"
#include "pv120/structure.h"
#include "pv120/turnover_record.h"
#include "recfile/live_records.h"
#include "support/number_text.h"
#include "support/options.h"
#include "support/paths.h"
#include "tools/common/program_args.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"

namespace pv {

namespace {

// Accounts from here on (classes 7 to 9: closing and off-balance-sheet
// accounts) belong to neither the balance sheet nor the profit and loss
// statement.
constexpr int32_t kFirstOffStatementAccount = 700000;

// What an amount code reads: its factor on each of the ten amounts, taken
// from the program's own formula. All zero for a code without formula.
using Factors = std::array<int, 10>;

// Probes the formula instead of copying it: one amount is set to 1 while the others stay 0, and
// the result is that amount's factor. A formula of the first amount less the second gives {1, -1,
// 0, ...}. This describes formulas that are plain sums with whole factors; the cast to int would
// drop a fraction, and a product of two amounts would show as 0.
Factors FactorsOf(uint8_t code) {
  Factors f{};
  for (size_t i = 0; i < f.size(); i++) {
    TurnoverValues v;
    v.*kAmountFields[i].value = 1.0;
    double amount = 0;
    if (LineAmount(code, v, &amount)) f[i] = static_cast<int>(amount);
  }
  return f;
}

// True when two codes read the same amount of an account, with the same or
// the opposite sign (closing balance debit less credit, and credit less
// debit). Codes that read different amounts (the opening and the closing
// balance) may share a column on purpose.
bool SameAmount(const Factors& a, const Factors& b) {
  // `any` keeps out codes whose factors are all 0, which would otherwise equal each other. {1, -1}
  // and {-1, 1} match as opposites; {1, 0} and {1, -1} match neither way, although they share an
  // amount.
  bool any = false, same = true, opposite = true;
  for (size_t i = 0; i < a.size(); i++) {
    any = any || a[i] != 0;
    same = same && a[i] == b[i];
    opposite = opposite && a[i] == -b[i];
  }
  return any && (same || opposite);
}

std::string CellName(const StructureLine& l) {
  return "strana " + std::to_string(l.strana) + ", řádek " + std::to_string(l.rad);
}

std::string RangeText(const StructureLine& l) {
  return AccountText(l.suau1) + "–" + AccountText(l.suau2);
}

class Pv120Doctor {
 public:
  Pv120Doctor(const RunSettings& settings, Findings* findings)
      : settings_(settings), findings_(findings) {
    // Filled for all 256 values of a one-byte code, so codes without a formula have an entry too,
    // all zeros, and SameAmount never pairs them.
    for (int code = 0; code < 256; code++) factors_[code] = FactorsOf(static_cast<uint8_t>(code));
  }
  void Run();

 private:
  // A record of -1 stands for a finding about the file as a whole rather than one record.
  void Add(Severity s, const char* kind, const std::string& file, int32_t record,
           std::string text) {
    findings_->Add(s, kind, file, record, std::move(text));
  }
  bool LoadStructure();
  void CheckLines();
  bool OpenTurnover();
  void CheckOutputs();
  void Walk();
  // True when lines a and b put the same amount of one account into one
  // column of a statement the run writes.
  bool CountTwice(const StructureLine& a, const StructureLine& b) const {
    // Page and row are left out on purpose of the comparison: two lines on different rows still
    // feed the same column. Statements the run does not write are skipped, as nothing is counted
    // there.
    return a.vykaz == b.vykaz && a.sloup == b.sloup && Produces(settings_, a.vykaz) &&
           SameAmount(factors_[a.typvyp], factors_[b.typvyp]);
  }

  // Held by reference, so the settings must outlive the doctor. Members are built in the order
  // declared: options_ takes the address of message_, and files_ needs settings_ and options_, so
  // the order of these declarations matters.
  const RunSettings& settings_;
  // Every file the doctor opens reports to message_; each step takes what
  // it finds there.
  ErrorCapture message_;
  const Options options_ = ToolOptions(&message_);
  const Pv120Files files_ = Pv120FilesOf(settings_, options_);  // named once, as the run names them
  Findings* findings_;
  std::string structure_name_;
  std::string turnover_name_;
  StructureList lines_;
  std::unique_ptr<RecordFile> turnover_;
  std::array<Factors, 256> factors_;  // per amount code
};

// Goes over the structure twice: first opened here to check its fields against the definition,
// then through LoadStatementStructure, which fills lines_. A missing field only gives a warning
// and loading goes on, while a field error stops before the load. True means that lines_ may be
// used by CheckLines and Walk.
bool Pv120Doctor::LoadStructure() {
  structure_name_ = Shown(WithDataExtension(files_.structure));
  ErrorCapture& message = message_.Restart();
  std::unique_ptr<RecordFile> file =
      RecordFile::Open('R', files_.structure_definition, files_.structure, options_);
  if (file->ErrorCode() != 0 || message.Has()) {
    findings_->Add(Severity::kError, "file", structure_name_, -1,
                   "struktura: " + message.TakeAsRun(),
                   StructureHint(options_.env, "PV120", files_.structure));
    return false;
  }
  std::vector<std::string> missing;
  const int errors = CheckFields(*file, &message_, structure_name_, kStructureFields,
                                 FieldUse::kRead, {}, findings_, &missing);
  for (const std::string& ident : missing) {
    Add(Severity::kWarning, "field", structure_name_, -1,
        "definice nemá položku " + ident + ": PV120 ji u každého řádku struktury čte jako 0");
  }
  // LoadStatementStructure works from the paths, not from this object, so the file is let go
  // before the load.
  file.reset();
  if (errors > 0) return false;
  if (!LoadStatementStructure(files_.structure_definition, files_.structure, &lines_, options_) ||
      message.Has()) {
    Add(Severity::kError, "file", structure_name_, -1, message.TakeAsRun());
    return false;
  }
  return true;
}

void Pv120Doctor::CheckLines() {
  for (const StructureLine& l : lines_) {
    double unused = 0;
    if (l.suau1 > l.suau2) {
      Add(Severity::kWarning, "structure_line", structure_name_, l.record,
          "rozsah " + RangeText(l) + " (SUAU1 > SUAU2) nezahrne žádný účet");
    }
    // Only the return value matters here: it says whether the code has a formula at all, so
    // default amounts are enough.
    if (!LineAmount(l.typvyp, TurnoverValues(), &unused)) {
      Add(Severity::kWarning, "amount_code", structure_name_, l.record,
          "kód částky TYPVYP " + std::to_string(l.typvyp) + " nemá vzorec: buňky řádku (" +
              CellName(l) + ") dostanou 0");
    }
    if (l.vykaz < 1 || l.vykaz > 3) {
      Add(Severity::kWarning, "statement_number", structure_name_, l.record,
          "výkaz VYKAZ " + std::to_string(l.vykaz) + " neexistuje (jen 1, 2, 3): řádek " +
              RangeText(l) + " se nikam nezapíše");
    }
  }
  // Ranges of one statement and column that read the same amount: an
  // account inside both is counted twice in that column.
  for (size_t i = 0; i < lines_.size(); i++) {
    // Starting at i + 1 looks at each pair once, and the finding goes to the record of the line
    // that comes first in lines_. A range that overlaps three others gives three findings.
    for (size_t j = i + 1; j < lines_.size(); j++) {
      const StructureLine& a = lines_[i];
      const StructureLine& b = lines_[j];
      // The common part of both ranges: 211000–261999 and 221000–221999 share 221000–221999. A
      // range with SUAU1 > SUAU2 always ends with low > high, so it is never reported as
      // overlapping.
      const int32_t low = std::max(a.suau1, b.suau1);
      const int32_t high = std::min(a.suau2, b.suau2);
      if (low > high || !CountTwice(a, b)) continue;
      Add(Severity::kWarning, "overlap", structure_name_, a.record,
          "rozsah " + RangeText(a) + " (" + CellName(a) + ") se ve výkazu " +
              std::to_string(a.vykaz) + ", sloupci " + std::to_string(a.sloup) +
              " překrývá s rozsahem " + RangeText(b) + " věty " + std::to_string(b.record) + " (" +
              CellName(b) + "): účty " + AccountText(low) + "–" + AccountText(high) +
              " se započtou dvakrát");
    }
  }
}

// Leaves turnover_ open for Walk on success and resets it on failure. It has to run after
// LoadStructure, since the weight of a missing amount field is judged by the lines in lines_.
bool Pv120Doctor::OpenTurnover() {
  turnover_name_ = Shown(WithDataExtension(files_.turnover));
  ErrorCapture& message = message_.Restart();
  turnover_ = OpenTurnoverFile(files_, options_, nullptr);
  if (turnover_ == nullptr || message.Has()) {
    Add(Severity::kError, "file", turnover_name_, -1, "obraty: " + message.TakeAsRun());
    turnover_.reset();
    return false;
  }
  std::vector<std::string> missing;
  if (CheckFields(*turnover_, &message_, turnover_name_, kTurnoverFields, FieldUse::kRead, {},
                  findings_, &missing) > 0) {
    turnover_.reset();
    return false;
  }
  for (const std::string& ident : missing) {
    if (ident == "MD") {
      Add(Severity::kWarning, "field", turnover_name_, -1,
          "definice nemá položku MD: PV120 čte účet každé věty jako 0");
      continue;
    }
    // The lines whose formula takes this amount get 0 from it.
    size_t amount = 0;
    while (ident != kAmountFields[amount].ident) amount++;
    // `uses` counts lines, `codes` names each code once: affected lines with codes 3, 3 and 5 give
    // 3 uses and the text "3, 5". Lines of statements the run does not write are not counted, so a
    // field that only they need gets a note instead of a warning.
    std::string codes;
    int uses = 0;
    bool seen[256] = {};
    for (const StructureLine& l : lines_) {
      if (!Produces(settings_, l.vykaz) || factors_[l.typvyp][amount] == 0) continue;
      uses++;
      if (seen[l.typvyp]) continue;
      seen[l.typvyp] = true;
      if (!codes.empty()) codes += ", ";
      codes += std::to_string(l.typvyp);
    }
    if (uses > 0) {
      Add(Severity::kWarning, "field", turnover_name_, -1,
          "definice nemá položku " + ident + ": PV120 ji čte jako prázdný text, tedy 0, a " +
              std::to_string(uses) + " řádků struktury s kódy částky " + codes +
              " z ní dostane nesprávné částky");
    } else {
      Add(Severity::kNote, "field", turnover_name_, -1,
          "definice nemá položku " + ident + "; žádný řádek struktury ji nepotřebuje");
    }
  }
  return true;
}

void Pv120Doctor::CheckOutputs() {
  ErrorCapture& message = message_.Restart();
  const PStr clash = StatementOverInput(settings_, files_, options_);
  if (!clash.empty()) {
    Add(Severity::kError, "output_is_input", Shown(clash), -1,
        MessageText(StatementIsInputMessage(clash), MessagePage::kKamenicky, clash));
  }
  // A line of every kind of value the cell record carries.
  StructureLine sample;
  // The negative amount with decimals makes the store check try a sign and a fraction, not just
  // short whole numbers.
  sample.strana = 1;
  sample.rad = 1;
  sample.sloup = 1;
  sample.amount = -1234.56;
  const auto texts = CellRecordTexts(sample);
  std::vector<const char*> idents;
  std::vector<PStr> values;
  for (const CellText& t : texts) {
    idents.push_back(t.ident);
    values.push_back(t.text);
  }
  // Statements are numbered from 1, their paths from 0. A statement that cannot be prepared is
  // reported and the loop goes on, so one pass covers the others as well.
  for (int statement = 1; statement <= 3; statement++) {
    if (!Produces(settings_, statement)) continue;
    const PStr& path = files_.statements[statement - 1];
    const std::string name = Shown(WithDataExtension(path));
    std::unique_ptr<RecordFile> out = PrepareStatementFile(files_, statement, options_, nullptr);
    if (out == nullptr || message.Has()) {
      Add(Severity::kError, "file", name, -1,
          "výkaz " + std::to_string(statement) + ": " + message.TakeAsRun());
      continue;
    }
    CheckFields(*out, &message_, name, idents, FieldUse::kStore, values, findings_, nullptr);
    out.reset();
    if (FileExists(options_.env, WithDataExtension(path))) {
      Add(Severity::kNote, "output_replaced", name, -1,
          "výkaz " + std::to_string(statement) + " existuje a běh ho vytvoří znovu");
    }
  }
  if (settings_.regroup && settings_.statement_type != 3) {
    Add(Severity::kWarning, "regroup", "", -1,
        "šestý argument 4 platí jen s typem výkazu 3: s typem " +
            std::to_string(settings_.statement_type) + " zůstanou vytvořené výkazy prázdné");
  }
}

// Matches each live turnover record against the structure as a run would, looking for accounts
// counted twice in a column and for accounts with amounts that statements 1 and 2 leave out.
// Findings are per record, so an account with several records can be reported several times. Needs
// both lines_ and an open turnover_.
void Pv120Doctor::Walk() {
  const LineIndex index(lines_);
  const TurnoverFields fields(turnover_.get());
  const bool statements12 = Produces(settings_, 1) || Produces(settings_, 2);
  TurnoverValues v;
  ErrorCapture& message = message_.Restart();
  LiveRecords records(turnover_.get());
  while (records.Next()) {
    ReadTurnover(*turnover_, fields, &v);
    message.TakeAsRun();  // a field refused was found above already
    const int32_t n = records.number();
    // The matches are positions in lines_, so lines_ must not change while the index is in use.
    const std::span<const uint32_t> matches = index.Matches(v.account);
    bool covered = false;
    for (size_t i = 0; i < matches.size(); i++) {
      const StructureLine& a = lines_[matches[i]];
      // Set before the amount is looked at: a line that yields 0, or whose code has no formula,
      // still covers the account.
      covered = covered || a.vykaz == 1 || a.vykaz == 2;
      double amount = 0;
      // With a zero amount nothing is doubled. Testing line a is enough, because CountTwice
      // accepts only a line b with the same or the opposite amount.
      if (!LineAmount(a.typvyp, v, &amount) || amount == 0) continue;
      for (size_t j = i + 1; j < matches.size(); j++) {
        const StructureLine& b = lines_[matches[j]];
        if (!CountTwice(a, b)) continue;
        Add(Severity::kWarning, "double_count", turnover_name_, n,
            "účet " + AccountText(v.account) + " se ve výkazu " + std::to_string(a.vykaz) +
                ", sloupci " + std::to_string(a.sloup) + " započte dvakrát: věty struktury " +
                std::to_string(a.record) + " (" + CellName(a) + ") a " + std::to_string(b.record) +
                " (" + CellName(b) + ")");
      }
    }
    bool has_amount = false;
    for (const AmountField& f : kAmountFields) has_amount = has_amount || v.*f.value != 0;
    // Accounts without any amount are passed over, as their absence changes no figure. When
    // neither statement 1 nor 2 is written, coverage is not judged at all.
    if (statements12 && has_amount && !covered) {
      // Account 699999 still gives a warning, 700000 only a note.
      const bool off = v.account >= kFirstOffStatementAccount;
      Add(off ? Severity::kNote : Severity::kWarning,
          off ? "off_statement_account" : "uncovered_account", turnover_name_, n,
          "účet " + AccountText(v.account) +
              " má částky, ale žádný řádek výkazu 1 ani 2 ho nezahrnuje" +
              (off ? " (třída 7 až 9: závěrkový nebo podrozvahový účet)" : ": ve výkazech chybí"));
    }
  }
  // Next() ends the loop both at the end of the file and on a failed read, so the two are told
  // apart here.
  if (records.failed()) {
    Add(Severity::kError, "record", turnover_name_, records.number(), message.TakeAsRun());
  }
}

// The turnover and the outputs are checked even when the structure failed, so that one call shows
// the problems of all files. Only the walk needs both inputs.
void Pv120Doctor::Run() {
  const bool structure_ok = LoadStructure();
  if (structure_ok) CheckLines();
  const bool turnover_ok = OpenTurnover();
  CheckOutputs();
  if (structure_ok && turnover_ok) Walk();
}

}  // namespace

void DoctorPv120(const std::vector<std::string>& args, Findings* findings) {
  const ProgramArgv argv("PV120", args);
  const Pv120Arguments parsed = ParsePv120Arguments(argv.argc(), argv.argv());
  if (parsed.refused) {
    findings->Add(Severity::kError, "command_line", "", -1, MessageText(parsed.refusal));
    return;
  }
  const RunSettings& settings = parsed.settings;
  Env* env = GetEnv();
  // Types 0 and 1 give A, 2 gives B and 3 gives C; the mask keeps the index inside the string.
  // Type 2 with month 03 makes the name P12B03.RDA.
  const char letter = "AABC"[settings.statement_type & 3];
  CheckMonth(settings.month, std::string("P12") + letter + Shown(settings.month) + ".RDA",
             findings);
  CheckPrefix(env, "DEF-PREFIX", settings.definition_prefix, "STRUK21.RDF", findings);
  CheckDataPath(settings.turnover_path, "soubor obratů (OBRATY.RDA)", findings);
  // The doctor keeps a reference into `parsed`, which lives until this function returns.
  Pv120Doctor doctor(settings, findings);
  doctor.Run();
}

}  // namespace pv
