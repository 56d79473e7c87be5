#ifndef PV_PV120_CELL_RECORD_H_
#define PV_PV120_CELL_RECORD_H_

// The cell record: one output record of a statement file (definition
// "PV120") for one structure line, carrying page, row, column and the
// amounts as number texts.

#include <array>
#include <cstdint>
#include <vector>

#include "pv120/cell_template.h"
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

// A statement file as a CellSink: stores the eight texts of each cell into
// the file's record buffer with PutField (a field the definition lacks is
// skipped) and appends the record. The buffer is not cleared between
// records: fields of the definition other than the eight keep what they
// held. Once a record could not be written (the engine has reported it)
// the sink writes nothing more: the field operations of the next record
// would clear the file's error state and let the run go on as if nothing
// had happened.
//
// Where the definition allows it, each line's records are copies of a
// template made at its first record (pv120/cell_template.h), with the
// amount's two fields and the check word filled in, appended with
// RecordFile::AppendChecked. The definition allows it when the eight
// fields are there and fit the record, "KCS" and "KCStis" are decimals of
// at most four words, no two of the eight share a byte and none lies on
// the check word: a put then fills its own field, all of a decimal's
// words, and the bytes outside the eight fields never change. Every other
// definition, and every line whose page, row, column or second amount a
// field does not take as a number, is written field by field.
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
  // One of the amount's two fields in a template's records: its words,
  // and whether they are made straight from the amount's digits (the field
  // has the decimals of its text: 2 for "KCS", 0 for "KCStis").
  struct AmountWords {
    int begin = 0;  // byte offset of the first word
    int words = 0;
    bool direct = false;
  };

  // Puts the eight fields into the buffer one by one.
  void PutCell(const StructureLine& line);
  bool AlreadyStored(size_t i, uint64_t source) const;
  void RememberBytes(size_t i);

  // True when the definition allows templates (see above).
  bool TemplatesFit();
  // Makes the line's template in the buffer and enters it; false when the
  // table is full. A line whose values a field does not take as a number
  // is entered without template.
  bool AddTemplate(const StructureLine& line, const CellKey& key);
  void WriteFromTemplate(const StructureLine& line, const CellTemplates::Template& t);
  // Puts the narrowed amount into its two fields as PutCell does; returns
  // the sum of their words.
  uint16_t PutAmount(double amount);

  RecordFile* file_;
  // The fields of the cell record, looked up once, in the order of
  // CellRecordTexts.
  std::array<RecordFile::FieldHandle, 8> fields_;
  std::array<LastValue, 8> last_;
  bool failed_ = false;

  // With templates: the buffer as the sink found it, whose bytes outside
  // the eight fields no record changes; the templates; the amount fields.
  bool use_templates_ = false;
  std::vector<uint8_t> base_;
  CellTemplates templates_;
  std::array<AmountWords, 2> amount_words_;
  bool direct_amounts_ = false;
};

}  // namespace pv

#endif  // PV_PV120_CELL_RECORD_H_
