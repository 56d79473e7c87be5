#include "tools/cmd/diff.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "recfile/live_records.h"
#include "support/text.h"
#include "tools/common/field_text.h"
#include "tools/common/key_pairs.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"
#include "tools/common/rda_text.h"
#include "tools/report/report_layout.h"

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
  std::vector<FieldText> fields;
  std::vector<RecordFile::FieldHandle> key;
  std::vector<FieldText> key_texts;
  FieldText::Holder holder;

  RecordFile& file() const { return *data.file; }
  // Brings record n into the buffer; false when it cannot be read.
  bool Read(int32_t n) const {
    file().SeekRecord(n);
    file().ReadRecord();
    return file().ErrorCode() == 0;
  }
  // The text of field i of the record in the buffer, without the blanks
  // that pad it to the field's width; it holds until the next text.
  std::string_view Bare(size_t i) { return TrimBlanksView(fields[i].Text(file(), &holder)); }
  // The texts of the key fields of the record in the buffer into *k, each
  // with its length in front, so that no two keys run together.
  void KeyOf(std::string* k) {
    k->clear();
    for (const FieldText& f : key_texts) {
      const std::string_view t = TrimBlanksView(f.Text(file(), &holder));
      k->push_back(static_cast<char>(static_cast<uint8_t>(t.size())));
      k->append(t);
    }
  }
  // The key of the record in the buffer in `slots` (the place and width of
  // each key field's text) of a key zeroed beforehand, each text without
  // its padding and followed by zeros up to its width; false when a text
  // does not fit its slot or holds a zero byte.
  bool FixedKeyOf(const std::vector<std::pair<size_t, size_t>>& slots, uint8_t* key) {
    for (size_t i = 0; i < key_texts.size(); i++) {
      const std::string_view t = TrimBlanksView(key_texts[i].Text(file(), &holder));
      if (t.size() > slots[i].second) return false;
      for (const char c : t) {
        if (c == 0) return false;
      }
      std::memcpy(key + slots[i].first, t.data(), t.size());
    }
    return true;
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

// The records of B by key, for pairing them with A's: every distinct key
// once in one block of bytes, found by open addressing over its hash, with
// the records that carry it chained in record order through one number per
// record. Its memory is that of the distinct keys and four bytes a record;
// nothing is allocated per record or per key.
class KeyTable {
 public:
  // For up to `records` records. What is set aside for the distinct keys
  // that many records may have is only reserved: memory is taken as keys
  // come.
  explicit KeyTable(size_t records) : next_(records, -1) { entries_.reserve(records); }

  // Adds record r (counted from 0) under `key`; records come in order.
  void Add(std::string_view key, int32_t r) {
    const uint32_t hash = Hash(key);
    if (slots_.empty()) Grow();
    int32_t* slot = Slot(key, hash);
    if (*slot < 0) {
      if (2 * (entries_.size() + 1) > slots_.size()) {
        Grow();
        slot = Slot(key, hash);
      }
      *slot = static_cast<int32_t>(entries_.size());
      entries_.push_back({bytes_.size(), static_cast<uint32_t>(key.size()), hash, r, r});
      bytes_.insert(bytes_.end(), key.begin(), key.end());
      return;
    }
    Entry& e = entries_[static_cast<size_t>(*slot)];
    next_[static_cast<size_t>(e.tail)] = r;
    e.tail = r;
  }
  // The first record of `key` not taken yet, taken; -1 when there is none.
  int32_t Take(std::string_view key) {
    if (slots_.empty()) return -1;
    const int32_t at = *Slot(key, Hash(key));
    if (at < 0) return -1;
    Entry& e = entries_[static_cast<size_t>(at)];
    const int32_t r = e.head;
    if (r >= 0) e.head = next_[static_cast<size_t>(r)];
    return r;
  }
  // The numbers kept a record, for the caller's own use once pairing is
  // done; the table is emptied.
  RecordNumbers Release() {
    entries_ = {};
    slots_ = {};
    bytes_ = {};
    return std::move(next_);
  }

 private:
  struct Entry {
    size_t offset;    // of the key's bytes in bytes_
    uint32_t length;  // of the key
    uint32_t hash;
    int32_t head, tail;  // the first record not taken, the last added
  };
  static uint32_t Hash(std::string_view key) {
    const uint64_t h = std::hash<std::string_view>{}(key);
    return static_cast<uint32_t>(h ^ (h >> 32));
  }
  // The slot that holds `key`, or the empty one where it would go.
  int32_t* Slot(std::string_view key, uint32_t hash) {
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
      int32_t& s = slots_[i];
      if (s < 0) return &s;
      const Entry& e = entries_[static_cast<size_t>(s)];
      if (e.hash == hash && e.length == key.size() &&
          std::memcmp(bytes_.data() + e.offset, key.data(), key.size()) == 0) {
        return &s;
      }
    }
  }
  void Grow() {
    slots_.assign(std::max<size_t>(64, 2 * slots_.size()), -1);
    const size_t mask = slots_.size() - 1;
    for (size_t n = 0; n < entries_.size(); n++) {
      size_t i = entries_[n].hash & mask;
      while (slots_[i] >= 0) i = (i + 1) & mask;
      slots_[i] = static_cast<int32_t>(n);
    }
  }

  std::vector<char> bytes_;
  std::vector<Entry> entries_;
  std::vector<int32_t> slots_;  // -1 empty, else an entry
  RecordNumbers next_;          // the next record of the same key, -1 none
};

// What each record of B is once paired.
constexpr int32_t kAlone = -3;    // pairs with none: only in B
constexpr int32_t kWaiting = -2;  // has a partner in A

// Keys of up to this many bytes are paired by sorting them (SortedKeys).
constexpr size_t kLongestSortedKey = 64;

// Whether two fields give the same text from the same bytes: the same type
// at the same place with the same width, and no list of values.
bool SameText(const FieldDef& x, const FieldDef& y) {
  return x.type == y.type && x.word_index == y.word_index && x.length == y.length &&
         x.width == y.width && x.position == y.position && x.value_list == nullptr &&
         y.value_list == nullptr;
}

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

// --- The figures of statement files -------------------------------------

// A cell of a statement and its figures summed over its records: the
// amount (KCS), and the second amount (KCD) of the rows of accounts that
// the regrouped statement 3 has (page and column 0), as rda statement
// shows them.
struct CellFigure {
  int64_t page = 0, row = 0, column = 0;
  int64_t amount = 0, second = 0;

  bool SameCell(const CellFigure& o) const {
    return page == o.page && row == o.row && column == o.column;
  }
  bool Before(const CellFigure& o) const {
    if (page != o.page) return page < o.page;
    if (row != o.row) return row < o.row;
    return column < o.column;
  }
  bool AccountRow() const { return page == 0 && column == 0; }
};

// The cells of one file, in the order of their pages, rows and columns.
// Records are added as read; whenever they have doubled since the last
// time they are sorted and summed by cell, so that the memory follows the
// distinct cells (40 bytes each), not the records.
class CellFigures {
 public:
  // False, at a sum that does not fit 64 bits, with that cell in *too_large.
  bool Add(const CellFigure& c, CellFigure* too_large) {
    cells_.push_back(c);
    return cells_.size() < std::max<size_t>(2 * summed_, 4096) || Sum(too_large);
  }
  bool Sum(CellFigure* too_large) {
    std::sort(cells_.begin(), cells_.end(),
              [](const CellFigure& x, const CellFigure& y) { return x.Before(y); });
    size_t out = 0;
    for (size_t i = 0; i < cells_.size(); i++) {
      if (out > 0 && cells_[out - 1].SameCell(cells_[i])) {
        CellFigure& c = cells_[out - 1];
        if (!AddAmount(&c.amount, cells_[i].amount) || !AddAmount(&c.second, cells_[i].second)) {
          *too_large = c;
          return false;
        }
        continue;
      }
      cells_[out++] = cells_[i];
    }
    cells_.resize(out);
    summed_ = out;
    return true;
  }
  const std::vector<CellFigure>& cells() const { return cells_; }

 private:
  std::vector<CellFigure> cells_;
  size_t summed_ = 0;  // the cells after the last summing
};

// A difference of one figure of a cell; a side without the cell has none.
struct FigureDifference {
  CellFigure cell;
  bool second = false;  // of KCD, else of KCS
  bool in_a = false, in_b = false;
  int64_t a = 0, b = 0;
};

// The statement a file holds by its name, 1 when the name does not tell.
int StatementNumber(const std::string& path) {
  const int statement = StatementOfName(path);
  return statement != 0 ? statement : 1;
}

// The fields of cells in a file, found as text fields; false when one of
// STRANA, RAD, SLOUP, KCS is missing.
struct CellFields {
  std::vector<FieldText> key;     // STRANA, RAD, SLOUP
  std::vector<FieldText> amount;  // KCS, and KCD when the file has it
  std::string missing;            // the first field missing

  explicit CellFields(const RecordFile& f) {
    const std::vector<const FieldDef*> fields = TextFields(f);
    auto find = [&](const char* ident) -> const FieldDef* {
      for (const FieldDef* d : fields) {
        if (d->ident == PStr(ident)) return d;
      }
      return nullptr;
    };
    for (const char* ident : {"STRANA", "RAD", "SLOUP", "KCS"}) {
      const FieldDef* d = find(ident);
      if (d == nullptr) {
        if (missing.empty()) missing = ident;
        continue;
      }
      (key.size() < 3 && std::string_view(ident) != "KCS" ? key : amount).emplace_back(f, *d);
    }
    if (const FieldDef* d = find("KCD"); d != nullptr && missing.empty())
      amount.emplace_back(f, *d);
  }
  bool complete() const { return missing.empty(); }
};

class Diff {
 public:
  explicit Diff(const DiffOptions& o) : o_(o) {}
  Status Run();

 private:
  Status Open();
  // Compares the records a of A and b of B, both in their buffers.
  void ComparePair(int32_t a, int32_t b);
  // Whether the next difference is listed (--shown), not only counted.
  bool Listing() const { return o_.shown == 0 || shown_.size() < static_cast<size_t>(o_.shown); }
  void Note(Difference d) {
    differences_++;
    if (Listing()) shown_.push_back(std::move(d));
  }
  // The records compared by number or by key; false after a record could
  // not be read (ReadFailed).
  bool ByNumber();
  bool ByKey();
  // The figures of both statement files, cell by cell.
  Status ByCell();
  Status ReadCells(Side& side, CellFigures* out);
  void NoteFigure(FigureDifference d) {
    differences_++;
    if (Listing()) figures_.push_back(d);
  }
  std::string CellName(const CellFigure& c) const;
  void PrintCellsText(Output& out) const;
  void PrintCellsJson(Output& out) const;
  // Keeps the engine's message of record n of a side as failure_; false.
  bool ReadFailed(const Side& side, int32_t n);
  // The records of B from `from` on that pair with records of A from
  // `from` on, A's records read in order and B's once, in order, each held
  // back from its reading until its partner in A comes when it comes
  // earlier than that.
  bool PairRest(int32_t from);
  // The pairs of PairRest by sorted keys of a fixed size: *partner and
  // *state as PairRest sets them; *sorted false, and nothing read that
  // matters, when a key does not fit key_slots_.
  bool PairSorted(int32_t from, RecordNumbers* partner, RecordNumbers* state, bool* sorted);
  void PrintText(Output& out) const;
  void PrintJson(Output& out) const;

  const DiffOptions& o_;
  ErrorCapture capture_;
  Side a_, b_;
  std::vector<std::string> names_;            // the compared fields, UTF-8
  std::vector<std::string> only_a_, only_b_;  // fields of one file alone
  std::vector<Counter> counters_;
  // The place and width of each key field's text in a key of a fixed size,
  // and that size (0: keys are paired through a table).
  std::vector<std::pair<size_t, size_t>> key_slots_;
  size_t key_size_ = 0;
  bool check_total_compared_ = false;
  // Every compared field gives the same text from the same bytes in both
  // files, so that records of equal bytes are equal.
  bool equal_bytes_equal_ = false;
  std::vector<Difference> shown_;
  bool cells_ = false;  // figures of statement files are compared
  std::vector<FigureDifference> figures_;
  int64_t cells_a_ = 0, cells_b_ = 0;
  int64_t differences_ = 0;
  int64_t pairs_ = 0, changed_ = 0, only_in_a_ = 0, only_in_b_ = 0;
  Status failure_;  // of a record that could not be read
};

Status Diff::Open() {
  const std::string def_b = o_.definition_b.empty() ? o_.definition : o_.definition_b;
  if (Status s = OpenDataFile(o_.a, o_.definition, &capture_, &a_.data); !s.ok()) return s;
  if (Status s = OpenDataFile(o_.b, def_b, &capture_, &b_.data); !s.ok()) return s;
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
  auto find = [](const std::vector<const FieldDef*>& fields, const PStr& ident) {
    for (const FieldDef* f : fields) {
      if (f->ident == ident) return f;
    }
    return static_cast<const FieldDef*>(nullptr);
  };
  equal_bytes_equal_ = a_.file().RecordLength() == b_.file().RecordLength();
  for (const FieldDef* f : fields_a) {
    const FieldDef* g = find(fields_b, f->ident);
    if (g == nullptr) {
      only_a_.push_back(KamToUtf8(f->ident.view()));
      continue;
    }
    names_.push_back(KamToUtf8(f->ident.view()));
    a_.fields.emplace_back(a_.file(), *f);
    b_.fields.emplace_back(b_.file(), *g);
    equal_bytes_equal_ = equal_bytes_equal_ && SameText(*f, *g);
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
      return Status::Error("klíčová položka " + name +
                           " není v obou souborech (položky s textovou podobou)");
    }
    a_.key.push_back(a_.file().ResolveField(PStr(kam)));
    b_.key.push_back(b_.file().ResolveField(PStr(kam)));
    a_.key_texts.emplace_back(a_.file(), *find(fields_a, UpperAscii(PStr(kam))));
    b_.key_texts.emplace_back(b_.file(), *find(fields_b, UpperAscii(PStr(kam))));
    // A key field's text is as wide as its field's bytes or its width.
    size_t width = 0;
    for (const FieldDef* f :
         {find(fields_a, UpperAscii(PStr(kam))), find(fields_b, UpperAscii(PStr(kam)))}) {
      width = std::max({width, static_cast<size_t>(std::abs(f->width)),
                        f->type == ftText ? static_cast<size_t>(f->AbsLength()) : 0});
    }
    key_slots_.emplace_back(key_size_, width);
    key_size_ += width;
  }
  // Keys much longer than a record's usual key are paired through a table.
  if (key_size_ > kLongestSortedKey) key_size_ = 0;

  const RecordFile& fa = a_.file();
  const RecordFile& fb = b_.file();
  cells_ = o_.compare == DiffOptions::Compare::kCells ||
           (o_.compare == DiffOptions::Compare::kAuto && o_.key.empty() &&
            CellFields(fa).complete() && CellFields(fb).complete());
  counters_.push_back({"records", "počet vět", fa.RecordCount(), fb.RecordCount()});
  counters_.push_back({"appended", "počet připojených vět", fa.AppendCount(), fb.AppendCount()});
  check_total_compared_ = SameLayout(fa, fb);
  if (check_total_compared_) {
    counters_.push_back({"check_total", "kontrolní součet", fa.CheckTotal(), fb.CheckTotal()});
  }
  return Status();
}

bool Diff::ReadFailed(const Side& side, int32_t n) {
  failure_ = Status::Error(side.data.path + ": věta " + std::to_string(n) + ": " +
                           capture_.Take(side.data.MessagePaths()));
  return false;
}

void Diff::ComparePair(int32_t a, int32_t b) {
  pairs_++;
  if (equal_bytes_equal_ && std::memcmp(a_.file().Buffer(), b_.file().Buffer(),
                                        static_cast<size_t>(a_.file().RecordLength())) == 0) {
    return;
  }
  bool changed = false;
  for (size_t i = 0; i < names_.size(); i++) {
    // Field texts without the blanks that pad them to the field's width.
    const std::string_view bare_a = a_.Bare(i);
    const std::string_view bare_b = b_.Bare(i);
    if (bare_a == bare_b) continue;
    changed = true;
    if (!Listing()) {
      differences_++;
      continue;
    }
    Difference d;
    d.record_a = a;
    d.record_b = b;
    d.field = names_[i];
    d.text_a = KamToUtf8(bare_a);
    d.text_b = KamToUtf8(bare_b);
    if (!a_.key.empty()) d.key = a_.KeyText(o_.key);
    Note(std::move(d));
  }
  if (changed) changed_++;
  if (capture_.Has())
    capture_.Take({});  // a field refused by the engine compares as its empty text
}

bool Diff::ByNumber() {
  const int32_t count_a = a_.file().RecordCount();
  const int32_t count_b = b_.file().RecordCount();
  Progress progress("porovnání vět", std::max(count_a, count_b));
  for (int32_t n = 0; n < std::max(count_a, count_b); n++) {
    progress.Update(n);
    // A record of one file alone is read too: a header that counts
    // records the file does not hold ends the comparison at the first.
    if (n >= count_b) {
      if (!a_.Read(n)) return ReadFailed(a_, n);
      only_in_a_++;
      Note({n, -1, "", "", "", ""});
    } else if (n >= count_a) {
      if (!b_.Read(n)) return ReadFailed(b_, n);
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
  // While both files hold the same keys in the same order, the k-th record
  // of a key in A is the k-th in B too: such records pair by their numbers,
  // with both files read in order. From the first record whose keys differ
  // on the rest are paired by their keys.
  const int32_t count_a = a_.file().RecordCount();
  const int32_t count_b = b_.file().RecordCount();
  Progress progress("porovnání vět", count_a);
  std::string key_a, key_b;
  int32_t n = 0;
  for (; n < std::min(count_a, count_b); n++) {
    progress.Update(n);
    if (!b_.Read(n)) return ReadFailed(b_, n);
    if (!a_.Read(n)) {
      // B is read whole before A when pairing by keys: its failure first.
      for (int32_t m = n + 1; m < count_b; m++) {
        if (!b_.Read(m)) return ReadFailed(b_, m);
      }
      return ReadFailed(a_, n);
    }
    a_.KeyOf(&key_a);
    b_.KeyOf(&key_b);
    if (key_a != key_b) break;
    ComparePair(n, n);
  }
  return PairRest(n);
}

bool Diff::PairSorted(int32_t from, RecordNumbers* partner, RecordNumbers* state, bool* sorted) {
  *sorted = false;
  if (key_size_ == 0) return true;
  const int32_t count_a = a_.file().RecordCount();
  const int32_t count_b = b_.file().RecordCount();
  SortedKeys b(key_size_, static_cast<size_t>(std::max(0, count_b - from)));
  for (int32_t m = from; m < count_b; m++) {
    if (!b_.Read(m)) return ReadFailed(b_, m);
    if (!b_.FixedKeyOf(key_slots_, b.Add())) return true;
  }
  if (capture_.Has()) capture_.Take({});  // a refused key field reads as its empty text
  SortedKeys a(key_size_, static_cast<size_t>(std::max(0, count_a - from)));
  for (int32_t n = from; n < count_a; n++) {
    if (!a_.Read(n)) return ReadFailed(a_, n);
    if (!a_.FixedKeyOf(key_slots_, a.Add())) return true;
  }
  if (capture_.Has()) capture_.Take({});
  {
    KeyWords scratch;
    b.Sort(&scratch);
    a.Sort(&scratch);
  }
  PairKeys(a, b, partner, state);
  a = SortedKeys(0, 0);
  b = SortedKeys(0, 0);
  for (int32_t& m : *partner) {
    if (m >= 0) m += from;
  }
  for (int32_t& s : *state) s = s >= 0 ? kWaiting : kAlone;
  *sorted = true;
  return true;
}

bool Diff::PairRest(int32_t from) {
  const int32_t count_a = a_.file().RecordCount();
  const int32_t count_b = b_.file().RecordCount();
  const size_t rest_b = static_cast<size_t>(std::max(0, count_b - from));
  RecordNumbers partner;
  RecordNumbers state;  // kAlone or kWaiting
  bool sorted = false;
  if (!PairSorted(from, &partner, &state, &sorted)) return false;
  if (!sorted) {
    partner.assign(static_cast<size_t>(std::max(0, count_a - from)), -1);
    KeyTable table(rest_b);
    std::string key;
    for (int32_t m = from; m < count_b; m++) {
      if (!b_.Read(m)) return ReadFailed(b_, m);
      b_.KeyOf(&key);
      table.Add(key, m - from);
    }
    if (capture_.Has()) capture_.Take({});  // a refused key field reads as its empty text
    std::vector<bool> taken(rest_b, false);
    for (int32_t n = from; n < count_a; n++) {
      if (!a_.Read(n)) return ReadFailed(a_, n);
      a_.KeyOf(&key);
      const int32_t m = table.Take(key);
      if (m < 0) continue;
      partner[static_cast<size_t>(n - from)] = m + from;
      taken[static_cast<size_t>(m)] = true;
    }
    if (capture_.Has()) capture_.Take({});
    state = table.Release();
    for (size_t m = 0; m < rest_b; m++) state[m] = taken[m] ? kWaiting : kAlone;
  }

  // B's records that have partners read in order and laid out in A's
  // order; then A in order, each record beside its partner.
  const size_t length = static_cast<size_t>(a_.file().RecordLength());
  PartnerRecords partners(static_cast<size_t>(b_.file().RecordLength()), partner, from, rest_b);
  for (int32_t m = from; m < count_b; m++) {
    if (!partners.Wanted(static_cast<size_t>(m - from))) continue;
    if (!b_.Read(m)) return ReadFailed(b_, m);
    partners.Put(static_cast<size_t>(m - from), b_.file().Buffer());
  }
  Progress progress("porovnání vět", count_a);
  for (int32_t n = from; n < count_a; n++) {
    progress.Update(n);
    if (!a_.Read(n)) return ReadFailed(a_, n);
    const int32_t m = partner[static_cast<size_t>(n - from)];
    if (m < 0) {
      only_in_a_++;
      if (Listing()) {
        Note({n, -1, a_.KeyText(o_.key), "", "", ""});
      } else {
        differences_++;
      }
      continue;
    }
    const uint8_t* record_b = partners.Partner(static_cast<size_t>(n - from));
    if (equal_bytes_equal_ && std::memcmp(a_.file().Buffer(), record_b, length) == 0) {
      pairs_++;  // equal records, as ComparePair finds them
      continue;
    }
    std::memcpy(b_.file().MutableBuffer(), record_b, static_cast<size_t>(b_.file().RecordLength()));
    ComparePair(n, m);
  }
  for (int32_t m = from; m < count_b; m++) {
    if (state[static_cast<size_t>(m - from)] != kAlone) continue;
    only_in_b_++;
    if (!Listing()) {
      differences_++;
      continue;
    }
    if (!b_.Read(m)) return ReadFailed(b_, m);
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
  auto describe = [&out](const Side& s) {
    return out.OneLine(s.data.path) + " (" + (s.file().IsNewFormat() ? "NEW" : "prostý") + ", " +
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
      line +=
          ", " + d.field + ": A „" + out.OneLine(d.text_a) + "“, B „" + out.OneLine(d.text_b) + "“";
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

Status Diff::ReadCells(Side& side, CellFigures* out) {
  RecordFile& f = side.file();
  const CellFields fields(f);
  if (!fields.complete()) {
    return Status::Error(side.data.path + ": není soubor výkazu (definice PV120): chybí položka " +
                         fields.missing);
  }
  Status failure;
  auto number = [&](const FieldText& field, int places, int32_t record, int64_t* value) {
    const std::string_view text = field.Text(f, &side.holder);
    std::string why;
    if (ParseAmount(text, places, value, &why)) return true;
    failure = Status::Error(side.data.path + ": věta " + std::to_string(record) + ": položka " +
                            KamToUtf8(field.handle().ident.view()) + " „" +
                            KamToUtf8(TrimBlanksView(text)) + "“ " + why);
    return false;
  };
  auto too_large = [&](const CellFigure& c) {
    return Status::Error(side.data.path + ": součet buňky (strana " + std::to_string(c.page) +
                         ", řádek " + std::to_string(c.row) + ", sloupec " +
                         std::to_string(c.column) + ") je příliš velký");
  };
  if (capture_.Has()) capture_.Take({});
  LiveRecords records(&f);
  CellFigure bad;
  while (records.Next([&] { return !capture_.Has(); })) {
    if (capture_.Has()) capture_.Take({});  // a "VM" of another type counts as live
    const int32_t n = records.number();
    CellFigure c;
    if (!number(fields.key[0], 0, n, &c.page) || !number(fields.key[1], 0, n, &c.row) ||
        !number(fields.key[2], 0, n, &c.column) || !number(fields.amount[0], 2, n, &c.amount)) {
      return failure;
    }
    if (fields.amount.size() > 1 && c.AccountRow() && !number(fields.amount[1], 2, n, &c.second)) {
      return failure;
    }
    if (!out->Add(c, &bad)) return too_large(bad);
  }
  if (records.failed()) {
    ReadFailed(side, records.number());
    return failure_;
  }
  return out->Sum(&bad) ? Status() : too_large(bad);
}

Status Diff::ByCell() {
  CellFigures a, b;
  if (Status s = ReadCells(a_, &a); !s.ok()) return s;
  if (Status s = ReadCells(b_, &b); !s.ok()) return s;
  const std::vector<CellFigure>& x = a.cells();
  const std::vector<CellFigure>& y = b.cells();
  cells_a_ = static_cast<int64_t>(x.size());
  cells_b_ = static_cast<int64_t>(y.size());
  size_t i = 0, j = 0;
  while (i < x.size() || j < y.size()) {
    FigureDifference d;
    if (j == y.size() || (i < x.size() && x[i].Before(y[j]))) {
      d.cell = x[i++];
      d.in_a = true;
      d.a = d.cell.amount;
      only_in_a_++;
      NoteFigure(d);
      continue;
    }
    if (i == x.size() || y[j].Before(x[i])) {
      d.cell = y[j++];
      d.in_b = true;
      d.b = d.cell.amount;
      only_in_b_++;
      NoteFigure(d);
      continue;
    }
    const CellFigure& p = x[i++];
    const CellFigure& q = y[j++];
    pairs_++;
    if (p.amount != q.amount) NoteFigure({p, false, true, true, p.amount, q.amount});
    if (p.second != q.second) NoteFigure({p, true, true, true, p.second, q.second});
    if (p.amount != q.amount || p.second != q.second) changed_++;
  }
  return Status();
}

std::string Diff::CellName(const CellFigure& c) const {
  return "výkaz " + std::to_string(StatementNumber(a_.data.path)) + ", strana " +
         std::to_string(c.page) + ", řádek " + std::to_string(c.row) + ", sloupec " +
         std::to_string(c.column);
}

void Diff::PrintCellsText(Output& out) const {
  auto describe = [](const Side& s) {
    return s.data.path + " (" + (s.file().IsNewFormat() ? "NEW" : "prostý") + ", " +
           CountOf(s.file().RecordCount(), "věta", "věty", "vět") + ")\n";
  };
  auto figure = [](bool has, int64_t v) {
    return has ? AmountText(v, 2, NumberStyle::kCzech) : std::string("–");
  };
  out << "A: " << describe(a_) << "B: " << describe(b_);
  for (const FigureDifference& d : figures_) {
    out << CellName(d.cell) << (d.second ? ", KCD" : "") << ": " << figure(d.in_a, d.a) << " → "
        << figure(d.in_b, d.b) << "\n";
  }
  if (differences_ > static_cast<int64_t>(figures_.size())) {
    out << "… a " << std::to_string(differences_ - static_cast<int64_t>(figures_.size()))
        << " dalších rozdílů čísel (všechny ukáže --shown 0)\n";
  }
  out << "souhrn: buňky výkazu, v A " << std::to_string(cells_a_) << ", v B "
      << std::to_string(cells_b_) << ", změněno " << std::to_string(changed_) << ", jen v A "
      << std::to_string(only_in_a_) << ", jen v B " << std::to_string(only_in_b_) << "\n";
}

void Diff::PrintCellsJson(Output& out) const {
  auto figure = [](bool has, int64_t v) {
    return has ? AmountText(v, 2, NumberStyle::kPlain) : std::string("null");
  };
  std::string s = "{\n  \"a\": " + JsonString(a_.data.path) +
                  ",\n  \"b\": " + JsonString(b_.data.path) +
                  ",\n  \"compared\": \"cells\",\n  \"differences\": [";
  for (size_t i = 0; i < figures_.size(); i++) {
    const FigureDifference& d = figures_[i];
    s += i > 0 ? ",\n    {" : "\n    {";
    s += "\"statement\": " + std::to_string(StatementNumber(a_.data.path)) +
         ", \"page\": " + std::to_string(d.cell.page) + ", \"row\": " + std::to_string(d.cell.row) +
         ", \"column\": " + std::to_string(d.cell.column) +
         ", \"figure\": " + (d.second ? "\"KCD\"" : "\"KCS\"") + ", \"a\": " + figure(d.in_a, d.a) +
         ", \"b\": " + figure(d.in_b, d.b) + "}";
  }
  s += figures_.empty() ? "],\n" : "\n  ],\n";
  s += "  \"differences_total\": " + std::to_string(differences_) +
       ",\n  \"cells_a\": " + std::to_string(cells_a_) +
       ", \"cells_b\": " + std::to_string(cells_b_) + ", \"changed\": " + std::to_string(changed_) +
       ", \"only_in_a\": " + std::to_string(only_in_a_) +
       ", \"only_in_b\": " + std::to_string(only_in_b_) + ",\n";
  out << s;
}

Status Diff::Run() {
  if (Status s = Open(); !s.ok()) return s;
  if (cells_) {
    if (Status s = ByCell(); !s.ok()) return s;
  } else if (!(o_.key.empty() ? ByNumber() : ByKey())) {
    return failure_;
  }
  bool counters_differ = false;
  for (const Counter& c : counters_) counters_differ = counters_differ || c.a != c.b;
  const bool equal =
      differences_ == 0 && (cells_ || (only_a_.empty() && only_b_.empty() && !counters_differ));
  Output out;
  if (o_.json) {
    if (cells_) {
      PrintCellsJson(out);
    } else {
      PrintJson(out);
    }
    out << std::string("  \"equal\": ") + (equal ? "true" : "false") + "\n}\n";
  } else {
    if (cells_) {
      PrintCellsText(out);
    } else {
      PrintText(out);
    }
    out << (equal ? "soubory jsou shodné\n" : "soubory se liší\n");
  }
  a_.file().Close();
  b_.file().Close();
  if (!out.Flush()) return OutputRefused();
  return equal ? Status() : Status::ProblemsShown();
}

}  // namespace

const char kDiffUsage[] =
    "Použití: rda diff A B [--def DEFINICE.RDF] [--def-b DEFINICE.RDF] [--key POLOŽKY]\n"
    "                      [--cells | --records] [--format text|json] [--shown N]\n"
    "\n"
    "Porovná věty dvou datových souborů (prostých i NEW, i s různými definicemi):\n"
    "položky se párují podle identifikátorů a porovnávají se jejich texty bez\n"
    "mezer, jimiž je modul doplňuje na šířku položky. Věty se párují podle čísel,\n"
    "s --key podle textů klíčových položek. Počítají se všechny věty, i smazané\n"
    "(smazání je rozdíl položky VM). Zvlášť se porovnají počítadla (počet vět,\n"
    "připojených vět) a kontrolní součet; čas vytvoření v hlavičce NEW se\n"
    "neporovnává.\n"
    "\n"
    "Dva soubory výkazů (položky STRANA, RAD, SLOUP a KCS) se porovnají podle\n"
    "čísel, jak je sečte rda statement: buňku po buňce, např. „výkaz 1, strana 1,\n"
    "řádek 4, sloupec 1: 709 014,38 → 1 327 681,48“; buňka jen v jednom souboru\n"
    "má na druhé straně „–“.\n"
    "\n"
    "  --def DEFINICE.RDF    definice prostých souborů (jinak .RDF vedle každého)\n"
    "  --def-b DEFINICE.RDF  jiná definice prostého souboru B\n"
    "  --key POLOŽKY         klíčové položky oddělené čárkou, např. ZV,HS,VY,MD\n"
    "  --cells               porovnat čísla buněk výkazu (u souborů výkazů výchozí)\n"
    "  --records             porovnat věty i u souborů výkazů\n"
    "  --format text         rozdíly a souhrn pro člověka (výchozí)\n"
    "  --format json         totéž jako objekt JSON\n"
    "  --shown N             kolik rozdílů vět vypsat (výchozí 20, 0 všechny)\n"
    "\n"
    "Příklad (výstupy staré instalace proti novým):\n"
    "  rda diff stare/P12A03.RDA data/P12A03.RDA\n"
    "\n"
    "Návratový kód: 0 shodné, 1 liší se nebo chyba, 2 chybné použití.\n";

Status DiffCommand(SubcommandCall& call) {
  static constexpr Option kOptions[] = {{"--def", true},     {"--def-b", true}, {"--key", true},
                                        {"--format", true},  {"--shown", true}, {"--cells", false},
                                        {"--records", false}};
  if (Status s = call.Read(kOptions, 2, "rda diff čeká právě dva datové soubory"); !s.ok())
    return s;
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
  if (call.Flag("--cells") && (call.Flag("--records") || !o.key.empty())) {
    return call.UsageError("--cells porovná čísla výkazů, ne věty: bez --records a --key");
  }
  if (call.Flag("--cells")) o.compare = DiffOptions::Compare::kCells;
  if (call.Flag("--records")) o.compare = DiffOptions::Compare::kRecords;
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

Status RunDiff(const DiffOptions& options) {
  Diff diff(options);
  return diff.Run();
}

}  // namespace pv
