#include "pv120/structure.h"

#include <memory>

#include "recfile/record_file.h"
#include "support/text.h"

namespace pv {

namespace {

int32_t IntField(RecordFile& file, const char* ident) {
  return TextToInt(file.GetField(ident)).value;
}

// The 8-bit fields keep the low 8 bits of the number.
uint8_t ByteField(RecordFile& file, const char* ident) {
  return static_cast<uint8_t>(IntField(file, ident));
}

}  // namespace

PStr StructurePath(const RunSettings& settings) {
  return PStr("..\\STR21") + settings.structure_suffix;
}

bool LoadStatementStructure(const RunSettings& settings, StructureList* list) {
  std::unique_ptr<RecordFile> file = RecordFile::Open(
      'R', DefinitionPath(settings, "STRUK21"), StructurePath(settings));
  if (file->ErrorCode() != 0) return false;
  list->clear();
  const int32_t count = file->RecordCount();
  for (int32_t n = 0; n < count; n++) {
    file->SeekRecord(n);
    file->ReadRecord();
    if (file->ErrorCode() != 0) return false;
    if (!file->IsActiveRecord()) continue;
    StructureLine line;
    line.suau1 = IntField(*file, "SUAU1");
    line.suau2 = IntField(*file, "SUAU2");
    line.typvyp = ByteField(*file, "TYPVYP");
    line.vykaz = ByteField(*file, "VYKAZ");
    line.strana = IntField(*file, "STRANA");
    line.rad = IntField(*file, "RAD");
    line.sloup = ByteField(*file, "SLOUP");
    list->push_back(line);
  }
  file->Close();
  return true;
}

}  // namespace pv
