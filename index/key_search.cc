/*
 * Finds, adds and retires the entries of one key, working through a single caller-supplied entry
 * buffer. LocateKey leaves the entry it settled on in that buffer, and InsertKey and DeleteKey
 * take its links and image from there. Neighbouring entries are patched through their links alone,
 * which leaves the buffer untouched. A zero from LocateKey can also mean a failed read, so both
 * callers test io_.failed() before they use it.
 */
#include "index/key_search.h"

#include <limits>

#include "index/key_compare.h"

namespace pv {

namespace {
// Links store positions as signed 32-bit numbers, so nothing beyond this can be linked.
constexpr int64_t kMaxPosition = std::numeric_limits<int32_t>::max();
}  // namespace

// The file, the descriptor and the buffer are only referred to, so they must outlive this object.
KeyChain::KeyChain(IndexIo& io, const KeyDescriptor& key, int32_t primary_count, uint8_t* entry)
    : io_(io), key_(key), primary_(primary_count), entry_(entry) {}

bool KeyChain::ReadEntry(int64_t pos) {
  if (pos < 0 || pos > kMaxPosition) {
    io_.ReportCorrupt();
    return false;
  }
  if (!io_.Read(pos, entry_, key_.entry_size)) return false;
  pos_ = static_cast<int32_t>(pos);
  primary_no_ = 0;
  return true;
}

bool KeyChain::ReadPrimary(int32_t n) {
  // Entry numbers count from 1: with first_pos 500 and entry size 40, entry 3 is at 580. The
  // 64-bit product lets ReadEntry check the range before narrowing.
  int64_t pos = key_.first_pos + int64_t{n - 1} * key_.entry_size;
  if (!ReadEntry(pos)) return false;
  primary_no_ = n;
  return true;
}

bool KeyChain::ReadLinks(int64_t pos, EntryLinks* links) {
  uint8_t bytes[kLinksSize];
  if (!io_.Read(pos + key_.image_size(), bytes, sizeof(bytes))) return false;
  *links = DecodeLinks(bytes);
  return true;
}

bool KeyChain::WriteLinks(int64_t pos, const EntryLinks& links) {
  uint8_t bytes[kLinksSize];
  EncodeLinks(bytes, links);
  return io_.Write(pos + key_.image_size(), bytes, sizeof(bytes));
}

void KeyChain::SetLinks(const EntryLinks& links) { EncodeLinks(entry_ + key_.image_size(), links); }

// Sends out whatever key image the buffer holds, so a new image must be built before the call.
bool KeyChain::WriteEntry(int64_t pos, const EntryLinks& links) {
  SetLinks(links);
  return io_.Write(pos, entry_, key_.entry_size);
}

// From 1000 with entry size 40, kAdjacentEntry leads to 1040 forwards and 960 backwards.
// kEndOfChain would count as a negative position and be reported, so callers test a next link for
// it first.
bool KeyChain::Follow(int32_t link, int64_t from, int direction, int64_t* to) {
  if (link == kAdjacentEntry) {
    *to = from + direction * int64_t{key_.entry_size};
  } else {
    *to = link;
  }
  if (*to < 0 || *to > kMaxPosition) {
    io_.ReportCorrupt();
    return false;
  }
  return true;
}

bool KeyChain::Step() {
  if (--steps_left_ >= 0) return true;
  io_.ReportCorrupt();
  return false;
}

int32_t KeyChain::LocateKey(const uint8_t* record) {
  int64_t size;
  if (!io_.Size(&size)) return 0;
  steps_left_ = size / key_.entry_size + 2;

  // Entry 1 and the last one are not read by the loop, which ends with hi = lo + 1 when there are
  // more than two. Equal keys move lo: with 5 entries and the key in 3 and 4, m is 3, then 4,
  // leaving lo 4 and hi 5.
  int32_t lo = 1, hi = primary_;
  while (lo + 1 < hi) {
    int32_t m = lo + (hi - lo) / 2;
    if (!ReadPrimary(m)) return 0;
    if (CompareKey(255, record, entry_, key_) >= 0) {
      lo = m;
    } else {
      hi = m;
    }
  }
  // The upper neighbour is tried first, since the key may equal or follow it; only a smaller key
  // falls back to lo. With an empty primary run the entry at first_pos is still read, as the start
  // of the walk.
  int32_t probe = primary_ > 2 ? hi : 1;
  if (primary_no_ != probe && !ReadPrimary(probe)) return 0;

  bool before_first = false;
  if (primary_ > 0) {
    int c = CompareKey(255, record, entry_, key_);
    if (c == 0 && links().record_no > 0) return pos_;
    if (c < 0) {
      if (lo == hi) {
        before_first = true;
      } else {
        if (primary_no_ != lo && !ReadPrimary(lo)) return 0;
        c = CompareKey(255, record, entry_, key_);
        if (c < 0) {
          before_first = true;
        } else if (c == 0 && links().record_no > 0) {
          return pos_;
        }
      }
    }
  }
  if (!before_first) return Walk(record);
  // The caller works on the first entry: make sure it is the one in the
  // buffer even when the primary run is out of order.
  if (pos_ != key_.first_pos && !ReadEntry(key_.first_pos)) return 0;
  return 0;
}

int32_t KeyChain::Walk(const uint8_t* record) {
  for (;;) {
    EntryLinks l = links();
    if (l.next_pos == kEndOfChain) return pos_;
    int64_t next;
    if (!Follow(l.next_pos, pos_, +1, &next) || !Step()) return 0;
    if (!ReadEntry(next)) return 0;
    // Retired entries are passed without a comparison, but one can still be the place returned, as
    // the last entry or as a predecessor; InsertKey then reuses it.
    if (links().record_no == 0) continue;
    int c = CompareKey(255, record, entry_, key_);
    if (c > 0) continue;
    if (c == 0) return pos_;
    // The key belongs before this entry: after the one linked before it.
    int64_t prev;
    if (!Follow(links().prev_pos, pos_, -1, &prev)) return 0;
    // Step back so that the buffer holds the entry whose position is returned.
    if (!ReadEntry(prev)) return 0;
    return pos_;
  }
}

void KeyChain::InsertKey(const uint8_t* record, int32_t r) {
  int32_t p = LocateKey(record);
  if (io_.failed()) return;
  EntryLinks t = links();
  // An adjacent link is turned into a real position here, because it may be copied into an entry
  // at the end of the file, where -1 would name a different neighbour. kEndOfChain passes through
  // unchanged.
  int64_t next = kEndOfChain;
  if (t.next_pos != kEndOfChain && !Follow(t.next_pos, pos_, +1, &next)) {
    return;
  }
  int64_t end;
  if (!io_.Size(&end)) return;
  if (end > kMaxPosition) {  // no link could reach a new entry
    io_.ReportCorrupt();
    return;
  }
  const int32_t end32 = static_cast<int32_t>(end);
  const int32_t next32 = static_cast<int32_t>(next);
  auto set_prev = [&](int64_t at, int32_t prev) {
    EntryLinks l;
    if (!ReadLinks(at, &l)) return false;
    l.prev_pos = prev;
    return WriteLinks(at, l);
  };

  if (p == 0) {
    const int32_t first = key_.first_pos;
    // The chain is entered at first_pos, so the smallest key must be stored there. With first_pos
    // 500 and file size 900, the old entry is copied to 900 before 500 is overwritten, and 500
    // then links to 900.
    if (t.record_no != 0) {
      // The first entry moves to the end and becomes the second.
      if (!WriteEntry(end, {first, next32, t.record_no})) return;
      if (next != kEndOfChain && !set_prev(next, end32)) return;
      BuildKeyImage(record, entry_, key_);
      WriteEntry(first, {kAdjacentEntry, end32, r});
    } else {
      BuildKeyImage(record, entry_, key_);
      // The entry stays where it is, so its next link can be kept as stored, even when it is -1.
      WriteEntry(first, {kAdjacentEntry, t.next_pos, r});
    }
    return;
  }
  if (t.record_no == 0) {
    // An entry that holds no record takes the new one in its place.
    BuildKeyImage(record, entry_, key_);
    WriteEntry(p, {t.prev_pos, t.next_pos, r});
    return;
  }
  // This must precede BuildKeyImage, while the buffer still has the image of p. With p at 500, its
  // successor at 540 and file size 900, the chain becomes 500, 900, 540.
  if (!WriteEntry(p, {t.prev_pos, end32, t.record_no})) return;
  if (next != kEndOfChain && !set_prev(next, end32)) return;
  BuildKeyImage(record, entry_, key_);
  WriteEntry(end, {p, next32, r});
}

void KeyChain::DeleteKey(const uint8_t* old_record, int32_t r) {
  int64_t at = LocateKey(old_record);
  if (io_.failed()) return;
  if (at == 0) at = key_.first_pos;  // the buffer holds the first entry
  const int64_t located = at;
  EntryLinks t = links();
  int64_t size;
  if (!io_.Size(&size)) return;
  steps_left_ = size / key_.entry_size + 2;
  // Goes by record number alone and reads only links, up to the end of the chain.
  while (t.record_no != r) {
    if (t.next_pos == kEndOfChain) {
      RetireBefore(old_record, located, r);
      return;
    }
    int64_t next;
    if (!Follow(t.next_pos, at, +1, &next) || !Step()) return;
    if (!ReadLinks(next, &t)) return;
    at = next;
  }
  // Only the record number changes; the links stay, so the neighbours need no update.
  t.record_no = 0;
  WriteLinks(at, t);
}

// The bisection stops at the last of several equal keys of the primary run,
// so the entry of r may stand before the place found: look for it among the
// entries with the same key (and retired ones) back along the chain.
void KeyChain::RetireBefore(const uint8_t* old_record, int64_t located, int32_t r) {
  if (!ReadEntry(located)) return;
  int64_t at = located;
  EntryLinks l = links();
  // The first entry has no predecessor to follow.
  while (at != key_.first_pos) {
    int64_t prev;
    if (!Follow(l.prev_pos, at, -1, &prev) || !Step()) return;
    if (!ReadEntry(prev)) return;
    l = links();
    if (l.record_no == r) {
      l.record_no = 0;
      WriteLinks(prev, l);
      return;
    }
    // The chain is in key order, so a live entry with another key means no equal key lies further
    // back.
    if (l.record_no != 0 && CompareKey(255, old_record, entry_, key_) != 0) {
      return;
    }
    at = prev;
  }
}

}  // namespace pv
