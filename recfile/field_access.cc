// Field access by identifier on the record buffer. None of these touches
// the data file, allocates, or sets an operation number; each clears the
// error state first. A field whose bytes do not lie inside the record is
// refused (code 3) instead of being read or written.

#include "codec/field_codec.h"
#include "recfile/record_file.h"
#include "support/program.h"
#include "support/text.h"

namespace pv {

namespace {

// Types with a text form.
bool HasTextForm(uint8_t type) {
  switch (type) {
    case ftBitNumber:
    case ftText:
    case ftMonthYear1840:
    case ftDecimal:
    case ftPackedDigits:
    case ftListedNumber:
    case ftDate1830:
    case ftDate1900:
    case ftMonthYear1900:
      return true;
    default:
      return false;
  }
}

}  // namespace

const FieldDef* RecordFile::FindField(const PStr& ident) const {
  const PStr upper = UpperAscii(ident);
  for (const FieldDef& f : fields_) {
    if (f.ident == upper) return &f;
  }
  return nullptr;
}

PStr RecordFile::GetField(const PStr& ident) {
  error_code_ = 0;
  const FieldDef* f = FindField(ident);
  if (f == nullptr) {
    if (CurrentFlavor() == Flavor::kPV150) {
      message_ = ident;
      ReportError(kErrUnknownField);
    }
    return PStr();
  }
  if (f->type == ftHidden) return PStr();
  if (!HasTextForm(f->type) || !FieldFits(*f, static_cast<int>(buffer_.size()))) {
    ReportError(kErrFieldType);
    return PStr();
  }
  return FieldToText(buffer_.data(), *f);
}

void RecordFile::PutField(const PStr& ident, const PStr& text) {
  error_code_ = 0;
  const FieldDef* f = FindField(ident);
  if (f == nullptr) return;  // skipped silently
  if (!FieldFits(*f, static_cast<int>(buffer_.size()))) {
    ReportError(kErrFieldType);
    return;
  }
  if (TextToField(buffer_.data(), *f, text) != kCodecOk) ReportError(kErrFieldType);
}

uint16_t RecordFile::GetFieldInt(const PStr& ident) {
  error_code_ = 0;
  const FieldDef* f = FindField(ident);
  if (f == nullptr) return 0;
  if (f->type != ftBitNumber && f->type != ftListedNumber) {
    ReportError(kErrNotBitNumber);
    return 0;
  }
  if (!FieldFits(*f, static_cast<int>(buffer_.size()))) {
    ReportError(kErrFieldType);
    return 0;
  }
  return GetBits(GetWord(buffer_.data(), f->word_index), f->Place(), f->AbsLength());
}

bool RecordFile::IsActiveRecord() { return GetFieldInt("VM") == 0; }

}  // namespace pv
