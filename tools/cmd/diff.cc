#include "tools/cmd/diff.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "support/text.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"

namespace pv {

namespace {

struct Difference {
  int32_t record_a = -1;  // -1: the record is only in B
  int32_t record_b = -1;  // -1: only in A
  std::string key;        // "MD 022100" with --key
  std::string field;      // empty for a record only in one file
  std::string text_a, text_b;
};

struct Counter {
  const char* name;  // JSON name
  const char* text;  // what the text form calls it
  int64_t a, b;
};

// One of the two files: open, with the fields compared and the key fields
// resolved once.
struct Side {
  DataFile data;
  std::vector<RecordFile::FieldHandle> fields;
  std::vector<RecordFile::FieldHandle> key;

  RecordFile& file() const { return *data.file; }
  // Brings record n into the buffer; false when it cannot be read.
  bool Read(int32_t n) const {
    file().SeekRecord(n);
    file().ReadRecord();
    return file().ErrorCode() == 0;
  }
  // The texts of the key fields of the record in the buffer, each with its
  // length in front, so that no two keys run together.
  std::string KeyOf() const {
    std::string k;
    for (const RecordFile::FieldHandle& h : key) {
      const PStr text = file().GetField(h);
      const std::string_view t = TrimBlanksView(text.view());
      k += std::to_string(t.size());
      k += ':';
      k.append(t);
    }
    return k;
  }
  // The key as a person reads it: "MD 022100".
  std::string KeyText(const std::vector<std::string>& names) const {
    std::string k;
    for (size_t i = 0; i < key.size(); i++) {
      if (i > 0) k += ", ";
      const PStr text = file().GetField(key[i]);
      k += names[i] + " " + KamToUtf8(TrimBlanksView(text.view()));
    }
    return k;
  }
};

bool SameLayout(const RecordFile& a, const RecordFile& b) {
  if (a.RecordLength() != b.RecordLength() || a.Fields().size() != b.Fields().size()) return false;
  for (size_t i = 0; i < a.Fields().size(); i++) {
    const FieldDef& x = a.Fields()[i];
    const FieldDef& y = b.Fields()[i];
    if (x.type != y.type || x.word_index != y.word_index || x.length != y.length ||
        x.position != y.position) {
      return false;
    }
  }
  return true;
}

class Diff {
 public:
  explicit Diff(const DiffOptions& o) : o_(o) {}
  int Run();

 private:
  bool Open();
  // Compares the records a of A and b of B, both in their buffers.
  void ComparePair(int32_t a, int32_t b);
  // Whether the next difference is listed (--shown), not only counted.
  bool Listing() const { return o_.shown == 0 || shown_.size() < static_cast<size_t>(o_.shown); }
  void Note(Difference d) {
    differences_++;
    if (Listing()) shown_.push_back(std::move(d));
  }
  bool ByNumber();
  bool ByKey();
  bool ReadFailed(const Side& side, int32_t n);
  void PrintText(Output& out) const;
  void PrintJson(Output& out) const;

  const DiffOptions& o_;
  ErrorCapture capture_;
  Side a_, b_;
  std::vector<std::string> names_;            // the compared fields, UTF-8
  std::vector<std::string> only_a_, only_b_;  // fields of one file alone
  std::vector<Counter> counters_;
  bool check_total_compared_ = false;
  std::vector<Difference> shown_;
  int64_t differences_ = 0;
  int64_t pairs_ = 0, changed_ = 0, only_in_a_ = 0, only_in_b_ = 0;
};

bool Diff::Open() {
  std::string error;
  const std::string def_b = o_.definition_b.empty() ? o_.definition : o_.definition_b;
  if (!OpenDataFile(o_.a, o_.definition, &capture_, &a_.data, &error) ||
      !OpenDataFile(o_.b, def_b, &capture_, &b_.data, &error)) {
    PrintError(error);
    return false;
  }
  a_.file().SetBlockIo(true);
  b_.file().SetBlockIo(true);
  const std::vector<const FieldDef*> fields_a = TextFields(a_.file());
  const std::vector<const FieldDef*> fields_b = TextFields(b_.file());
  auto has = [](const std::vector<const FieldDef*>& fields, const PStr& ident) {
    for (const FieldDef* f : fields) {
      if (f->ident == ident) return true;
    }
    return false;
  };
  for (const FieldDef* f : fields_a) {
    if (!has(fields_b, f->ident)) {
      only_a_.push_back(KamToUtf8(f->ident.view()));
      continue;
    }
    names_.push_back(KamToUtf8(f->ident.view()));
    a_.fields.push_back(a_.file().ResolveField(f->ident));
    b_.fields.push_back(b_.file().ResolveField(f->ident));
  }
  for (const FieldDef* f : fields_b) {
    if (!has(fields_a, f->ident)) only_b_.push_back(KamToUtf8(f->ident.view()));
  }
  for (const std::string& name : o_.key) {
    std::string kam;
    size_t bad_char = 0;
    std::string bad;
    const bool known = Utf8ToKamStrict(name, &kam, &bad_char, &bad) &&
                       has(fields_a, UpperAscii(PStr(kam))) && has(fields_b, UpperAscii(PStr(kam)));
    if (!known) {
      PrintError("klíčová položka " + name + " není v obou souborech (položky s textovou podobou)");
      return false;
    }
    a_.key.push_back(a_.file().ResolveField(PStr(kam)));
    b_.key.push_back(b_.file().ResolveField(PStr(kam)));
  }

  const RecordFile& fa = a_.file();
  const RecordFile& fb = b_.file();
  counters_.push_back({"records", "počet vět", fa.RecordCount(), fb.RecordCount()});
  counters_.push_back({"appended", "počet připojených vět", fa.AppendCount(), fb.AppendCount()});
  check_total_compared_ = SameLayout(fa, fb);
  if (check_total_compared_) {
    counters_.push_back({"check_total", "kontrolní součet", fa.CheckTotal(), fb.CheckTotal()});
  }
  return true;
}

bool Diff::ReadFailed(const Side& side, int32_t n) {
  PrintError(side.data.path + ": věta " + std::to_string(n) + ": " +
             capture_.Take(side.data.MessagePaths()));
  return false;
}

void Diff::ComparePair(int32_t a, int32_t b) {
  pairs_++;
  bool changed = false;
  for (size_t i = 0; i < names_.size(); i++) {
    const PStr text_a = a_.file().GetField(a_.fields[i]);
    const PStr text_b = b_.file().GetField(b_.fields[i]);
    // Field texts without the blanks that pad them to the field's width.
    const std::string_view bare_a = TrimBlanksView(text_a.view());
    const std::string_view bare_b = TrimBlanksView(text_b.view());
    if (bare_a == bare_b) continue;
    changed = true;
    if (!Listing()) {
      differences_++;
      continue;
    }
    Difference d;
    d.record_a = a;
    d.record_b = b;
    if (!a_.key.empty()) d.key = a_.KeyText(o_.key);
    d.field = names_[i];
    d.text_a = KamToUtf8(bare_a);
    d.text_b = KamToUtf8(bare_b);
    Note(std::move(d));
  }
  if (changed) changed_++;
  capture_.Take({});  // a field refused by the engine compares as its empty text
}

bool Diff::ByNumber() {
  const int32_t count_a = a_.file().RecordCount();
  const int32_t count_b = b_.file().RecordCount();
  Progress progress("porovnání vět", std::max(count_a, count_b));
  for (int32_t n = 0; n < std::max(count_a, count_b); n++) {
    progress.Update(n);
    if (n >= count_b) {
      only_in_a_++;
      Note({n, -1, "", "", "", ""});
    } else if (n >= count_a) {
      only_in_b_++;
      Note({-1, n, "", "", "", ""});
    } else {
      if (!a_.Read(n)) return ReadFailed(a_, n);
      if (!b_.Read(n)) return ReadFailed(b_, n);
      ComparePair(n, n);
    }
  }
  return true;
}

bool Diff::ByKey() {
  // The records of each key of B, in record order; the k-th record of a key
  // in A pairs with the k-th of B.
  struct Waiting {
    std::vector<int32_t> records;
    size_t next = 0;  // the first not yet paired
  };
  std::unordered_map<std::string, Waiting> in_b;
  const int32_t count_b = b_.file().RecordCount();
  for (int32_t n = 0; n < count_b; n++) {
    if (!b_.Read(n)) return ReadFailed(b_, n);
    in_b[b_.KeyOf()].records.push_back(n);
  }
  // B is read in the order of A's keys from here on: one record a read.
  b_.file().SetBlockIo(false);
  std::vector<bool> paired(static_cast<size_t>(count_b), false);
  const int32_t count_a = a_.file().RecordCount();
  Progress progress("porovnání vět", count_a);
  for (int32_t n = 0; n < count_a; n++) {
    progress.Update(n);
    if (!a_.Read(n)) return ReadFailed(a_, n);
    auto it = in_b.find(a_.KeyOf());
    if (it == in_b.end() || it->second.next == it->second.records.size()) {
      only_in_a_++;
      Note({n, -1, a_.KeyText(o_.key), "", "", ""});
      continue;
    }
    const int32_t m = it->second.records[it->second.next++];
    paired[static_cast<size_t>(m)] = true;
    if (!b_.Read(m)) return ReadFailed(b_, m);
    ComparePair(n, m);
  }
  for (int32_t m = 0; m < count_b; m++) {
    if (paired[static_cast<size_t>(m)]) continue;
    if (!b_.Read(m)) return ReadFailed(b_, m);
    only_in_b_++;
    Note({-1, m, b_.KeyText(o_.key), "", "", ""});
  }
  return true;
}

std::string RecordName(const Difference& d) {
  if (d.record_b < 0) return "věta " + std::to_string(d.record_a);
  if (d.record_a < 0) return "věta " + std::to_string(d.record_b);
  if (d.record_a == d.record_b) return "věta " + std::to_string(d.record_a);
  return "věta " + std::to_string(d.record_a) + " (v B věta " + std::to_string(d.record_b) + ")";
}

void Diff::PrintText(Output& out) const {
  auto describe = [](const Side& s) {
    return s.data.path + " (" + (s.file().IsNewFormat() ? "NEW" : "prostý") + ", " +
           CountOf(s.file().RecordCount(), "věta", "věty", "vět") + ")\n";
  };
  out << "A: " << describe(a_) << "B: " << describe(b_);
  for (const std::string& f : only_a_) out << "položka " << f << " je jen v A\n";
  for (const std::string& f : only_b_) out << "položka " << f << " je jen v B\n";
  for (const Difference& d : shown_) {
    std::string line = RecordName(d);
    if (!d.key.empty()) line += ", klíč " + d.key;
    if (d.record_b < 0) {
      line += ": jen v A";
    } else if (d.record_a < 0) {
      line += ": jen v B";
    } else {
      line += ", " + d.field + ": A „" + d.text_a + "“, B „" + d.text_b + "“";
    }
    out << line << "\n";
  }
  if (differences_ > static_cast<int64_t>(shown_.size())) {
    out << "… a " << std::to_string(differences_ - static_cast<int64_t>(shown_.size()))
        << " dalších rozdílů vět (všechny ukáže --shown 0)\n";
  }
  for (const Counter& c : counters_) {
    if (c.a != c.b) {
      out << "počítadla: " << c.text << " A " << std::to_string(c.a) << ", B "
          << std::to_string(c.b) << "\n";
    }
  }
  if (!check_total_compared_) {
    out << "počítadla: kontrolní součet neporovnán (definice kladou položky jinak)\n";
  }
  out << "souhrn: " << CountOf(pairs_, "dvojice vět", "dvojice vět", "dvojic vět") << ", změněno "
      << std::to_string(changed_) << ", jen v A " << std::to_string(only_in_a_) << ", jen v B "
      << std::to_string(only_in_b_) << "\n";
}

void Diff::PrintJson(Output& out) const {
  auto names = [](const std::vector<std::string>& v) {
    std::string s = "[";
    for (size_t i = 0; i < v.size(); i++) {
      if (i > 0) s += ", ";
      s += JsonString(v[i]);
    }
    return s + "]";
  };
  auto record = [](int32_t n) { return n < 0 ? std::string("null") : std::to_string(n); };
  std::string s = "{\n  \"a\": " + JsonString(a_.data.path) +
                  ",\n  \"b\": " + JsonString(b_.data.path) +
                  ",\n  \"fields_only_in_a\": " + names(only_a_) +
                  ",\n  \"fields_only_in_b\": " + names(only_b_) + ",\n  \"differences\": [";
  for (size_t i = 0; i < shown_.size(); i++) {
    const Difference& d = shown_[i];
    s += i > 0 ? ",\n    {" : "\n    {";
    s += "\"record_a\": " + record(d.record_a) + ", \"record_b\": " + record(d.record_b);
    if (!d.key.empty()) s += ", \"key\": " + JsonString(d.key);
    if (d.record_a < 0 || d.record_b < 0) {
      s += std::string(", \"only_in\": ") + (d.record_b < 0 ? "\"a\"" : "\"b\"");
    } else {
      s += ", \"field\": " + JsonString(d.field) + ", \"text_a\": " + JsonString(d.text_a) +
           ", \"text_b\": " + JsonString(d.text_b);
    }
    s += "}";
  }
  s += shown_.empty() ? "],\n" : "\n  ],\n";
  s += "  \"differences_total\": " + std::to_string(differences_) + ",\n  \"counters\": {";
  for (size_t i = 0; i < counters_.size(); i++) {
    const Counter& c = counters_[i];
    if (i > 0) s += ", ";
    s += std::string("\"") + c.name + "\": {\"a\": " + std::to_string(c.a) +
         ", \"b\": " + std::to_string(c.b) + "}";
  }
  s += "},\n  \"check_total_compared\": " + std::string(check_total_compared_ ? "true" : "false");
  s += ",\n  \"pairs\": " + std::to_string(pairs_) + ", \"changed\": " + std::to_string(changed_) +
       ", \"only_in_a\": " + std::to_string(only_in_a_) +
       ", \"only_in_b\": " + std::to_string(only_in_b_) + ",\n";
  out << s;
}

int Diff::Run() {
  if (!Open()) return 1;
  if (!(o_.key.empty() ? ByNumber() : ByKey())) return 1;
  bool counters_differ = false;
  for (const Counter& c : counters_) counters_differ = counters_differ || c.a != c.b;
  const bool equal = differences_ == 0 && only_a_.empty() && only_b_.empty() && !counters_differ;
  Output out;
  if (o_.json) {
    PrintJson(out);
    out << std::string("  \"equal\": ") + (equal ? "true" : "false") + "\n}\n";
  } else {
    PrintText(out);
    out << (equal ? "soubory jsou shodné\n" : "soubory se liší\n");
  }
  a_.file().Close();
  b_.file().Close();
  if (!out.Flush()) {
    PrintError("výstup nelze zapsat");
    return 1;
  }
  return equal ? 0 : 1;
}

}  // namespace

const char kDiffUsage[] =
    "Použití: rda diff A B [--def DEFINICE.RDF] [--def-b DEFINICE.RDF] [--key POLOŽKY]\n"
    "                      [--format text|json] [--shown N]\n"
    "\n"
    "Porovná věty dvou datových souborů (prostých i NEW, i s různými definicemi):\n"
    "položky se párují podle identifikátorů a porovnávají se jejich texty bez\n"
    "mezer, jimiž je modul doplňuje na šířku položky. Věty se párují podle čísel,\n"
    "s --key podle textů klíčových položek. Počítají se všechny věty, i smazané\n"
    "(smazání je rozdíl položky VM). Zvlášť se porovnají počítadla (počet vět,\n"
    "připojených vět) a kontrolní součet; čas vytvoření v hlavičce NEW se\n"
    "neporovnává.\n"
    "\n"
    "  --def DEFINICE.RDF    definice prostých souborů (jinak .RDF vedle každého)\n"
    "  --def-b DEFINICE.RDF  jiná definice prostého souboru B\n"
    "  --key POLOŽKY         klíčové položky oddělené čárkou, např. ZV,HS,VY,MD\n"
    "  --format text         rozdíly a souhrn pro člověka (výchozí)\n"
    "  --format json         totéž jako objekt JSON\n"
    "  --shown N             kolik rozdílů vět vypsat (výchozí 20, 0 všechny)\n"
    "\n"
    "Příklad (výstupy staré instalace proti novým):\n"
    "  rda diff stare/P12A03.RDA data/P12A03.RDA\n"
    "\n"
    "Návratový kód: 0 shodné, 1 liší se nebo chyba, 2 chybné použití.\n";

int DiffCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {
      {"--def", true}, {"--def-b", true}, {"--key", true}, {"--format", true}, {"--shown", true}};
  int exit_code = 0;
  if (!call.Read(kOptions, 2, "rda diff čeká právě dva datové soubory", &exit_code)) {
    return exit_code;
  }
  DiffOptions o;
  o.a = call.positional()[0];
  o.b = call.positional()[1];
  o.definition = call.Value("--def");
  o.definition_b = call.Value("--def-b");
  const std::string key = call.Value("--key");
  for (size_t begin = 0; !key.empty() && begin <= key.size();) {
    const size_t comma = std::min(key.find(',', begin), key.size());
    const std::string name = key.substr(begin, comma - begin);
    if (name.empty()) return call.UsageError("prázdný identifikátor v --key " + key);
    o.key.push_back(name);
    begin = comma + 1;
  }
  const std::string format = call.Value("--format");
  if (format == "json") {
    o.json = true;
  } else if (!format.empty() && format != "text") {
    return call.UsageError("neznámý formát " + format + " (text nebo json)");
  }
  if (call.Flag("--shown") && !ParseShown(call.Value("--shown"), &o.shown)) {
    return call.UsageError("--shown čeká počet: " + call.Value("--shown"));
  }
  return RunDiff(o);
}

int RunDiff(const DiffOptions& options) {
  Diff diff(options);
  return diff.Run();
}

}  // namespace pv
