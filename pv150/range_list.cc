#include "pv150/range_list.h"

#include "recfile/live_records.h"
#include "recfile/record_file.h"
#include "support/errors.h"
#include "support/number_text.h"
#include "support/paths.h"
#include "support/text.h"

namespace pv {

PStr RefusePostings(const PStr& text15, RangeEntry* entry) {
  PStr t = PStr::WithCapacity(15);
  t = text15;
  // A text shorter than the twelve posting characters (a shorter field, or
  // a field ending early at a zero byte) reads as if blank-filled: the
  // missing postings are "000", postings that do nothing.
  t = PadRight(t, 15, ' ');
  t = ReplaceRun('A', ' ', '0', t);
  for (int k = 0; k < 4; k++) {
    char sign = static_cast<char>(t[3 * k + 2]);
    PStr digits = PStr::WithCapacity(2, t.view().substr(3 * k, 2));
    uint8_t line = static_cast<uint8_t>(TextToInt(digits).value);
    if (sign < '0' || sign > '4') {
      return PStr(" STRUK08: znak napoctu = ") + std::string_view(&sign, 1);
    }
    // Lines are 1..91. Line 0 with a sign would post into no line: the
    // structure is refused like any other line outside that range.
    if (line >= 92 || (line == 0 && sign != '0')) {
      return PStr(" STRUK08: radek = ") + IntToText(line, 3);
    }
    entry->postings[k].line = line;
    entry->postings[k].sign = sign;
  }
  return PStr();
}

PStr StructureDataPath(Env* env, const PStr& name) {
  return InCurrentDir(env, PStr("..\\") + name + ".RDA");
}

bool LoadStructure(const PStr& definition_path, const PStr& data_path, RangeList* list,
                   const Options& options, std::vector<RefusedRange>* refused) {
  list->entries.clear();
  // The directory code is the last part of the directory as written; the
  // path goes through "..", so the code is ".." however the directories
  // are named.
  list->directory_code = LastPathPart(DirWithoutDrive(data_path));

  std::unique_ptr<RecordFile> file = OpenToRead(definition_path, data_path, options);
  if (file == nullptr) return false;
  const RecordFile::FieldHandle suau1 = file->ResolveField(kRangeFields[0]);
  const RecordFile::FieldHandle suau2 = file->ResolveField(kRangeFields[1]);
  const RecordFile::FieldHandle text15_field = file->ResolveField(kRangeFields[2]);
  LiveRecords records(file.get());
  while (records.Next()) {
    RangeEntry& entry = list->entries.emplace_back();
    // Every field operation starts by clearing the error state, so each
    // one is checked on its own.
    entry.low = file->GetField(suau1);
    if (file->ErrorCode() != 0) return false;
    entry.high = file->GetField(suau2);
    if (file->ErrorCode() != 0) return false;
    PStr text15 = file->GetField(text15_field);
    if (file->ErrorCode() != 0) return false;
    entry.record = records.number();
    PStr message = RefusePostings(text15, &entry);
    if (message.empty()) continue;
    if (refused == nullptr) {
      Failure failure;
      failure.message = message;
      ReportFailure(options, failure);
      return false;
    }
    refused->push_back({entry.record, message});
    list->entries.pop_back();
  }
  if (records.failed()) return false;
  file->Close();
  return true;
}

const RangeEntry* FindRange(const RangeList& list, const PStr& account) {
  for (const RangeEntry& e : list.entries) {
    if (e.low <= account && account <= e.high) return &e;
  }
  return nullptr;
}

}  // namespace pv
