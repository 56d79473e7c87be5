#ifndef PV_PV120_TURNOVER_RECORD_H_
#define PV_PV120_TURNOVER_RECORD_H_

// What PV120 reads from a live turnover record (definition "OBRATY"): the
// account "MD" and the ten amounts, in this order, each taken as the
// number of its text.

#include <array>

#include "pv120/distribute.h"
#include "recfile/record_file.h"

namespace pv {

// The fields read from each turnover record, in the order they are read.
inline constexpr const char* kTurnoverFields[11] = {"MD", "PM", "PD", "M1", "D1", "KM",
                                                    "KD", "OM", "OD", "ZM", "ZD"};

// The ten amounts with the value each one fills.
struct AmountField {
  const char* ident;
  double TurnoverValues::*value;
};
inline constexpr AmountField kAmountFields[10] = {
    {"PM", &TurnoverValues::pm}, {"PD", &TurnoverValues::pd}, {"M1", &TurnoverValues::m1},
    {"D1", &TurnoverValues::d1}, {"KM", &TurnoverValues::km}, {"KD", &TurnoverValues::kd},
    {"OM", &TurnoverValues::om}, {"OD", &TurnoverValues::od}, {"ZM", &TurnoverValues::zm},
    {"ZD", &TurnoverValues::zd},
};

// The fields of the turnover file, looked up once.
struct TurnoverFields {
  explicit TurnoverFields(RecordFile* file);
  RecordFile::FieldHandle account;
  std::array<RecordFile::FieldHandle, 10> amounts;
  // Each amount's definition where it is a decimal of at most four words
  // that lies inside the record, whose value is read straight from its
  // words (DecimalValue, as GetFieldAsReal reads it); else null.
  std::array<const FieldDef*, 10> decimals = {};
};

// Reads the record in the file's buffer: the account as TextToInt and the
// amounts as TextToReal of their texts (taken straight from the record
// words where the fields allow it). A field the definition lacks reads as
// the file's options say (PV120: the empty text, so 0).
void ReadTurnover(RecordFile& file, const TurnoverFields& fields, TurnoverValues* v);

}  // namespace pv

#endif  // PV_PV120_TURNOVER_RECORD_H_
