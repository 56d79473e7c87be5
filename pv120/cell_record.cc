#include "pv120/cell_record.h"

#include "recfile/record_file.h"
#include "support/text.h"

namespace pv {

namespace {

// The texts are number texts of a width with their blanks trimmed away;
// as the width only puts blanks in front, each is the text of width 0.
PStr IntText(int32_t v, int /*width*/) { return IntToText(v, 0); }

PStr AmountText(double x, int /*width*/, int decimals) {
  // Zero, of either sign, narrows to +0: "0" with no decimals, else "0.00"
  // (the second amount of every structure line).
  if (x == 0.0 && decimals == 2) return PStr("0.00");
  if (x == 0.0 && decimals == 0) return PStr("0");
  return RealToText(NarrowTo40Bits(x), 0, decimals);
}

}  // namespace

std::array<CellText, 8> CellRecordTexts(const StructureLine& line) {
  return {{
      {"STRANA", IntText(line.strana, 2)},
      {"RAD", IntText(line.rad, 6)},
      {"SLOUP", IntText(line.sloup, 2)},
      {"KCS", AmountText(line.amount, 12, 2)},
      {"KCD", AmountText(line.amount2, 12, 2)},
      {"KCStis", AmountText(line.amount, 10, 0)},
      {"ODCH", AmountText(line.amount2, 10, 2)},
      {"POMOC", AmountText(line.amount2, 10, 0)},
  }};
}

void WriteCellRecord(const StructureLine& line, RecordFile& file) {
  for (const CellText& field : CellRecordTexts(line)) {
    file.PutField(field.ident, field.text);
  }
  file.WriteRecord();
}

StatementFileSink::StatementFileSink(RecordFile* file) : file_(file) {
  const std::array<CellText, 8> texts = CellRecordTexts(StructureLine());
  for (size_t i = 0; i < texts.size(); i++) fields_[i] = file->ResolveField(texts[i].ident);
}

void StatementFileSink::WriteCell(const StructureLine& line) {
  if (failed_) return;
  const std::array<CellText, 8> texts = CellRecordTexts(line);
  for (size_t i = 0; i < texts.size(); i++) file_->PutField(fields_[i], texts[i].text);
  file_->WriteRecord();
  failed_ = file_->ErrorCode() != 0;
}

}  // namespace pv
