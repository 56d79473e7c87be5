#include "pv150/input_reader.h"

#include <algorithm>
#include <cstring>

namespace pv {

namespace {

enum Field { kZv, kHs, kVy, kMd, kKm, kKd };

}  // namespace

InputReader::FieldPlace::FieldPlace(RecordFile* f, const RecordFile::FieldHandle& h) {
  const std::span<const uint8_t> b = f->FieldBytes(h);
  if (!b.empty()) {
    offset = static_cast<size_t>(b.data() - f->Buffer());
    size = b.size();
  }
}

InputReader::KeyBytes::KeyBytes(RecordFile* input, const RecordFile::FieldHandle* keys) {
  const FieldPlace places[] = {FieldPlace(input, keys[0]), FieldPlace(input, keys[1]),
                               FieldPlace(input, keys[2])};
  size_t begin = SIZE_MAX, end = 0;
  for (const FieldPlace& p : places) {
    if (p.size == 0) return;  // missing or refused: the texts every time
    begin = std::min(begin, p.offset);
    end = std::max(end, p.offset + p.size);
  }
  if (end - begin > 8 * kWords) return;
  begin_ = begin;
  size_ = end - begin;
}

bool InputReader::KeyBytes::Repeated(const RecordFile* input) {
  if (size_ == 0) return false;
  const uint8_t* p = input->Buffer() + begin_;
  bool same = kept_;
  for (size_t i = 0, w = 0; i < size_; i += 8, w++) {
    uint64_t word = 0;
    if (size_ - i >= 8) {
      std::memcpy(&word, p + i, 8);
    } else {
      for (size_t k = i; k < size_; k++) word = (word << 8) | p[k];
    }
    same = same && word == words_[w];
    words_[w] = word;
  }
  kept_ = true;
  return same;
}

InputReader::InputReader(RecordFile* input, const RangeIndex& ranges)
    : input_(input),
      ranges_(ranges),
      fields_{input->ResolveField(kInputFields[kZv]), input->ResolveField(kInputFields[kHs]),
              input->ResolveField(kInputFields[kVy]), input->ResolveField(kInputFields[kMd]),
              input->ResolveField(kInputFields[kKm]), input->ResolveField(kInputFields[kKd])},
      key_bytes_(input, fields_),
      account_place_(input, fields_[kMd]) {}

bool InputReader::Read(int32_t n) {
  // Every record counts, whatever its VM field says.
  input_->ReadRecordAt(n);
  if (input_->ErrorCode() != 0) return false;
  // The next record's account is looked for in the cache while this one
  // is worked on.
  const uint8_t* next = input_->BufferedRecord(n + 1);
  if (next != nullptr && account_place_.size > 0) {
    accounts_.Prefetch({next + account_place_.offset, account_place_.size});
  }
  // Keys and account are cut to the capacities of the values that receive
  // them.
  const bool keys_repeated = key_bytes_.Repeated(input_);
  if (!keys_repeated) {
    rec_.keys.zv = input_->GetField(fields_[kZv]);
    rec_.keys.hs = input_->GetField(fields_[kHs]);
    rec_.keys.vy = input_->GetField(fields_[kVy]);
  }
  const std::span<const uint8_t> account_bytes = account_place_.In(input_);
  account_taken_ = !accounts_.Find(account_bytes, &postings_);
  if (account_taken_) {
    rec_.account = input_->GetField(fields_[kMd]);
    postings_ = ranges_.FindPostings(rec_.account);
    accounts_.Add(account_bytes, postings_);
  }
  // The amounts straight from the record words where the fields allow it.
  // The texts are kept when both amounts came from them; otherwise they
  // are taken only when asked for.
  const bool km_direct = input_->GetFieldAsReal(fields_[kKm], &rec_.km, &rec_.km_text);
  const bool kd_direct = input_->GetFieldAsReal(fields_[kKd], &rec_.kd, &rec_.kd_text);
  rec_.texts_taken = !km_direct && !kd_direct;
  if (first_) {
    group_ = rec_.keys;
    first_ = false;
  }
  // Repeated bytes cannot begin a new group.
  new_group_ = !keys_repeated && !(rec_.keys == group_);
  if (new_group_) group_ = rec_.keys;
  return true;
}

void InputReader::TakeTexts() {
  if (!account_taken_) rec_.account = input_->GetField(fields_[kMd]);
  account_taken_ = true;
  if (!rec_.texts_taken) {
    rec_.km_text = input_->GetField(fields_[kKm]);
    rec_.kd_text = input_->GetField(fields_[kKd]);
  }
  rec_.texts_taken = true;
}

}  // namespace pv
