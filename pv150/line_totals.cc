#include "pv150/line_totals.h"

#include <cstring>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "codec/field_def.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/number_text.h"
#include "support/text.h"

namespace pv {

namespace {

// Each posting is evaluated in an extended format and rounded to a double
// once, when the total is stored: (total + KM) - KD keeps the digits that a
// double would lose between the two steps.
static_assert(std::numeric_limits<long double>::digits >= 64,
              "line totals need an extended format with a 64-bit mantissa");

void Post(LineTotals* totals, int line, char sign, double km, double kd) {
  long double sum = totals->total[line];
  switch (sign) {
    case '1': sum = (sum + km) - kd; break;
    case '2': sum = (sum + kd) - km; break;
    case '3': sum = sum + km; break;
    case '4': sum = sum + kd; break;
    default: return;
  }
  totals->total[line] = static_cast<double>(sum);
}

bool SameAmount(const PStr& a, const PStr& b) {
  return TextToReal(TrimBlanks(a)).value == TextToReal(TrimBlanks(b)).value;
}

// The amount of a total stored into KM: the number of its text, stored
// straight from its digits where the field allows it.
class TotalAmount {
 public:
  explicit TotalAmount(double total)
      : plain_(QuickHundredths(total, &number_) || RealToPlainNumber(total, 2, &number_)),
        text_(plain_ ? PStr() : TotalText(total)) {}

  // TotalText(total).
  PStr Text() const { return plain_ ? PlainNumberText(number_) : text_; }

  // Stores the amount into the field; true when it went straight into a
  // decimal field of two decimals whose words hold all of its digits
  // (`whole_below`, 0 for any other field): the field then reads back the
  // amount's digits, so that it holds the amount (HeldBy).
  bool Store(RecordFile* file, const RecordFile::FieldHandle& field, uint64_t whole_below) const {
    if (plain_ && file->PutFieldNumber(field, number_)) return number_.digits < whole_below;
    file->PutField(field, Text());
    return false;
  }

  // True when the field reads back the amount of the text.
  bool HeldBy(RecordFile* file, const RecordFile::FieldHandle& field) const {
    double stored;
    PStr stored_text;
    // A field read through its text compares by the texts without blanks.
    if (!file->GetFieldAsReal(field, &stored, &stored_text)) return SameAmount(stored_text, Text());
    // The number of the text, without making it where one division gives
    // what reading it gives.
    double value;
    if (plain_ && ScaledToReal(number_.digits, number_.decimals, &value)) {
      return stored == (number_.negative ? -value : value);
    }
    return stored == TextToReal(Text()).value;
  }

 private:
  PlainNumber number_;
  bool plain_;
  PStr text_;
};

}  // namespace

void AddToLines(const RangeEntry& entry, double km, double kd, LineTotals* totals) {
  AddToLines(entry.postings, km, kd, totals);
}

void AddToLines(const Posting* postings, double km, double kd, LineTotals* totals) {
  for (int k = 0; k < 4; k++) {
    if (postings[k].sign != '0') Post(totals, postings[k].line, postings[k].sign, km, kd);
  }
}

OutputFile::OutputFile(RecordFile* f)
    : file(f),
      zv(f->ResolveField(kOutputFields[0])),
      hs(f->ResolveField(kOutputFields[1])),
      vy(f->ResolveField(kOutputFields[2])),
      md(f->ResolveField(kOutputFields[3])),
      km(f->ResolveField(kOutputFields[4])),
      kd(f->ResolveField(kOutputFields[5])) {
  struct Span {
    size_t begin, end;
  };
  std::vector<Span> spans;
  for (const RecordFile::FieldHandle* h : {&zv, &hs, &vy, &kd, &md, &km}) {
    const std::span<const uint8_t> b = f->FieldBytes(*h);
    if (b.empty()) return;  // missing or refused: every record stores every field
    const size_t begin = static_cast<size_t>(b.data() - f->Buffer());
    spans.push_back({begin, begin + b.size()});
  }
  const size_t length = static_cast<size_t>(f->RecordLength());
  spans.push_back({length - 2, length});  // the check word
  bool apart = true;
  for (size_t i = 0; i < spans.size(); i++) {
    for (size_t j = i + 1; j < spans.size(); j++) {
      if (spans[i].begin < spans[j].end && spans[j].begin < spans[i].end) {
        if (i < 4) return;
        apart = false;
      }
    }
  }
  keys_stay = true;
  fields_apart = apart;
  if (!apart) return;
  md_begin = spans[4].begin;
  md_size = spans[4].end - spans[4].begin;
  const FieldDef& amount = f->Fields()[static_cast<size_t>(km.index)];
  if (amount.type == ftDecimal && amount.AbsLength() <= 4 && amount.Decimals() == 2) {
    km_whole_below = 1;
    for (int i = 0; i < amount.AbsLength(); i++) km_whole_below *= 10000;
  }
}

void OutputFile::PutLine(int line) {
  // The bytes of MD after a line's number was stored: no other field and
  // not the check word share them, so storing the number again would give
  // them again.
  LineBytes& kept = line_bytes[static_cast<size_t>(line)];
  uint8_t* at = file->MutableBuffer() + md_begin;
  if (kept.known) {
    std::memcpy(at, kept.bytes.data(), md_size);
    return;
  }
  file->PutField(md, IntToText(line, 0));  // trimmed IntToText(line, 6)
  if (fields_apart && md_size <= kept.bytes.size() && file->ErrorCode() == 0) {
    std::memcpy(kept.bytes.data(), at, md_size);
    kept.known = true;
  }
}

// The width only puts blanks in front, which are trimmed away again.
PStr TotalText(double total) { return RealToText(total, 0, 2); }

bool FlushGroup(LineTotals* totals, GroupKeys* previous, const GroupKeys& current,
                OutputFile* out) {
  RecordFile* file = out->file;
  bool keys_stored = false;
  for (int line = 1; line <= kSummaryLines; line++) {
    if (totals->total[line] == 0.0) continue;
    const TotalAmount amount(totals->total[line]);
    if (!keys_stored) {
      out->copied_keys_known = false;
      file->PutField(out->zv, previous->zv);
      file->PutField(out->hs, previous->hs);
      file->PutField(out->vy, previous->vy);
    }
    out->PutLine(line);
    const bool held = amount.Store(file, out->km, out->km_whole_below);
    if (out->km.index >= 0 && !held && !amount.HeldBy(file, out->km)) {
      file->ReportOwnError(KamenickyText("PV150: součet řádku ") + IntToText(line, 0) +
                           KamenickyText(" se nevejde do položky KM: ") + amount.Text());
      return false;
    }
    if (!keys_stored) file->PutField(out->kd, "0.00");
    totals->total[line] = 0.0;
    file->WriteRecord();
    if (file->ErrorCode() != 0) return false;  // reported by the engine
    keys_stored = out->keys_stay;
  }
  *previous = current;
  return true;
}

void PostUnmatched(const InputRecord& record, const PStr& directory_code, LineTotals* totals,
                   OutputFile* out) {
  if (directory_code == "352") {
    const PStr& a = record.account;
    if (a == "648407" || a == "648408") {
      Post(totals, 90, '1', record.km, record.kd);
      return;
    }
    if (a == "648401" || a == "648402") {
      Post(totals, 91, '1', record.km, record.kd);
      return;
    }
  }
  RecordFile* file = out->file;
  // Where the keys' bytes are their own, the keys stored for the record
  // before are still there, and storing them again gives the same bytes.
  if (!out->copied_keys_known || !(out->copied_keys == record.keys)) {
    out->copied_keys_known = false;
    bool stored = true;
    for (const auto& [field, text] :
         {std::pair{&out->zv, &record.keys.zv}, std::pair{&out->hs, &record.keys.hs},
          std::pair{&out->vy, &record.keys.vy}}) {
      file->PutField(*field, *text);
      stored = stored && file->ErrorCode() == 0;
    }
    if (out->keys_stay && stored) {
      out->copied_keys = record.keys;
      out->copied_keys_known = true;
    }
  }
  file->PutField(out->md, record.account);
  file->PutField(out->km, record.km_text);
  file->PutField(out->kd, record.kd_text);
  file->WriteRecord();
}

}  // namespace pv
