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

RecordFile::FieldHandle RecordFile::ResolveField(const PStr& ident) const {
  FieldHandle handle;
  const FieldDef* f = FindField(ident);
  handle.index = f == nullptr ? -1 : static_cast<int>(f - fields_.data());
  handle.ident = ident;
  return handle;
}

PStr RecordFile::GetField(const PStr& ident) { return GetField(ResolveField(ident)); }

PStr RecordFile::GetField(const FieldHandle& field) {
  error_code_ = 0;
  if (field.index < 0 || static_cast<size_t>(field.index) >= fields_.size()) {
    if (CurrentFlavor() == Flavor::kPV150) {
      message_ = field.ident;
      ReportError(kErrUnknownField);
    }
    return PStr();
  }
  const FieldDef& f = fields_[static_cast<size_t>(field.index)];
  if (f.type == ftHidden) return PStr();
  if (!HasTextForm(f.type) || !FieldFits(f, static_cast<int>(buffer_.size()))) {
    ReportError(kErrFieldType);
    return PStr();
  }
  return FieldToText(buffer_.data(), f);
}

void RecordFile::PutField(const PStr& ident, const PStr& text) {
  PutField(ResolveField(ident), text);
}

void RecordFile::PutField(const FieldHandle& field, const PStr& text) {
  error_code_ = 0;
  if (field.index < 0 || static_cast<size_t>(field.index) >= fields_.size()) {
    return;  // skipped silently
  }
  const FieldDef& f = fields_[static_cast<size_t>(field.index)];
  if (!FieldFits(f, static_cast<int>(buffer_.size()))) {
    ReportError(kErrFieldType);
    return;
  }
  if (TextToField(buffer_.data(), f, text) != kCodecOk) ReportError(kErrFieldType);
}

uint16_t RecordFile::GetFieldInt(const PStr& ident) { return GetFieldInt(ResolveField(ident)); }

uint16_t RecordFile::GetFieldInt(const FieldHandle& field) {
  error_code_ = 0;
  if (field.index < 0 || static_cast<size_t>(field.index) >= fields_.size()) return 0;
  const FieldDef& f = fields_[static_cast<size_t>(field.index)];
  if (f.type != ftBitNumber && f.type != ftListedNumber) {
    ReportError(kErrNotBitNumber);
    return 0;
  }
  if (!FieldFits(f, static_cast<int>(buffer_.size()))) {
    ReportError(kErrFieldType);
    return 0;
  }
  return GetBits(GetWord(buffer_.data(), f.word_index), f.Place(), f.AbsLength());
}

bool RecordFile::IsActiveRecord() {
  // "VM" is looked up once per opening of the file.
  if (vm_field_ == kUnresolved) vm_field_ = ResolveField("VM").index;
  FieldHandle vm;
  vm.index = vm_field_;
  return GetFieldInt(vm) == 0;
}

}  // namespace pv
