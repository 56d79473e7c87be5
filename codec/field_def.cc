/*
 * Cuts value-list texts to the entry's fixed buffer and copies field definitions deeply, so a copy
 * never shares its value list.
 */
#include "codec/field_def.h"

#include <algorithm>

namespace pv {

void ValueList::Append(uint16_t code, std::string_view text) {
  ValueEntry e;
  e.code = code;
  e.length = static_cast<uint8_t>(std::min<size_t>(text.size(), sizeof(e.text)));
  std::copy_n(text.data(), e.length, e.text);
  entries.push_back(e);
}

FieldDef::FieldDef(const FieldDef& o)
    : ident(o.ident),
      type(o.type),
      word_index(o.word_index),
      length(o.length),
      width(o.width),
      position(o.position),
      extra1(o.extra1),
      extra2(o.extra2),
      value_list(o.value_list ? std::make_unique<ValueList>(*o.value_list) : nullptr) {}

FieldDef& FieldDef::operator=(const FieldDef& o) {
  // The copy is complete before the move assignment starts, so a failed allocation leaves the
  // target unchanged.
  if (this != &o) *this = FieldDef(o);
  return *this;
}

}  // namespace pv
