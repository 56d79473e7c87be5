#ifndef PV_PV150_LINE_TOTALS_H_
#define PV_PV150_LINE_TOTALS_H_

// The 91 summary line totals of the current key group and the two outputs
// of PV150: per group one record for every line whose total is not zero,
// and a copy of every input record whose account lies in no range.
//
// Records of both outputs set the fields ZV, HS, VY, MD, KM and KD of the
// "PV150" definition; the record buffer of each output is reused, so every
// other field keeps what the engine gave the new buffer.

#include <array>

#include "pv150/range_list.h"
#include "recfile/record_file.h"
#include "support/pstr.h"

namespace pv {

// The grouping keys of a record, each cut to 3 characters.
struct GroupKeys {
  PStr zv = PStr::WithCapacity(3);
  PStr hs = PStr::WithCapacity(3);
  PStr vy = PStr::WithCapacity(3);
  friend bool operator==(const GroupKeys& a, const GroupKeys& b) {
    return a.zv == b.zv && a.hs == b.hs && a.vy == b.vy;
  }
};

// What the main pass takes from one input record.
struct InputRecord {
  GroupKeys keys;
  PStr account = PStr::WithCapacity(6);
  PStr km_text;  // the field texts, passed on unchanged when unmatched
  PStr kd_text;
  bool texts_taken = true;  // false: the texts are still to be taken
  double km = 0.0;
  double kd = 0.0;
};

// The fields PV150 stores into a record of either output, in this order.
inline constexpr const char* kOutputFields[6] = {"ZV", "HS", "VY", "MD", "KM", "KD"};

// An output file with the six fields that PV150 stores, looked up once.
struct OutputFile {
  explicit OutputFile(RecordFile* f);
  RecordFile* file;
  RecordFile::FieldHandle zv, hs, vy, md, km, kd;
  // True when the bytes of ZV, HS, VY and KD lie apart from one another,
  // from those of MD and KM and from the record's check word: after one
  // record of a group they still hold what storing the group's keys and
  // "0.00" gives, and need not be stored again.
  bool keys_stay = false;
  // True when, besides, MD and KM lie apart from each other and from the
  // check word.
  bool fields_apart = false;

  // Stores the line's number into MD as its text (IntToText(line, 0));
  // where the fields lie apart, from the bytes the first store of the
  // number left.
  void PutLine(int line);

  // Where the fields lie apart: the bytes of MD, and for a KM that is a
  // decimal of two decimals in at most four words, 10000 to the power of
  // its words (the amounts its words hold whole), else 0.
  size_t md_begin = 0;
  size_t md_size = 0;
  uint64_t km_whole_below = 0;
  struct LineBytes {
    bool known = false;
    std::array<uint8_t, 16> bytes{};
  };
  std::array<LineBytes, kSummaryLines + 1> line_bytes{};
  // Where the keys stay: the keys PostUnmatched stored last, every one
  // without error.
  GroupKeys copied_keys;
  bool copied_keys_known = false;
};

// total[1..91]; total[0] is never used. All 0.0 at the start of a group.
struct LineTotals {
  std::array<double, kSummaryLines + 1> total{};
};

// Applies the four postings of `entry` in order with the record's KM and
// KD. Each posting is evaluated left to right in extended precision (at
// least 64 bits of mantissa) and stored back as a 64-bit double.
void AddToLines(const RangeEntry& entry, double km, double kd, LineTotals* totals);
// The same with the four postings of an entry.
void AddToLines(const Posting* postings, double km, double kd, LineTotals* totals);

// The text a total is written with: fixed point, two decimals, no blanks
// ("1234.50", "-12.50"), in full however long.
PStr TotalText(double total);

// Writes one record per line 1..91 whose total is not 0.0, in ascending
// order, under `*previous` (the ending group), and sets those lines back to
// 0.0; then *previous := current. A total the output's KM field cannot hold
// (the field would read back another amount) is reported through the error
// hook instead of being written; returns false after such a report, and
// after a record that could not be written (the engine reported it).
bool FlushGroup(LineTotals* totals, GroupKeys* previous, const GroupKeys& current, OutputFile* out);

// Copies the record to the unmatched output: its keys, its account and the
// texts of KM and KD as the input gave them.
//
// One site rule comes first: when `directory_code` is "352", the accounts
// "648407" and "648408" are added to line 90 and "648401" and "648402" to
// line 91 (KM - KD) instead of being copied. The code comes from the
// structure path as the program writes it, whose last directory is always
// "..", so the rule is kept but does not apply in a run of the program.
void PostUnmatched(const InputRecord& record, const PStr& directory_code, LineTotals* totals,
                   OutputFile* out);

}  // namespace pv

#endif  // PV_PV150_LINE_TOTALS_H_
