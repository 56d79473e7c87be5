#ifndef PV_CODEC_FIELD_CODEC_H_
#define PV_CODEC_FIELD_CODEC_H_

// The storage form of every field type and the conversions between a field
// and its text. A record is handled as its file image: word 1 is bytes 0
// and 1, least significant byte first, so text bytes stand in their own
// order. The conversions touch only the bytes of the field they are given
// (and the refused text a caller asks for).

#include <bit>
#include <cstdint>
#include <cstring>

#include "codec/field_def.h"
#include "support/coding.h"
#include "support/number_text.h"
#include "support/pstr.h"

namespace pv {

// Reads / writes word `index` (counted from 1) of a record image.
inline uint16_t GetWord(const uint8_t* rec, int index) { return DecodeWord(rec + 2 * (index - 1)); }
inline void SetWord(uint8_t* rec, int index, uint16_t v) { EncodeWord(rec + 2 * (index - 1), v); }

// Bits (p, n) of a word, bit offset 0 being the most significant bit.
uint16_t GetBits(uint16_t word, int p, int n);
// The word with bits (p, n) replaced by the low n bits of v.
uint16_t PutBits(uint16_t word, int p, int n, uint32_t v);

// True for the types with a text form (GetField and PutField take them):
// every type but the hidden one and the codes without a storage form.
bool HasTextForm(uint8_t type);

// True when every byte that the field's storage form touches lies inside a
// record of `record_bytes` bytes (and its bit fields inside their words).
// The engine refuses access to a field that does not fit.
bool FieldFits(const FieldDef& def, int record_bytes);
// The bytes [*begin, *end) of the record that hold the field's storage form
// (whole words for bit fields); the text form depends on nothing else. An
// empty span for types without storage form; false when the field cannot
// fit any record.
bool FieldSpan(const FieldDef& def, int* begin, int* end);

// The text form of the field (at most 255 characters). Never fails;
// ftHidden and codes without storage form give the empty text. The field
// must fit the record (FieldFits).
PStr FieldToText(const uint8_t* rec, const FieldDef& def);

// TextToInt(FieldToText(rec, def)).value taken straight from the places of
// an ftPackedDigits field of at most 9 places without decimals, all of
// them holding a digit. False, having read nothing, for every other field.
// The field must fit the record (FieldFits).
bool PackedDigitsValue(const uint8_t* rec, const FieldDef& def, int32_t* value);

// TextToReal(FieldToText(rec, def)).value taken straight from the words of
// an ftDecimal of at most four words, where one division gives it exactly
// (ScaledToReal; always so for up to 15 digits). False, leaving *value
// alone, for every other field and value. The field must fit the record
// (FieldFits).
bool DecimalValue(const uint8_t* rec, const FieldDef& def, double* value);

// The digits of an ftDecimal of at most four words as one number, and its
// sign: FieldToText's digits without the point (the base-10000 digits of
// the words, a word above 9999 giving its last four), negative when the
// text has a "-" (a negative zero too). DecimalValue's value is *digits
// over 10 to the power min(decimals, 4 * words), with that sign. False,
// leaving both alone, for every other field. The field must fit the record
// (FieldFits).
bool DecimalDigits(const uint8_t* rec, const FieldDef& def, uint64_t* digits, bool* negative);

// Stores into the `words` words at `at` (1 to 4, each least significant
// byte first) what a decimal field of that size stores for the number made
// of `digits` with as many decimals as the field has (a plain number of at
// most 19 digits): the base-10000 digits of its last 4 * `words` digits,
// the first word most significant; a negative number as the two's
// complement of the whole sequence, so that zero of either sign is all
// zero words. Returns the sum of the words, modulo 65536.
uint16_t StoreDecimalDigits(uint8_t* at, int words, uint64_t digits, bool negative);
// StoreDecimalDigits(at, 4, digits, negative), the amounts of the suite's
// files, made where it is called.
inline uint16_t StoreDecimalDigits4(uint8_t* at, uint64_t digits, bool negative) {
  // The sequence as one number of 64 bits, the first word on top: four
  // base-10000 digits from two halves of eight decimal digits.
  uint64_t sequence;
  if (digits < 100000000) [[likely]] {
    const uint32_t v = static_cast<uint32_t>(digits);
    sequence = uint64_t{v / 10000} << 16 | v % 10000;
  } else {
    const uint64_t v = digits < 10000000000000000u ? digits : digits % 10000000000000000u;
    const uint32_t high = static_cast<uint32_t>(v / 100000000);
    const uint32_t low = static_cast<uint32_t>(v % 100000000);
    sequence = uint64_t{high / 10000} << 48 | uint64_t{high % 10000} << 32 |
               uint64_t{low / 10000} << 16 | low % 10000;
  }
  if (negative) sequence = 0 - sequence;
  const uint16_t sum =
      static_cast<uint16_t>(sequence + (sequence >> 16) + (sequence >> 32) + (sequence >> 48));
  if constexpr (std::endian::native == std::endian::little) {
    // The four words in one store, their order turned round.
    uint64_t x = sequence >> 32 | sequence << 32;
    x = (x >> 16 & 0x0000FFFF0000FFFFull) | (x & 0x0000FFFF0000FFFFull) << 16;
    std::memcpy(at, &x, sizeof x);
  } else {
    for (int i = 3; i >= 0; i--, sequence >>= 16) {
      EncodeWord(at + 2 * i, static_cast<uint16_t>(sequence));
    }
  }
  return sum;
}

// Codec status values.
constexpr int kCodecOk = 0;
constexpr int kCodecNoStorage = 3;  // type has no storage form
constexpr int kCodecRefused = 6;    // number text refused

// Stores text into the field. Returns kCodecOk, kCodecNoStorage (nothing
// changed) or kCodecRefused, when *rejected (if given) is set to the
// refused text as normalised, at most 40 characters. The field must fit
// the record (FieldFits).
int TextToField(uint8_t* rec, const FieldDef& def, const PStr& text, PStr* rejected = nullptr);

// TextToField(rec, def, PlainNumberText(number)) done straight from the
// parts, for the fields that store such a text without the general
// conversion: an ftDecimal of up to four words, an ftBitNumber or an
// ftListedNumber, and a number of at most 19 digits once it has the
// field's decimals (a bit number also without "-"). Returns false, having
// changed nothing, for every other field and number. A stored number is
// never refused.
bool PlainNumberToField(uint8_t* rec, const FieldDef& def, const PlainNumber& number);

// A number text brought to exactly n characters with d decimals, without
// rounding.
PStr NormaliseNumber(const PStr& text, int n, int d);
// Three 16-bit values from a "d.m.y" text.
struct DateParts {
  uint16_t part[3];
};
DateParts SplitDateParts(const PStr& text);

}  // namespace pv

#endif  // PV_CODEC_FIELD_CODEC_H_
