#include "pv120/cell_template.h"

#include <algorithm>
#include <bit>

namespace pv {

namespace {

constexpr size_t kFirstSlots = 64;

}  // namespace

CellKey CellKey::Of(const StructureLine& line) {
  CellKey key;
  key.strana = line.strana;
  key.rad = line.rad;
  key.amount2 = std::bit_cast<uint64_t>(line.amount2);
  key.sloup = line.sloup;
  return key;
}

CellTemplates::CellTemplates(size_t record_length, size_t max_bytes)
    : record_length_(record_length),
      max_count_(std::max<size_t>(64, max_bytes / std::max<size_t>(1, record_length))),
      slots_(kFirstSlots) {}

size_t CellTemplates::SlotOf(const CellKey& key) const {
  // Page and row, and the column with the second amount, each mixed by a
  // multiplication; the place from the high half.
  const uint64_t place = static_cast<uint64_t>(static_cast<uint32_t>(key.strana)) << 32 |
                         static_cast<uint32_t>(key.rad);
  const uint64_t h =
      (place * 0x9E3779B97F4A7C15ull) ^ ((key.amount2 + key.sloup) * 0xC2B2AE3D27D4EB4Full);
  const size_t mask = slots_.size() - 1;
  size_t n = static_cast<size_t>(h >> 32) & mask;
  while (slots_[n].used && !(slots_[n].key == key)) n = (n + 1) & mask;
  return n;
}

bool CellTemplates::Find(const CellKey& key, Template* t) const {
  const Slot& slot = slots_[SlotOf(key)];
  if (!slot.used) return false;
  t->bytes = slot.has_template ? &bytes_[slot.at] : nullptr;
  t->check = slot.check;
  return true;
}

bool CellTemplates::Add(const CellKey& key, const uint8_t* bytes, uint16_t check) {
  if (count_ >= max_count_) return false;
  if (2 * (count_ + 1) > slots_.size()) Grow();
  Slot& slot = slots_[SlotOf(key)];
  if (slot.used) return true;
  slot.used = true;
  slot.key = key;
  slot.check = check;
  slot.has_template = bytes != nullptr;
  if (slot.has_template) {
    slot.at = static_cast<uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), bytes, bytes + record_length_);
  }
  count_++;
  return true;
}

void CellTemplates::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Slot& slot : old) {
    if (slot.used) slots_[SlotOf(slot.key)] = slot;
  }
}

}  // namespace pv
