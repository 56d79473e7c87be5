#ifndef PV_PV120_CELL_RECORD_H_
#define PV_PV120_CELL_RECORD_H_

// The cell record: one output record of a statement file (definition
// "PV120") for one structure line, carrying page, row, column and the
// amounts as number texts.

#include <array>

#include "pv120/structure.h"
#include "recfile/record_file.h"
#include "support/pstr.h"

namespace pv {

// Where the cell records of one statement go. The program writes them into
// its statement file; tests collect them.
class CellSink {
 public:
  virtual ~CellSink() = default;
  virtual void WriteCell(const StructureLine& line) = 0;
};

struct CellText {
  const char* ident;
  PStr text;
};

// The eight field texts of the cell record of `line`, in the order they are
// stored: "STRANA", "RAD", "SLOUP" as integers; "KCS" the amount with two
// decimals and "KCStis" in whole units; "KCD", "ODCH" the second amount with
// two decimals and "POMOC" in whole units. Amounts are first narrowed to 40
// significant bits (a negative zero loses its sign), then rounded half away
// from zero; blanks are trimmed ("1300.25", "-0.00", "3", "0").
std::array<CellText, 8> CellRecordTexts(const StructureLine& line);

// Stores the eight texts into the file's record buffer with PutField (a
// field the definition lacks is skipped) and appends the record. The buffer
// is not cleared between records: fields of the definition other than the
// eight keep what they held.
void WriteCellRecord(const StructureLine& line, RecordFile& file);

// A statement file as a CellSink. Once a record could not be written (the
// engine has reported it) the sink writes nothing more: the field
// operations of the next record would clear the file's error state and let
// the run go on as if nothing had happened.
class StatementFileSink : public CellSink {
 public:
  explicit StatementFileSink(RecordFile* file);
  void WriteCell(const StructureLine& line) override;
  bool failed() const { return failed_; }

 private:
  // The value a field was last given (an integer, or an amount's double
  // bit for bit) and, once the same value came again and was stored
  // straight from its number, the bytes of the field that put left.
  // Putting the same value into the same bytes again changes nothing and
  // is skipped.
  struct LastValue {
    bool known = false;
    uint64_t source = 0;
    bool has_bytes = false;
    std::array<uint8_t, 8> bytes = {};
    size_t size = 0;
  };
  bool AlreadyStored(size_t i, uint64_t source) const;
  void RememberBytes(size_t i);

  RecordFile* file_;
  // The fields of the cell record, looked up once, in the order of
  // CellRecordTexts.
  std::array<RecordFile::FieldHandle, 8> fields_;
  std::array<LastValue, 8> last_;
  bool failed_ = false;
};

}  // namespace pv

#endif  // PV_PV120_CELL_RECORD_H_
