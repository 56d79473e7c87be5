#include "pv120/cell_record.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <span>

#include "codec/field_codec.h"
#include "codec/field_def.h"
#include "pv120/cell_amount.h"
#include "recfile/record_file.h"
#include "support/coding.h"
#include "support/number_text.h"
#include "support/text.h"

namespace pv {

namespace {

// One of the eight values of a cell record: an integer, or one of the
// line's two amounts with its decimals.
struct CellValue {
  const char* ident;
  bool is_amount;
  int32_t integer;
  int which;  // the amount: 0 the first, 1 the second
  double amount;
  int decimals;
};

CellValue IntValue(const char* ident, int32_t v) { return {ident, false, v, 0, 0, 0}; }
CellValue AmountValue(const char* ident, int which, double x, int decimals) {
  return {ident, true, 0, which, x, decimals};
}

// The two fields of the amount, which a template leaves to each record:
// where they stand in CellValues, and their decimals.
constexpr size_t kAmountCells[2] = {3, 5};  // "KCS", "KCStis"
constexpr int kAmountDecimals[2] = {2, 0};

// The templates of a sink take at most this many bytes.
constexpr size_t kTemplateBytes = size_t{4} << 20;

// The values in the order they are stored.
std::array<CellValue, 8> CellValues(const StructureLine& line) {
  return {{
      IntValue("STRANA", line.strana),
      IntValue("RAD", line.rad),
      IntValue("SLOUP", line.sloup),
      AmountValue("KCS", 0, line.amount, 2),
      AmountValue("KCD", 1, line.amount2, 2),
      AmountValue("KCStis", 0, line.amount, 0),
      AmountValue("ODCH", 1, line.amount2, 2),
      AmountValue("POMOC", 1, line.amount2, 0),
  }};
}

// The value as 64 bits: equal bits give equal texts.
uint64_t SourceBits(const CellValue& value) {
  if (value.is_amount) return std::bit_cast<uint64_t>(value.amount);
  return static_cast<uint64_t>(int64_t{value.integer});
}

// The texts are number texts of a width with their blanks trimmed away;
// as the width only puts blanks in front, each is the text of width 0.
PStr ValueText(const CellValue& value) {
  if (!value.is_amount) return IntToText(value.integer, 0);
  return RealToText(NarrowTo40Bits(value.amount), 0, value.decimals);
}

// The value's text as parts, where it is a plain number. The digits of
// each amount are made once, for its texts of both decimals.
bool ValueNumber(const CellValue& value, std::optional<RealDigits> (&digits)[2],
                 PlainNumber* number) {
  if (!value.is_amount) {
    IntToPlainNumber(value.integer, number);
    return true;
  }
  std::optional<RealDigits>& amount = digits[value.which];
  if (!amount) amount.emplace(NarrowTo40Bits(value.amount));
  return amount->ToPlainNumber(value.decimals, number);
}

}  // namespace

std::array<CellText, 8> CellRecordTexts(const StructureLine& line) {
  const std::array<CellValue, 8> values = CellValues(line);
  std::array<CellText, 8> texts;
  for (size_t i = 0; i < values.size(); i++) texts[i] = {values[i].ident, ValueText(values[i])};
  return texts;
}

StatementFileSink::StatementFileSink(RecordFile* file)
    : file_(file), templates_(static_cast<size_t>(file->RecordLength()), kTemplateBytes) {
  const std::array<CellValue, 8> values = CellValues(StructureLine());
  for (size_t i = 0; i < values.size(); i++) fields_[i] = file->ResolveField(values[i].ident);
  use_templates_ = TemplatesFit();
  if (use_templates_) base_.assign(file->Buffer(), file->Buffer() + file->RecordLength());
}

void StatementFileSink::WriteCell(const StructureLine& line) {
  if (failed_) return;
  if (use_templates_) {
    const CellKey key = CellKey::Of(line);
    CellTemplates::Template t;
    if (templates_.Find(key, line.record, &t) ||
        (AddTemplate(line, key) && templates_.Find(key, line.record, &t))) {
      if (t.bytes != nullptr) {
        WriteFromTemplate(line, t);
        return;
      }
    }
  }
  PutCell(line);
  file_->WriteRecord();
  failed_ = file_->ErrorCode() != 0;
}

void StatementFileSink::PutCell(const StructureLine& line) {
  const std::array<CellValue, 8> values = CellValues(line);
  std::optional<RealDigits> digits[2];
  for (size_t i = 0; i < values.size(); i++) {
    const uint64_t source = SourceBits(values[i]);
    if (AlreadyStored(i, source)) continue;
    LastValue& last = last_[i];
    const bool repeated = last.known && last.source == source;
    last.known = true;
    last.source = source;
    last.has_bytes = false;
    // Stored as a number where the field allows it, else as the text.
    PlainNumber number;
    if (ValueNumber(values[i], digits, &number) && file_->PutFieldNumber(fields_[i], number)) {
      if (repeated) RememberBytes(i);
    } else {
      file_->PutField(fields_[i], ValueText(values[i]));
    }
  }
}

bool StatementFileSink::AlreadyStored(size_t i, uint64_t source) const {
  // A put leaves the error state clear; skipping one changes nothing only
  // while it is clear.
  const LastValue& last = last_[i];
  if (!last.has_bytes || last.source != source || file_->ErrorCode() != 0) return false;
  const std::span<const uint8_t> bytes = file_->FieldBytes(fields_[i]);
  return bytes.size() == last.size && std::memcmp(bytes.data(), last.bytes.data(), last.size) == 0;
}

void StatementFileSink::RememberBytes(size_t i) {
  // The bytes a stored number leaves depend only on the number and on what
  // the field's bytes held before, and storing it again into what it left
  // gives the same bytes.
  LastValue& last = last_[i];
  const std::span<const uint8_t> bytes = file_->FieldBytes(fields_[i]);
  if (bytes.empty() || bytes.size() > last.bytes.size()) return;
  std::memcpy(last.bytes.data(), bytes.data(), bytes.size());
  last.size = bytes.size();
  last.has_bytes = true;
}

// ---------------------------------------------------------------------------
// Templates

bool StatementFileSink::TemplatesFit() {
  const int length = file_->RecordLength();
  for (size_t i = 0; i < fields_.size(); i++) {
    const RecordFile::FieldHandle& f = fields_[i];
    if (file_->FieldBytes(f).empty() || f.span_end > length - 2) return false;
    for (size_t k = 0; k < i; k++) {
      if (f.span_begin < fields_[k].span_end && fields_[k].span_begin < f.span_end) return false;
    }
  }
  direct_amounts_ = true;
  for (size_t k = 0; k < 2; k++) {
    const RecordFile::FieldHandle& handle = fields_[kAmountCells[k]];
    const FieldDef& f = file_->Fields()[static_cast<size_t>(handle.index)];
    if (f.type != ftDecimal || f.AbsLength() > 4) return false;
    amount_words_[k] = {handle.span_begin, f.AbsLength(), f.Decimals() == kAmountDecimals[k]};
    direct_amounts_ = direct_amounts_ && amount_words_[k].direct;
  }
  return true;
}

bool StatementFileSink::AddTemplate(const StructureLine& line, const CellKey& key) {
  // The line's values put into the buffer as the sink found it, the
  // amount fields zero.
  uint8_t* record = file_->MutableBuffer();
  std::memcpy(record, base_.data(), base_.size());
  const std::array<CellValue, 8> values = CellValues(line);
  std::optional<RealDigits> digits[2];
  for (size_t i = 0; i < values.size(); i++) {
    if (i == kAmountCells[0] || i == kAmountCells[1]) continue;
    PlainNumber number;
    if (!ValueNumber(values[i], digits, &number) || !file_->PutFieldNumber(fields_[i], number)) {
      return templates_.Add(key, line.record, nullptr, 0);
    }
  }
  for (const AmountWords& amount : amount_words_) {
    std::memset(record + amount.begin, 0, 2 * static_cast<size_t>(amount.words));
  }
  return templates_.Add(key, line.record, record, file_->CheckWordOf(record));
}

void StatementFileSink::WriteFromTemplate(const StructureLine& line,
                                          const CellTemplates::Template& t) {
  uint8_t* record = file_->MutableBuffer();
  const size_t length = base_.size();
  CopyRecordBytes(record, t.bytes, length);
  const double amount = NarrowTo40Bits(line.amount);
  uint16_t check = t.check;
  uint64_t digits[2];
  if (direct_amounts_ && QuickAmountDigits(amount, &digits[0], &digits[1])) [[likely]] {
    const bool negative = std::signbit(amount);
    if (amount_words_[0].words == 4 && amount_words_[1].words == 4) [[likely]] {
      check = static_cast<uint16_t>(
          check + StoreDecimalDigits4(record + amount_words_[0].begin, digits[0], negative) +
          StoreDecimalDigits4(record + amount_words_[1].begin, digits[1], negative));
    } else {
      for (size_t k = 0; k < 2; k++) {
        const AmountWords& field = amount_words_[k];
        check = static_cast<uint16_t>(
            check + StoreDecimalDigits(record + field.begin, field.words, digits[k], negative));
      }
    }
  } else {
    check = static_cast<uint16_t>(check + PutAmount(amount));
  }
  EncodeWord(record + length - 2, check);
  file_->AppendChecked();
  failed_ = file_->ErrorCode() != 0;
}

uint16_t StatementFileSink::PutAmount(double amount) {
  // As PutCell stores the two fields: a decimal's put fills its words.
  const uint8_t* record = file_->Buffer();
  const RealDigits real(amount);
  uint16_t sum = 0;
  for (size_t k = 0; k < 2; k++) {
    const AmountWords& field = amount_words_[k];
    const RecordFile::FieldHandle& handle = fields_[kAmountCells[k]];
    PlainNumber number;
    if (!real.ToPlainNumber(kAmountDecimals[k], &number) ||
        !file_->PutFieldNumber(handle, number)) {
      file_->PutField(handle, RealToText(amount, 0, kAmountDecimals[k]));
    }
    for (int i = 0; i < field.words; i++) {
      sum = static_cast<uint16_t>(sum + DecodeWord(record + field.begin + 2 * i));
    }
  }
  return sum;
}

}  // namespace pv
