#include "pv150/line_totals.h"

#include <limits>

#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/kamenicky.h"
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

}  // namespace

void AddToLines(const RangeEntry& entry, double km, double kd, LineTotals* totals) {
  for (const Posting& p : entry.postings) {
    if (p.sign != '0') Post(totals, p.line, p.sign, km, kd);
  }
}

PStr TotalText(double total) { return TrimBlanks(RealToText(total, 14, 2)); }

bool FlushGroup(LineTotals* totals, GroupKeys* previous, const GroupKeys& current,
                RecordFile* out) {
  for (int line = 1; line <= kSummaryLines; line++) {
    if (totals->total[line] == 0.0) continue;
    PStr amount = TotalText(totals->total[line]);
    out->PutField("ZV", previous->zv);
    out->PutField("HS", previous->hs);
    out->PutField("VY", previous->vy);
    out->PutField("MD", TrimBlanks(IntToText(line, 6)));
    out->PutField("KM", amount);
    if (out->FindField("KM") != nullptr && !SameAmount(out->GetField("KM"), amount)) {
      CallErrorHook(KamenickyText("PV150: součet řádku ") + IntToText(line, 0) +
                    KamenickyText(" se nevejde do položky KM: ") + amount);
      return false;
    }
    out->PutField("KD", "0.00");
    totals->total[line] = 0.0;
    out->WriteRecord();
    if (out->ErrorCode() != 0) return false;  // reported by the engine
  }
  *previous = current;
  return true;
}

void PostUnmatched(const InputRecord& record, const PStr& directory_code,
                   LineTotals* totals, RecordFile* out) {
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
  out->PutField("ZV", record.keys.zv);
  out->PutField("HS", record.keys.hs);
  out->PutField("VY", record.keys.vy);
  out->PutField("MD", record.account);
  out->PutField("KM", record.km_text);
  out->PutField("KD", record.kd_text);
  out->WriteRecord();
}

}  // namespace pv
