#include "pv120/structure.h"

#include <memory>

#include "recfile/live_records.h"
#include "recfile/record_file.h"
#include "support/text.h"

namespace pv {

namespace {

int32_t IntField(RecordFile& file, const RecordFile::FieldHandle& field) {
  return TextToInt(file.GetField(field)).value;
}

// The 8-bit fields keep the low 8 bits of the number.
uint8_t ByteField(RecordFile& file, const RecordFile::FieldHandle& field) {
  return static_cast<uint8_t>(IntField(file, field));
}

}  // namespace

PStr StructurePath(const RunSettings& settings) {
  return PStr("..\\STR21") + settings.structure_suffix;
}

bool LoadStatementStructure(const RunSettings& settings, StructureList* list) {
  std::unique_ptr<RecordFile> file =
      OpenToRead(DefinitionPath(settings, "STRUK21"), StructurePath(settings));
  if (file == nullptr) return false;
  list->clear();
  const RecordFile::FieldHandle suau1 = file->ResolveField("SUAU1");
  const RecordFile::FieldHandle suau2 = file->ResolveField("SUAU2");
  const RecordFile::FieldHandle typvyp = file->ResolveField("TYPVYP");
  const RecordFile::FieldHandle vykaz = file->ResolveField("VYKAZ");
  const RecordFile::FieldHandle strana = file->ResolveField("STRANA");
  const RecordFile::FieldHandle rad = file->ResolveField("RAD");
  const RecordFile::FieldHandle sloup = file->ResolveField("SLOUP");
  LiveRecords records(file.get());
  while (records.Next()) {
    StructureLine line;
    line.suau1 = IntField(*file, suau1);
    line.suau2 = IntField(*file, suau2);
    line.typvyp = ByteField(*file, typvyp);
    line.vykaz = ByteField(*file, vykaz);
    line.strana = IntField(*file, strana);
    line.rad = IntField(*file, rad);
    line.sloup = ByteField(*file, sloup);
    list->push_back(line);
  }
  if (records.failed()) return false;
  file->Close();
  return true;
}

}  // namespace pv
