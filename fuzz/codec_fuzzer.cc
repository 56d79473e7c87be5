// Fuzz target: the field codec in both directions on a random definition,
// a random record image and a random text (layout in fuzz/seeds.h). A
// definition the engine would refuse (FieldFits) is not converted; every
// other one must convert without touching a byte outside the record, nor
// a byte of the record outside the field.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/field_codec.h"
#include "fuzz/seeds.h"

namespace {

// The bytes [*from, *to) of the record that the field's storage form may
// change: its words (its bytes for a text).
void Extent(const pv::FieldDef& d, int* from, int* to) {
  const int first = 2 * (d.word_index - 1);
  const int len = d.AbsLength();
  int words = 0;
  switch (d.type) {
    case pv::ftText:
      *from = first + d.Place();
      *to = *from + len;
      return;
    case pv::ftDecimal: words = len; break;
    case pv::ftPackedDigits: words = (d.Place() + len + 3) / 4; break;
    case pv::ftHidden: words = 4; break;
    case pv::ftBitNumber:
    case pv::ftListedNumber:
    case pv::ftMonthYear1840:
    case pv::ftMonthYear1900:
    case pv::ftDate1830:
    case pv::ftDate1900: words = 1; break;
    default: break;
  }
  *from = first;
  *to = first + 2 * words;
}

// The conversion into the field changed no byte outside it.
void CheckOutside(const pv::FieldDef& d, const std::vector<uint8_t>& before,
                  const std::vector<uint8_t>& after) {
  int from = 0, to = 0;
  Extent(d, &from, &to);
  for (int i = 0; i < static_cast<int>(before.size()); i++) {
    if ((i < from || i >= to) && before[i] != after[i]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pv;
  const fuzz::CodecInput in = fuzz::DecodeCodecInput(data, size);
  FieldDef def;
  def.type = in.type;
  def.word_index = in.word_index;
  def.length = in.length;
  def.width = in.width;
  def.position = in.position;
  const PStr text(in.text);

  NormaliseNumber(text, in.length, in.position);
  SplitDateParts(text);

  // The record lives in a buffer of its exact size, so that a byte read
  // or written past it is caught.
  std::vector<uint8_t> rec(in.record.begin(), in.record.end());
  if (!FieldFits(def, static_cast<int>(rec.size()))) return 0;
  const PStr before = FieldToText(rec.data(), def);
  std::vector<uint8_t> image = rec;
  TextToField(rec.data(), def, text);
  CheckOutside(def, image, rec);
  FieldToText(rec.data(), def);
  image = rec;
  PStr rejected;
  TextToField(rec.data(), def, before, &rejected);
  CheckOutside(def, image, rec);
  return 0;
}
