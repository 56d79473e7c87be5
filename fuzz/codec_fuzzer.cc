// Fuzz target: the field codec in both directions on a random definition,
// a random record image and a random text (layout in fuzz/seeds.h). A
// definition the engine would refuse (FieldFits) is not converted; every
// other one must convert without touching a byte outside the record.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "codec/field_codec.h"
#include "fuzz/seeds.h"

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
  TextToField(rec.data(), def, text);
  FieldToText(rec.data(), def);
  TextToField(rec.data(), def, before);
  RejectedInput();
  return 0;
}
