// Field access by identifier on the record buffer. None of these touches
// the data file, allocates, or sets an operation number; each clears the
// error state first. A field whose bytes do not lie inside the record is
// refused (code 3) instead of being read or written.

#include "codec/field_codec.h"
#include "recfile/record_file.h"
#include "support/number_text.h"
#include "support/text.h"

namespace pv {

// Only the argument is converted to upper case; the identifiers of the definition are compared as
// they are stored. The scan runs in definition order, so the first of two equal identifiers wins.
// The pointer refers into definition_.fields and must not outlive a change of that list.
const FieldDef* RecordFile::FindField(const PStr& ident) const {
  const PStr upper = UpperAscii(ident);
  for (const FieldDef& f : definition_.fields) {
    if (f.ident == upper) return &f;
  }
  return nullptr;
}

// Does the search and the range check once, so that a caller can reuse the handle for many
// records. An unknown identifier is not reported here: it gives index -1, and the identifier is
// kept so that GetField can name it later.
RecordFile::FieldHandle RecordFile::ResolveField(const PStr& ident) const {
  FieldHandle handle;
  const FieldDef* f = FindField(ident);
  handle.index = f == nullptr ? -1 : static_cast<int>(f - definition_.fields.data());
  handle.ident = ident;
  // The answer in fits holds for this buffer size only; FittingField compares the sizes before
  // relying on it.
  handle.fits_bytes = buffer_.size();
  handle.fits = f != nullptr && FieldFits(*f, static_cast<int>(buffer_.size()));
  int begin, end;
  if (f != nullptr && FieldSpan(*f, &begin, &end) && begin < end) {
    handle.span_begin = begin;
    handle.span_end = end;
  }
  return handle;
}

// The index must already have been checked against definition_.fields, as the callers here do. If
// the buffer has another size than when the handle was made, the range check is repeated, so an
// old handle can't reach past a smaller buffer.
const FieldDef* RecordFile::FittingField(const FieldHandle& field) const {
  const FieldDef& f = definition_.fields[static_cast<size_t>(field.index)];
  const bool fits = field.fits_bytes == buffer_.size()
                        ? field.fits
                        : FieldFits(f, static_cast<int>(buffer_.size()));
  return fits ? &f : nullptr;
}

// Gives a view into the record buffer, not a copy, so its bytes change with the record. An empty
// span stands for an unknown field, one that does not fit, or one without a byte range; the error
// state is left alone.
std::span<const uint8_t> RecordFile::FieldBytes(const FieldHandle& field) const {
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size()) return {};
  if (FittingField(field) == nullptr || field.span_begin >= field.span_end) return {};
  return {buffer_.data() + field.span_begin,
          static_cast<size_t>(field.span_end - field.span_begin)};
}

PStr RecordFile::GetField(const PStr& ident) { return GetField(ResolveField(ident)); }

PStr RecordFile::GetField(const FieldHandle& field) {
  error_code_ = 0;
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size()) {
    if (options_.missing_field == MissingField::kError) {
      // The identifier takes the place of the subject, so the report reads "nic: ..." for an
      // unknown field "nic".
      message_ = field.ident;
      ReportError(kErrUnknownField);
    }
    return PStr();
  }
  const FieldDef& f = definition_.fields[static_cast<size_t>(field.index)];
  // This comes before the range check, so a hidden field reads as empty without an error even if
  // it lies outside the record.
  if (f.type == ftHidden) return PStr();
  if (!HasTextForm(f.type) || FittingField(field) == nullptr) {
    ReportError(kErrFieldType);
    return PStr();
  }
  return FieldToText(buffer_.data(), f);
}

// Reports nothing on failure and clears the error code only on success. After false the caller can
// still take the text route, which sets the error state itself. GetFieldDigits, GetFieldInteger
// and PutFieldNumber follow the same rule.
bool RecordFile::GetFieldReal(const FieldHandle& field, double* value) {
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size())
    return false;
  const FieldDef* f = FittingField(field);
  if (f == nullptr || !DecimalValue(buffer_.data(), *f, value)) return false;
  error_code_ = 0;
  return true;
}

bool RecordFile::GetFieldDigits(const FieldHandle& field, uint64_t* digits, bool* negative) {
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size())
    return false;
  const FieldDef* f = FittingField(field);
  if (f == nullptr || !DecimalDigits(buffer_.data(), *f, digits, negative)) return false;
  error_code_ = 0;
  return true;
}

bool RecordFile::GetFieldInteger(const FieldHandle& field, int32_t* value) {
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size())
    return false;
  const FieldDef* f = FittingField(field);
  if (f == nullptr || !PackedDigitsValue(buffer_.data(), *f, value)) return false;
  error_code_ = 0;
  return true;
}

// The result is false even when the value is good: it says that the number came by way of the
// text. Errors show in the error code that GetField leaves.
bool RecordFile::GetFieldRealFromText(const FieldHandle& field, double* value, PStr* text) {
  if (text == nullptr) {
    *value = TextToReal(GetField(field)).value;
  } else {
    *text = GetField(field);
    *value = TextToReal(*text).value;
  }
  return false;
}

// True means the digits were read directly. False means the value was parsed from the text, not
// that there is none.
bool RecordFile::GetFieldAsInteger(const FieldHandle& field, int32_t* value) {
  if (GetFieldInteger(field, value)) return true;
  *value = TextToInt(GetField(field)).value;
  return false;
}

void RecordFile::PutField(const PStr& ident, const PStr& text) {
  PutField(ResolveField(ident), text);
}

void RecordFile::PutField(const FieldHandle& field, const PStr& text) {
  error_code_ = 0;
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size()) {
    return;  // skipped silently
  }
  const FieldDef* f = FittingField(field);
  if (f == nullptr) {
    ReportError(kErrFieldType);
    return;
  }
  // Any result but kCodecOk is reported as code 3, a refused number included.
  if (TextToField(buffer_.data(), *f, text, &rejected_) != kCodecOk) ReportError(kErrFieldType);
}

bool RecordFile::PutFieldNumber(const FieldHandle& field, const PlainNumber& number) {
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size())
    return false;
  const FieldDef* f = FittingField(field);
  if (f == nullptr || !PlainNumberToField(buffer_.data(), *f, number)) return false;
  error_code_ = 0;
  return true;
}

uint16_t RecordFile::GetFieldInt(const PStr& ident) { return GetFieldInt(ResolveField(ident)); }

uint16_t RecordFile::GetFieldInt(const FieldHandle& field) {
  error_code_ = 0;
  if (field.index < 0 || static_cast<size_t>(field.index) >= definition_.fields.size()) return 0;
  const FieldDef& f = definition_.fields[static_cast<size_t>(field.index)];
  // The type is checked before the range, so a text field outside the record gives code 11 and not
  // 3.
  if (f.type != ftBitNumber && f.type != ftListedNumber) {
    ReportError(kErrNotBitNumber);
    return 0;
  }
  if (FittingField(field) == nullptr) {
    ReportError(kErrFieldType);
    return 0;
  }
  return GetBits(GetWord(buffer_.data(), f.word_index), f.Place(), f.AbsLength());
}

// GetFieldInt returns 0 for an unknown field, so records of a file without a "VM" field count as
// active.
bool RecordFile::IsActiveRecord() {
  // "VM" is looked up once per opening of the file.
  if (!vm_resolved_) {
    vm_ = ResolveField("VM");
    vm_resolved_ = true;
  }
  return GetFieldInt(vm_) == 0;
}

}  // namespace pv
