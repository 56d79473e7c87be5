/*
 * Loads the statement structure into memory, one list entry for each live record. Field names are
 * resolved to handles once, then the loop reads every field as text and turns it into a number.
 * After a false result the list may be partly filled and must not be used.
 */
#include "pv120/structure.h"

#include <memory>

#include "recfile/live_records.h"
#include "recfile/record_file.h"
#include "support/number_text.h"
#include "support/text.h"

namespace pv {

namespace {

int32_t IntField(RecordFile& file, const RecordFile::FieldHandle& field) {
  return TextToInt(file.GetField(field)).value;
}

// The 8-bit fields keep the low 8 bits of the number.
uint8_t ByteField(RecordFile& file, const RecordFile::FieldHandle& field) {
  // A value of 257 is kept as 1.
  return static_cast<uint8_t>(IntField(file, field));
}

}  // namespace

PStr StructurePath(const RunSettings& settings) {
  return PStr("..\\STR21") + settings.structure_suffix;
}

bool LoadStatementStructure(const PStr& definition_path, const PStr& data_path, StructureList* list,
                            const Options& options) {
  std::unique_ptr<RecordFile> file = OpenToRead(definition_path, data_path, options);
  if (file == nullptr) return false;
  // Emptied only once the file is open, so a failed open leaves the old list.
  list->clear();
  RecordFile::FieldHandle fields[7];
  // The indexes used below follow the order of kStructureFields; change both together.
  for (int i = 0; i < 7; i++) fields[i] = file->ResolveField(kStructureFields[i]);
  LiveRecords records(file.get());
  while (records.Next()) {
    StructureLine line;
    line.suau1 = IntField(*file, fields[0]);
    line.suau2 = IntField(*file, fields[1]);
    line.typvyp = ByteField(*file, fields[2]);
    line.vykaz = ByteField(*file, fields[3]);
    line.strana = IntField(*file, fields[4]);
    line.rad = IntField(*file, fields[5]);
    line.sloup = ByteField(*file, fields[6]);
    line.record = records.number();
    list->push_back(line);
  }
  // The loop also ends on a read error, which only this test tells from the end of the file.
  if (records.failed()) return false;
  file->Close();
  return true;
}

}  // namespace pv
