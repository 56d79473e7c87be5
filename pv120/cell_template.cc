#include "pv120/cell_template.h"

#include <algorithm>
#include <bit>
#include <cstring>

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
    : record_length_(std::max<size_t>(1, record_length)),
      max_count_(std::max<size_t>(64, max_bytes / record_length_)),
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

bool CellTemplates::FindHashed(const CellKey& key, Template* t) const {
  const Entry& slot = slots_[SlotOf(key)];
  if (!slot.used) return false;
  Fill(slot, slot.has_template ? &bytes_[slot.at] : nullptr, t);
  return true;
}

bool CellTemplates::Add(const CellKey& key, int32_t line, const uint8_t* bytes, uint16_t check) {
  if (count_ >= max_count_) return false;
  // A place of its own for a number below the number of keys the table
  // takes, unless another key holds it.
  if (line >= 0 && static_cast<size_t>(line) < max_count_) {
    const size_t n = static_cast<size_t>(line);
    if (n >= by_line_.size()) {
      // The numbers mostly come in order: room for twice as many.
      const size_t size = std::max(n + 1, std::min(2 * by_line_.size(), max_count_));
      by_line_.resize(size);
      line_bytes_.resize(size * record_length_);
    }
    Entry& entry = by_line_[n];
    if (!entry.used) {
      Enter(&entry, key, check, bytes != nullptr);
      if (bytes != nullptr) std::memcpy(&line_bytes_[n * record_length_], bytes, record_length_);
      count_++;
      return true;
    }
    if (entry.key == key) return true;
  }
  if (2 * (hashed_ + 1) > slots_.size()) Grow();
  Entry& slot = slots_[SlotOf(key)];
  if (slot.used) return true;
  Enter(&slot, key, check, bytes != nullptr);
  if (bytes != nullptr) {
    slot.at = static_cast<uint32_t>(bytes_.size());
    bytes_.insert(bytes_.end(), bytes, bytes + record_length_);
  }
  hashed_++;
  count_++;
  return true;
}

void CellTemplates::Enter(Entry* entry, const CellKey& key, uint16_t check, bool has_template) {
  entry->used = true;
  entry->key = key;
  entry->check = check;
  entry->has_template = has_template;
}

void CellTemplates::Grow() {
  std::vector<Entry> old(slots_.size() * 2);
  old.swap(slots_);
  for (const Entry& slot : old) {
    if (slot.used) slots_[SlotOf(slot.key)] = slot;
  }
}

}  // namespace pv
