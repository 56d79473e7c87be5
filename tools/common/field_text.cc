#include "tools/common/field_text.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <span>

#include "support/number_text.h"

namespace pv {

namespace {

// Decimals of this many digits and more take the text's way, as they did
// when their digits came from the field's value: the value times the power
// of ten was within a quarter of the digits only below it.
constexpr uint64_t kExactDigits = uint64_t{1} << 51;
// The most places a text form takes.
constexpr size_t kMaxPlaces = PStr::kMaxCapacity;

}  // namespace

FieldText::FieldText(const RecordFile& file, const FieldDef& def)
    : handle_(file.ResolveField(def.ident)) {
  const int d = def.Decimals();
  // A text with more decimals than the words hold digits is made another
  // way; those take GetField.
  if (def.type == ftDecimal && def.AbsLength() <= 4 && d >= 0 && d <= 4 * def.AbsLength()) {
    decimal_places_ = d;
  }
  const std::span<const uint8_t> bytes = file.FieldBytes(handle_);
  if (def.type == ftText && !bytes.empty() &&
      bytes.size() == static_cast<size_t>(def.Place() + def.AbsLength())) {
    text_offset_ =
        static_cast<size_t>(bytes.data() - file.Buffer()) + static_cast<size_t>(def.Place());
    text_length_ = static_cast<size_t>(def.AbsLength());
  }
  if ((def.type == ftBitNumber || def.type == ftListedNumber) && (d < 1 || d > 5)) {
    bits_width_ =
        def.width == 0 ? 5 : std::min(static_cast<size_t>(std::abs(def.width)), kMaxPlaces);
    const unsigned largest = (1u << std::min(def.AbsLength(), 16)) - 1;
    if (largest < kPow10[std::min<size_t>(bits_width_, 5)]) fixed_width_ = bits_width_;
  }
  const int w = std::abs(def.width);
  switch (def.type) {
    case ftPackedDigits:  // every place a digit (or a blank), a point before the decimals
      fixed_width_ = std::min(static_cast<size_t>(def.AbsLength()), kMaxPlaces) + (d > 0 ? 1 : 0);
      break;
    case ftDate1830:
    case ftDate1900:  // "dd.mm.yy" or "dd.mm.yyyy", no day too
      fixed_width_ = w == 8 || w == 9 ? 8 : w >= 10 ? 10 : 0;
      break;
    case ftMonthYear1840:
    case ftMonthYear1900:  // "mm.yy" or "mm.yyyy", no month too
      fixed_width_ = w == 5 || w == 6 ? 5 : w >= 7 ? 7 : 0;
      break;
    default: break;
  }
}

bool FieldText::DecimalDigits(RecordFile& file, uint64_t* digits, bool* negative) const {
  // The field's decimals are the text's: its digits are the text's digits.
  uint64_t v;
  if (decimal_places_ < 0 || !file.GetFieldDigits(handle_, &v, negative) || v >= kExactDigits) {
    return false;
  }
  *digits = v;
  return true;
}

size_t FieldText::DecimalWidth(RecordFile& file) const {
  uint64_t digits;
  bool negative;
  if (!DecimalDigits(file, &digits, &negative)) return 0;
  // The digits of the value, one in front of the point at least: about
  // 1233/4096 (log10 2) of its bits, one more where the power of ten is
  // reached.
  int count = (std::bit_width(digits) * 1233) >> 12;
  if (digits >= kPow10[count]) count++;
  count = std::max(count, decimal_places_ + 1);
  return static_cast<size_t>(count) + (negative ? 1 : 0) + (decimal_places_ > 0 ? 1 : 0);
}

std::string_view FieldText::SlowText(RecordFile& file, Holder* holder) const {
  // A text made from a value is written backwards from the end of `made`.
  char* const end = holder->made + sizeof holder->made;
  char* p = end;
  if (bits_width_ > 0) {
    // The value's digits with blanks in front up to the width.
    for (unsigned v = file.GetFieldInt(handle_);; v /= 10) {
      *--p = static_cast<char>('0' + v % 10);
      if (v < 10) break;
    }
    while (static_cast<size_t>(end - p) < bits_width_) *--p = ' ';
    return std::string_view(p, static_cast<size_t>(end - p));
  }
  uint64_t digits;
  bool negative;
  if (DecimalDigits(file, &digits, &negative)) {
    // "-", the integer digits without zeros in front ("0" for none), "."
    // and the decimals; two digits at a time.
    int k = 0;
    for (; k + 2 <= decimal_places_; k += 2, digits /= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (digits % 100), 2);
    }
    for (; k < decimal_places_; k++, digits /= 10) *--p = static_cast<char>('0' + digits % 10);
    if (decimal_places_ > 0) *--p = '.';
    while (digits >= 100) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * (digits % 100), 2);
      digits /= 100;
    }
    if (digits >= 10) {
      p -= 2;
      std::memcpy(p, kDigitPairs + 2 * digits, 2);
    } else {
      *--p = static_cast<char>('0' + digits);
    }
    if (negative) *--p = '-';
    return std::string_view(p, static_cast<size_t>(end - p));
  }
  holder->given = file.GetField(handle_);
  return holder->given.view();
}

}  // namespace pv
