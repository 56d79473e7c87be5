#ifndef PV_PV150_INPUT_READER_H_
#define PV_PV150_INPUT_READER_H_

// The input of PV150 read record by record as the run takes it: every
// record, deleted or not, with its keys ZV, HS, VY cut to 3 characters, its
// account MD cut to 6 and its amounts KM and KD, and the postings of the
// first range that holds the account.
//
// A month is a million records in a few thousand key groups over a few
// thousand accounts, so a record's key texts are taken only when its key
// bytes differ from those of the record before (equal bytes give equal
// texts), its account's postings are found by the bytes of the account
// field (AccountCache) before any text is made, and the amounts are read
// straight from their words where the fields allow it. The account text
// and the amount texts are taken only when asked for.

#include <cstddef>
#include <cstdint>
#include <span>

#include "pv150/account_cache.h"
#include "pv150/line_totals.h"
#include "pv150/range_index.h"
#include "recfile/record_file.h"

namespace pv {

// The fields read from each input record, in this order.
inline constexpr const char* kInputFields[6] = {"ZV", "HS", "VY", "MD", "KM", "KD"};

class InputReader {
 public:
  // `input` is open with its definition, `ranges` the table over the run's
  // structure; both outlive the reader.
  InputReader(RecordFile* input, const RangeIndex& ranges);
  InputReader(const InputReader&) = delete;
  InputReader& operator=(const InputReader&) = delete;

  // Reads record n; records are read in order from 0. False when it cannot
  // be read (the engine has reported it).
  bool Read(int32_t n);

  // The record read last: its keys and amounts; its account and the texts
  // of its amounts only after TakeTexts.
  InputRecord& record() { return rec_; }
  // True when the record's keys differ from those of the group before it:
  // the record begins a new key group. Never for the first record.
  bool new_group() const { return new_group_; }
  // The postings of the first range that holds the record's account; null
  // when no range holds it.
  const Posting* postings() const { return postings_; }
  // Takes the account's text and the amounts' texts as GetField gives them
  // (a record that is copied as it stands).
  void TakeTexts();

 private:
  // Where a field's bytes lie in the record buffer; the same for every
  // record of the file. Size 0 when the field is missing or does not fit.
  struct FieldPlace {
    FieldPlace(RecordFile* f, const RecordFile::FieldHandle& h);
    std::span<const uint8_t> In(const RecordFile* f) const { return {f->Buffer() + offset, size}; }
    size_t offset = 0;
    size_t size = 0;
  };

  // The bytes of the key fields ZV, HS and VY of a record, with whatever
  // lies between them. Records of a key group follow one another with the
  // same bytes there: the key texts are taken and compared only when the
  // bytes change.
  class KeyBytes {
   public:
    KeyBytes(RecordFile* input, const RecordFile::FieldHandle* keys);
    // True when the record repeats the bytes of the record before; keeps
    // its bytes for the next one.
    bool Repeated(const RecordFile* input);

   private:
    static constexpr size_t kWords = 8;
    size_t begin_ = 0;
    size_t size_ = 0;  // 0: not kept
    bool kept_ = false;
    uint64_t words_[kWords] = {};
  };

  RecordFile* input_;
  const RangeIndex& ranges_;
  RecordFile::FieldHandle fields_[6];  // as kInputFields
  KeyBytes key_bytes_;
  FieldPlace account_place_;
  AccountCache accounts_;
  InputRecord rec_;
  GroupKeys group_;  // the keys of the group the record belongs to
  bool first_ = true;
  bool new_group_ = false;
  bool account_taken_ = false;
  const Posting* postings_ = nullptr;
};

}  // namespace pv

#endif  // PV_PV150_INPUT_READER_H_
