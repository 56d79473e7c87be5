#ifndef PV_PV150_RANGE_LIST_H_
#define PV_PV150_RANGE_LIST_H_

// The account ranges of the PV150 structure file ("STRUK08" or "STR0816")
// and their postings into the 91 summary lines.
//
// Each live structure record gives one RangeEntry: the bounds SUAU1 and
// SUAU2, and from TEXT15 four postings of three characters each, two digits
// of the line number and a sign digit ("0" nothing, "1" KM - KD, "2" KD -
// KM, "3" KM, "4" KD). An account belongs to the first entry, in file
// order, whose bounds enclose it.

#include <cstdint>
#include <vector>

#include "support/options.h"
#include "support/pstr.h"

namespace pv {

constexpr int kSummaryLines = 91;

struct Posting {
  uint8_t line = 0;  // 0..91; 1..91 whenever sign is not '0'
  char sign = '0';   // '0'..'4'
};

struct RangeEntry {
  PStr low = PStr::WithCapacity(6);
  PStr high = PStr::WithCapacity(6);
  Posting postings[4];
  int32_t record = -1;  // its record in the structure file
};

struct RangeList {
  std::vector<RangeEntry> entries;  // in the record order of the file
  // First three characters of the last directory name of the structure
  // file's directory part, as the data path is written (see
  // line_totals.h, PostUnmatched).
  PStr directory_code = PStr::WithCapacity(3);
};

// The fields read from each live structure record, in this order.
inline constexpr const char* kRangeFields[3] = {"SUAU1", "SUAU2", "TEXT15"};

// Reads the four postings of a TEXT15 text into `entry`. Blanks count as
// "0", and so do the characters missing from a text shorter than 12.
// Returns the empty text when every posting is taken, else the message
// (Kamenický) of the first refused one in posting order: a sign other than
// "0".."4" as " STRUK08: znak napoctu = " + sign, a line of 92 or more, or
// a line of 0 with a sign other than "0", as " STRUK08: radek = " + the
// line in 3 places.
PStr RefusePostings(const PStr& text15, RangeEntry* entry);

// The structure file's data path: the current directory, "\", "..\",
// name and ".RDA" (the file lies in the parent of the working directory).
PStr StructureDataPath(Env* env, const PStr& name);

// A structure record whose postings are refused, and the message.
struct RefusedRange {
  int32_t record;
  PStr message;
};

// Loads the live records of the structure file into `list`. Engine errors
// and refused postings go to the reporter of `options`; returns false
// after one.
// With `refused`, a record whose postings are refused is listed there
// instead of being reported, and the load goes on without it.
bool LoadStructure(const PStr& definition_path, const PStr& data_path, RangeList* list,
                   const Options& options = Options(),
                   std::vector<RefusedRange>* refused = nullptr);

// The first entry with low <= account <= high (bytewise, a prefix first),
// or null.
const RangeEntry* FindRange(const RangeList& list, const PStr& account);

}  // namespace pv

#endif  // PV_PV150_RANGE_LIST_H_
