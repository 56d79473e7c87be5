// The storage forms of the field types and their text forms, both ways.
// One file on purpose: each type's reader and writer sit side by side, so
// that a change to one form is made and reviewed with its inverse.

#include "codec/field_codec.h"

#include <bit>
#include <cstring>

#include "support/number_text.h"
#include "support/text.h"

namespace pv {

namespace {

// The widest text form a definition may ask for.
constexpr int kMaxTextForm = PStr::kMaxCapacity;
// Words of an ftDecimal whose text form stays within kMaxTextForm: 4 digits
// a word, a point, a leading "0" and a sign.
constexpr int kMaxDecimalWords = (kMaxTextForm - 3) / 4;
constexpr int kRejectedCapacity = 40;
// A zero-terminated work text: a whole text form, its point and the zero.
constexpr int kWorkBytes = kMaxTextForm + 8;

int Abs(int v) { return v < 0 ? -v : v; }

// The first byte of word `index` (from 1) in a record image.
int WordOffset(int index) { return 2 * (index - 1); }

// Puts a "." before the last d characters of the zero-terminated text
// (before the first character when it is shorter than d).
void InsertPoint(char* buf, int d) {
  int p = static_cast<int>(std::strlen(buf)) - d + 1;
  if (p < 1) p = 1;
  InsertText(".", buf, p);
}

// Appends the digits of v (zero-filled to `digits` places) to `out`.
void AppendDigits(PStr& out, int32_t v, int digits) {
  char buf[16];
  IntToDigits(v, -digits, buf);
  out += std::string_view(buf);
}

PStr BitNumberToText(const uint8_t* rec, const FieldDef& def) {
  const uint16_t v = GetBits(GetWord(rec, def.word_index), def.Place(), def.AbsLength());
  int w = def.width == 0 ? 5 : Abs(def.width);
  if (w > kMaxTextForm) w = kMaxTextForm;
  char buf[kWorkBytes];
  IntToDigits(v, w, buf);
  const int d = def.Decimals();
  if (d >= 1 && d <= 5) InsertPoint(buf, d);
  return PStr(buf);
}

PStr TextFieldToText(const uint8_t* rec, const FieldDef& def) {
  const uint8_t* p = rec + WordOffset(def.word_index) + def.Place();
  const int len = def.AbsLength();
  int n = 0;
  while (n < len && p[n] != 0) n++;
  return PStr(std::string_view(reinterpret_cast<const char*>(p), n));
}

PStr MonthYearToText(const uint8_t* rec, const FieldDef& def, int base) {
  const int v = GetBits(GetWord(rec, def.word_index), def.Place(), 12);
  const int w = Abs(def.width);
  if (v == 0) return PStr(w >= 7 ? "00.0000" : "00.00");
  PStr out;
  char buf[16];
  IntToDigits(v % 12 + 1, 2, buf);
  out += std::string_view(buf);
  out += '.';
  const int year = v / 12 + base;
  if (w == 5 || w == 6) {
    AppendDigits(out, year % 100, 2);
  } else {
    AppendDigits(out, year, 4);
  }
  return out;
}

PStr DateToText(const uint8_t* rec, const FieldDef& def, int base) {
  const int v = GetWord(rec, def.word_index);
  const int w = Abs(def.width);
  if (v == 0) return PStr(w >= 10 ? "00.00.0000" : "00.00.00");
  PStr out;
  AppendDigits(out, v % 31 + 1, 2);
  out += '.';
  AppendDigits(out, v / 31 % 12 + 1, 2);
  out += '.';
  const int year = v / 372 + base;
  if (w == 8 || w == 9) {
    AppendDigits(out, year % 100, 2);
  } else {
    AppendDigits(out, year, 4);
  }
  return out;
}

// Takes the sign off the n words of a decimal as read from a record: true
// when the number is negative (the top bit of the first word set), the
// words then being replaced by the two's complement of the whole sequence,
// the carry running from the last word towards the first.
bool TakeDecimalSign(uint16_t* words, int n) {
  const bool negative = n > 0 && (words[0] & 0x8000) != 0;
  if (negative) {
    bool carry = true;
    for (int i = n - 1; i >= 0; i--) {
      words[i] = static_cast<uint16_t>(~words[i]);
      if (carry) {
        words[i] = static_cast<uint16_t>(words[i] + 1);
        carry = words[i] == 0;
      }
    }
  }
  return negative;
}

// The text of a decimal of one to four words (at most 16 digits, so one
// 64-bit number, DecimalDigits): its integer part without leading zeros
// ("0" when it is 0), then "." and the last d digits; with more decimals
// than digits all of them follow "0.".
PStr DecimalNumberText(uint64_t v, int n, int d, bool negative) {
  const int count = 4 * n;
  char buf[kWorkBytes];
  int start = static_cast<int>(sizeof buf);
  if (d > 0) {
    for (int k = d < count ? d : count; k > 0; k--, v /= 10) {
      buf[--start] = static_cast<char>('0' + v % 10);
    }
    buf[--start] = '.';
  }
  do {
    buf[--start] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (negative) buf[--start] = '-';
  return PStr(std::string_view(buf + start, sizeof buf - static_cast<size_t>(start)));
}

PStr DecimalToText(const uint8_t* rec, const FieldDef& def) {
  int n = def.AbsLength();
  const int d = def.Decimals();
  uint64_t digits;
  bool negative;
  if (n >= 1 && DecimalDigits(rec, def, &digits, &negative)) {
    return DecimalNumberText(digits, n, d, negative);
  }
  if (n > kMaxDecimalWords) n = kMaxDecimalWords;
  uint16_t words[kMaxDecimalWords];
  for (int i = 0; i < n; i++) words[i] = GetWord(rec, def.word_index + i);
  negative = TakeDecimalSign(words, n);
  // Four digits a word, written where they stand in the text: the point
  // goes before the last d digits (before all of them when there are
  // fewer), and two places are kept in front for a "0" and the sign.
  const int count = 4 * n;
  const int point = d > 0 ? (count > d ? count - d : 0) : count;
  char buf[kWorkBytes];
  constexpr int kFront = 2;
  for (int i = 0; i < n; i++) {
    const int v = words[i] % 10000;
    char four[4] = {kDigitPairs[2 * (v / 100)], kDigitPairs[2 * (v / 100) + 1],
                    kDigitPairs[2 * (v % 100)], kDigitPairs[2 * (v % 100) + 1]};
    for (int k = 0; k < 4; k++) {
      const int at = 4 * i + k;
      buf[kFront + at + (at >= point ? 1 : 0)] = four[k];
    }
  }
  if (d > 0) buf[kFront + point] = '.';
  const int end = kFront + count + (d > 0 ? 1 : 0);
  // Leading zeros of the integer part go; without decimals one digit stays,
  // with decimals an integer part that is all zeros reads "0".
  int start = kFront;
  while (start < kFront + point && buf[start] == '0') start++;
  if (d == 0 && start == end && count > 0) start--;
  if (d > 0 && start == kFront + point) buf[--start] = '0';
  if (negative) buf[--start] = '-';
  return PStr(std::string_view(buf + start, static_cast<size_t>(end - start)));
}

// Byte and nibble of the packed-digit place `k` places after place p of
// word `index`: places 0 and 1 lie in the low byte, 2 and 3 in the high
// byte, the even place in the low half of its byte.
struct Nibble {
  int byte;
  int shift;
};
Nibble PackedPlace(int index, int p, int k) {
  const int place = p + k;
  const int word = index + place / 4;
  const int q = place % 4;
  return Nibble{WordOffset(word) + q / 2, (q % 2) * 4};
}

PStr PackedToText(const uint8_t* rec, const FieldDef& def) {
  int len = def.AbsLength();
  if (len > kMaxTextForm) len = kMaxTextForm;
  char buf[kWorkBytes];
  for (int k = 0; k < len; k++) {
    const Nibble at = PackedPlace(def.word_index, def.Place(), k);
    buf[k] = static_cast<char>('0' + ((rec[at.byte] >> at.shift) & 0xF));
  }
  buf[len] = 0;
  const int d = def.Decimals();
  if (d > 0) InsertPoint(buf, d);
  if (def.width < 0) {
    for (char* c = buf; *c == '0'; c++) *c = ' ';
  }
  return PStr(buf);
}

// Hands a refused number text to the caller that asked for it, cut to
// kRejectedCapacity characters.
void RejectText(const PStr& t, PStr* rejected) {
  if (rejected == nullptr) return;
  *rejected = PStr::WithCapacity(kRejectedCapacity, t.view());
}

// A plain number text: blanks, an optional "-" (when `minus` allows it),
// then digits with at most one ".". For such a text, NormaliseNumber keeps
// the integer digits and the first d decimals, filled with "0"; this gives
// the value of the last `places` of those digits (places at most 18) and
// whether there was a "-". False for every other text, and for one with
// more than 19 such digits, which take the general way.
bool PlainNumberValue(const PStr& text, int d, int places, bool minus, uint64_t* value,
                      bool* negative) {
  const int n = text.size();
  if (d > 18 || n + d > PStr::kMaxCapacity) return false;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = p + n;
  auto is_digit = [](uint8_t c) { return static_cast<unsigned>(c - '0') < 10; };
  while (p < end && *p == ' ') p++;
  *negative = minus && p < end && *p == '-';
  if (*negative) p++;
  uint64_t v = 0;
  int count = 0;
  for (; p < end && is_digit(*p); p++, count++) v = v * 10 + (*p - '0');
  int decimals = 0;
  if (p < end && *p == '.') {
    for (p++; p < end && is_digit(*p); p++, decimals++) {
      if (decimals < d) v = v * 10 + (*p - '0');
    }
    count += decimals < d ? decimals : d;
  }
  if (p < end) return false;
  for (; decimals < d; decimals++, count++) v *= 10;
  if (count > 19) return false;
  *value = count > places ? v % kPow10[places] : v;
  return true;
}

// PlainNumberValue of the text `number` spells, from its parts; the sign
// is the number's own.
bool PlainNumberValue(const PlainNumber& number, int d, int places, bool minus, uint64_t* value) {
  // Negative decimals (a damaged definition) take the way of the text; a
  // "-" where no sign is read ends the plain form. The text is at most 21
  // characters, so with its filling it stays well within a PStr.
  if (d < 0 || d > 18 || (number.negative && !minus)) return false;
  if (number.int_digits < 1 || number.int_digits + number.decimals > 19) {
    return false;
  }
  // The integer digits and the first d decimals, filled with "0".
  const int count = number.int_digits + d;
  if (count > 19) return false;
  uint64_t v = number.digits;
  if (number.decimals > d) {
    v /= kPow10[number.decimals - d];
  } else if (number.decimals < d) {
    v *= kPow10[d - number.decimals];
  }
  *value = count > places ? v % kPow10[places] : v;
  return true;
}

// Stores the plain value of a bit number.
void StoreBitValue(uint8_t* rec, const FieldDef& def, uint64_t value) {
  const uint16_t word = GetWord(rec, def.word_index);
  SetWord(rec, def.word_index,
          PutBits(word, def.Place(), def.AbsLength(), static_cast<uint32_t>(value)));
}

// Stores n base-10000 digits into the words of a decimal, the last word
// least significant. A negative value is the two's complement of the whole
// sequence, the carry running from the last word towards the first.
void StoreDecimalWords(uint8_t* rec, const FieldDef& def, const uint16_t* digits, int n,
                       bool negative) {
  bool carry = true;
  for (int i = n - 1; i >= 0; i--) {
    uint16_t w = digits[i];
    if (negative) {
      w = static_cast<uint16_t>(~w);
      if (carry) {
        w = static_cast<uint16_t>(w + 1);
        carry = w == 0;
      }
    }
    SetWord(rec, def.word_index + i, w);
  }
}

// Stores the plain value of a decimal of n words (at most 4): up to 16
// digits, whose groups of four are the base-10000 digits of one number,
// the last word least significant. A negative value is the two's
// complement of the whole sequence, the carry running from the last word
// towards the first; zero, of either sign, is all zero words.
void StoreDecimalValue(uint8_t* rec, const FieldDef& def, int n, uint64_t value, bool negative) {
  StoreDecimalDigits(rec + 2 * (def.word_index - 1), n, value, negative);
}

int TextToBitNumber(uint8_t* rec, const FieldDef& def, const PStr& text, PStr* rejected) {
  uint64_t plain_value;
  bool negative;
  if (PlainNumberValue(text, def.Decimals(), 5, false, &plain_value, &negative)) {
    StoreBitValue(rec, def, plain_value);
    return kCodecOk;
  }
  const PStr t = NormaliseNumber(text, 5, def.Decimals());
  int32_t value;
  if (!DecimalTextToInt(t.view(), &value)) {
    RejectText(t, rejected);
    return kCodecRefused;
  }
  const uint16_t word = GetWord(rec, def.word_index);
  SetWord(rec, def.word_index,
          PutBits(word, def.Place(), def.AbsLength(), static_cast<uint32_t>(value)));
  return kCodecOk;
}

void TextToTextField(uint8_t* rec, const FieldDef& def, const PStr& text) {
  uint8_t* p = rec + WordOffset(def.word_index) + def.Place();
  const int len = def.AbsLength();
  const int n = text.size() < len ? text.size() : len;
  std::memcpy(p, text.data(), n);
  std::memset(p + n, ' ', len - n);
}

// A year given in two digits: below 50 in the 2000s, from 50 on in the
// 1900s.
int WidenYear(int y) {
  if (y >= 100) return y;
  return y < 50 ? 2000 + y : 1900 + y;
}

void TextToMonthYear(uint8_t* rec, const FieldDef& def, const PStr& text, int base) {
  const DateParts parts = SplitDateParts(text);
  const int m = parts.part[0];
  int count = 0;
  if (m != 0) {
    const int y = WidenYear(parts.part[1]);
    count = ((y - base) * 12 + m - 1) & 0xFFF;
  }
  const uint16_t word = GetWord(rec, def.word_index);
  SetWord(rec, def.word_index, PutBits(word, def.Place(), 12, static_cast<uint32_t>(count)));
}

void TextToDate(uint8_t* rec, const FieldDef& def, const PStr& text, int base) {
  const DateParts parts = SplitDateParts(text);
  const int day = parts.part[0];
  const int m = parts.part[1];
  int v = 0;
  if (day != 0 && m != 0) {
    const int y = WidenYear(parts.part[2]);
    v = ((y - base) * 12 + m - 1) * 31 + day - 1;
  }
  SetWord(rec, def.word_index, static_cast<uint16_t>(v));
}

void TextToDecimal(uint8_t* rec, const FieldDef& def, const PStr& text) {
  int n = def.AbsLength();
  if (n > kMaxDecimalWords) n = kMaxDecimalWords;
  uint64_t value;
  bool negative;
  if (n <= 4 && PlainNumberValue(text, def.Decimals(), 4 * n, true, &value, &negative)) {
    StoreDecimalValue(rec, def, n, value, negative);
    return;
  }
  // The first "-" anywhere makes the number negative.
  PStr plain(text.view());
  negative = false;
  for (int i = 0; i < plain.size(); i++) {
    if (plain[i] == '-') {
      negative = true;
      std::memmove(plain.mutable_data() + i, plain.data() + i + 1, plain.size() - i - 1);
      plain.Truncate(plain.size() - 1);
      break;
    }
  }
  const PStr t = NormaliseNumber(plain, 4 * n, def.Decimals());
  uint16_t digits[kMaxDecimalWords];
  for (int i = 0; i < n; i++) {
    int32_t group;
    if (!DecimalTextToInt(std::string_view(t.data() + 4 * i, 4), &group)) {
      group = 0;
    }
    digits[i] = static_cast<uint16_t>(group);
  }
  StoreDecimalWords(rec, def, digits, n, negative);
}

int TextToPacked(uint8_t* rec, const FieldDef& def, const PStr& text, PStr* rejected) {
  int len = def.AbsLength();
  if (len > kMaxTextForm) len = kMaxTextForm;
  const PStr t = NormaliseNumber(text, len, def.Decimals());
  for (int k = 0; k < len; k++) {
    const uint8_t c = t[k];
    if (c < '0' || c > '9') {
      RejectText(t, rejected);
      return kCodecRefused;
    }
    const Nibble at = PackedPlace(def.word_index, def.Place(), k);
    rec[at.byte] =
        static_cast<uint8_t>((rec[at.byte] & ~(0xF << at.shift)) | (c - '0') << at.shift);
  }
  return kCodecOk;
}

}  // namespace

uint16_t StoreDecimalDigits(uint8_t* at, int words, uint64_t digits, bool negative) {
  if (words == 4) return StoreDecimalDigits4(at, digits, negative);
  // The sequence as one number of 16 * `words` bits, the first word on
  // top: four base-10000 digits from two halves of eight decimal digits.
  uint64_t sequence;
  if (digits < 100000000) {  // the usual amounts: eight digits at most
    const uint32_t v = static_cast<uint32_t>(digits);
    sequence = uint64_t{v / 10000} << 16 | v % 10000;
  } else {
    const int places = 4 * words;
    const uint64_t v = digits < kPow10[places] ? digits : digits % kPow10[places];
    const uint32_t high = static_cast<uint32_t>(v / 100000000);
    const uint32_t low = static_cast<uint32_t>(v % 100000000);
    sequence = uint64_t{high / 10000} << 48 | uint64_t{high % 10000} << 32 |
               uint64_t{low / 10000} << 16 | low % 10000;
  }
  if (negative) sequence = 0 - sequence;
  // The words from the last one back.
  uint8_t* p = at + 2 * words;
  uint16_t sum = 0;
  switch (words) {
    case 4:
      p -= 2;
      EncodeWord(p, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
      sequence >>= 16;
      [[fallthrough]];
    case 3:
      p -= 2;
      EncodeWord(p, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
      sequence >>= 16;
      [[fallthrough]];
    case 2:
      p -= 2;
      EncodeWord(p, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
      sequence >>= 16;
      [[fallthrough]];
    default:
      EncodeWord(at, static_cast<uint16_t>(sequence));
      sum = static_cast<uint16_t>(sum + sequence);
  }
  return sum;
}

uint16_t GetBits(uint16_t word, int p, int n) {
  if (p < 0 || n < 0 || p + n > 16) return 0;
  const uint32_t kept = word & ((1u << (16 - p)) - 1);
  return static_cast<uint16_t>(kept >> (16 - p - n));
}

uint16_t PutBits(uint16_t word, int p, int n, uint32_t v) {
  if (p < 0 || n < 0 || p + n > 16) return word;
  const int shift = 16 - p - n;
  const uint32_t low = (1u << n) - 1;
  const uint32_t mask = low << shift;
  return static_cast<uint16_t>((word & ~mask) | ((v & low) << shift));
}

namespace {

// The byte just after the last one the field's storage form touches; false
// when it cannot be placed at all. *stored is false for types without
// storage form.
bool StorageEnd(const FieldDef& def, bool* stored, int* end_out) {
  const int index = def.word_index;
  *stored = false;
  *end_out = 0;
  const int len = def.AbsLength();
  const int p = def.Place();
  const int d = def.Decimals();
  // The byte just after the last one the field touches.
  int end = 0;
  switch (def.type) {
    case ftBitNumber:
    case ftListedNumber: {
      if (p < 0 || len < 1 || p + len > 16) return false;
      const int w = def.width == 0 ? 5 : Abs(def.width);
      const int digits = w > 5 ? w : 5;
      if (digits + (d >= 1 && d <= 5 ? 1 : 0) > kMaxTextForm) return false;
      end = WordOffset(index) + 2;
      break;
    }
    case ftText:
      if (p < 0 || len < 1 || len > kMaxTextForm) return false;
      end = WordOffset(index) + p + len;
      break;
    case ftMonthYear1840:
    case ftMonthYear1900:
      if (p < 0 || p > 4) return false;
      end = WordOffset(index) + 2;
      break;
    case ftDecimal:
      if (len < 1 || len > kMaxDecimalWords) return false;
      end = WordOffset(index + len);
      break;
    case ftPackedDigits: {
      if (p < 0 || p > 3 || len < 1) return false;
      if (len + (d > 0 ? 1 : 0) > kMaxTextForm) return false;
      const Nibble last = PackedPlace(index, p, len - 1);
      end = last.byte + 1;
      break;
    }
    case ftDate1830:
    case ftDate1900: end = WordOffset(index) + 2; break;
    case ftHidden: end = WordOffset(index + 4); break;
    default: return true;  // no storage form: touches nothing
  }
  *stored = true;
  *end_out = end;
  return true;
}

}  // namespace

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
    case ftMonthYear1900: return true;
    default: return false;
  }
}

bool FieldFits(const FieldDef& def, int record_bytes) {
  bool stored;
  int end;
  if (!StorageEnd(def, &stored, &end)) return false;
  return !stored || (def.word_index >= 1 && end <= record_bytes);
}

bool FieldSpan(const FieldDef& def, int* begin, int* end) {
  bool stored;
  *begin = 0;
  if (!StorageEnd(def, &stored, end)) return false;
  if (stored && def.word_index >= 1) *begin = WordOffset(def.word_index);
  if (!stored || *end < *begin) *end = *begin;
  return true;
}

PStr FieldToText(const uint8_t* rec, const FieldDef& def) {
  switch (def.type) {
    case ftBitNumber:
    case ftListedNumber: return BitNumberToText(rec, def);
    case ftText: return TextFieldToText(rec, def);
    case ftMonthYear1840: return MonthYearToText(rec, def, 1840);
    case ftMonthYear1900: return MonthYearToText(rec, def, 1900);
    case ftDecimal: return DecimalToText(rec, def);
    case ftPackedDigits: return PackedToText(rec, def);
    case ftDate1830: return DateToText(rec, def, 1830);
    case ftDate1900: return DateToText(rec, def, 1900);
    default: return PStr();
  }
}

int TextToField(uint8_t* rec, const FieldDef& def, const PStr& text, PStr* rejected) {
  switch (def.type) {
    case ftBitNumber:
    case ftListedNumber: return TextToBitNumber(rec, def, text, rejected);
    case ftText: TextToTextField(rec, def, text); return kCodecOk;
    case ftMonthYear1840: TextToMonthYear(rec, def, text, 1840); return kCodecOk;
    case ftMonthYear1900: TextToMonthYear(rec, def, text, 1900); return kCodecOk;
    case ftDecimal: TextToDecimal(rec, def, text); return kCodecOk;
    case ftPackedDigits: return TextToPacked(rec, def, text, rejected);
    case ftDate1830: TextToDate(rec, def, text, 1830); return kCodecOk;
    case ftDate1900: TextToDate(rec, def, text, 1900); return kCodecOk;
    case ftHidden: std::memset(rec + WordOffset(def.word_index), 0, 8); return kCodecOk;
    default: return kCodecNoStorage;
  }
}

bool PackedDigitsValue(const uint8_t* rec, const FieldDef& def, int32_t* value) {
  const int len = def.AbsLength();
  if (def.type != ftPackedDigits || len > 9 || def.Decimals() != 0) return false;
  // The text is the digits, leading zeros perhaps blanked, which TextToInt
  // skips; nine digits cannot overflow.
  int32_t v = 0;
  for (int k = 0; k < len; k++) {
    const Nibble at = PackedPlace(def.word_index, def.Place(), k);
    const int digit = (rec[at.byte] >> at.shift) & 0xF;
    if (digit > 9) return false;
    v = v * 10 + digit;
  }
  *value = v;
  return true;
}

namespace {

// The digits of the `N` words of a decimal field, `sequence` holding them
// as one number, the first word on top, its sign taken away.
template <int N>
uint64_t SequenceDigits(uint64_t sequence) {
  uint64_t v = 0;
  for (int i = N - 1; i >= 0; i--) {
    const uint32_t word = static_cast<uint32_t>(sequence >> (16 * i) & 0xFFFF);
    v = v * 10000 + (word < 10000 ? word : word % 10000);
  }
  return v;
}

template <int N>
void SequenceToDigits(uint64_t sequence, uint64_t* digits, bool* negative) {
  constexpr int kBits = 16 * N;
  *negative = (sequence >> (kBits - 1) & 1) != 0;
  if (*negative) {
    sequence = 0 - sequence;
    if constexpr (kBits < 64) sequence &= (uint64_t{1} << kBits) - 1;
  }
  *digits = SequenceDigits<N>(sequence);
}

}  // namespace

bool DecimalDigits(const uint8_t* rec, const FieldDef& def, uint64_t* digits, bool* negative) {
  const int n = def.AbsLength();
  if (def.type != ftDecimal || n > 4) return false;
  if (n == 0) {
    *digits = 0;
    *negative = false;
    return true;
  }
  // The words as one number of 16 n bits, the first on top, so that the
  // sign's two's complement is one subtraction. The words are not copied
  // out first (TakeDecimalSign's way): read back at once, that costs a
  // stall per field on the hot paths of the programs.
  const uint8_t* p = rec + WordOffset(def.word_index);
  if (std::endian::native == std::endian::little && n == 4) {
    // The amounts of the suite's files: the four words in one load, their
    // order turned round.
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    x = x >> 32 | x << 32;
    x = (x >> 16 & 0x0000FFFF0000FFFFull) | (x & 0x0000FFFF0000FFFFull) << 16;
    SequenceToDigits<4>(x, digits, negative);
    return true;
  }
  uint64_t sequence = 0;
  for (int i = 0; i < n; i++) sequence = sequence << 16 | DecodeWord(p + 2 * i);
  switch (n) {
    case 1: SequenceToDigits<1>(sequence, digits, negative); break;
    case 2: SequenceToDigits<2>(sequence, digits, negative); break;
    case 3: SequenceToDigits<3>(sequence, digits, negative); break;
    default: SequenceToDigits<4>(sequence, digits, negative); break;
  }
  return true;
}

bool DecimalValue(const uint8_t* rec, const FieldDef& def, double* value) {
  // The text is the digits with a point before the last d of them (before
  // all of them when there are fewer), negated when the number is
  // negative.
  uint64_t digits;
  bool negative;
  if (!DecimalDigits(rec, def, &digits, &negative)) return false;
  const int n = def.AbsLength();
  const int d = def.Decimals() < 4 * n ? def.Decimals() : 4 * n;
  double v;
  if (!ScaledToReal(digits, d, &v)) return false;
  *value = negative ? -v : v;
  return true;
}

bool PlainNumberToField(uint8_t* rec, const FieldDef& def, const PlainNumber& number) {
  const bool bit_number = def.type == ftBitNumber || def.type == ftListedNumber;
  const int n = def.AbsLength();
  if (!bit_number && (def.type != ftDecimal || n > 4)) return false;
  uint64_t value;
  if (!PlainNumberValue(number, def.Decimals(), bit_number ? 5 : 4 * n, !bit_number, &value)) {
    return false;
  }
  if (bit_number) {
    StoreBitValue(rec, def, value);
  } else {
    StoreDecimalValue(rec, def, n, value, number.negative);
  }
  return true;
}

PStr NormaliseNumber(const PStr& text, int n, int d) {
  PStr t(text.view());
  // The first "." goes; c is where it stood.
  int c = t.size() + 1;
  for (int i = 0; i < t.size(); i++) {
    if (t[i] == '.') {
      c = i + 1;
      std::memmove(t.mutable_data() + i, t.data() + i + 1, t.size() - i - 1);
      t.Truncate(t.size() - 1);
      break;
    }
  }
  if (d > 0) {
    while (t.size() - (c - 1) < d && t.size() < t.capacity()) t += '0';
  }
  t.Truncate(c + d - 1);
  int lead = 0;
  while (lead < t.size() && t[lead] == ' ') lead++;
  if (n < 0) n = 0;
  if (n > kMaxTextForm) n = kMaxTextForm;
  const int kept = t.size() - lead;
  const int zeros = n > kept ? n - kept : 0;
  // Only the last n characters of zeros + t[lead..] remain.
  const int skip = kept > n ? kept - n : 0;
  PStr out;
  for (int i = 0; i < zeros; i++) out += '0';
  out += std::string_view(t.data() + lead + skip, kept - skip);
  return out;
}

DateParts SplitDateParts(const PStr& text) {
  DateParts parts = {{0, 0, 0}};
  const int n = text.size();
  int i = 0;
  for (int k = 0; k < 3 && i < n; k++) {
    int end = i;
    while (end < n && text[end] != '.') end++;
    // The value is read from the part's start as far as it forms an
    // integer; it keeps its low 16 bits.
    const DecimalPrefix v = ReadDecimalPrefix(text.view().substr(i, end - i), true);
    parts.part[k] = static_cast<uint16_t>(v.negative ? 0u - v.magnitude : v.magnitude);
    i = end + 1;
  }
  return parts;
}

}  // namespace pv
