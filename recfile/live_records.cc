#include "recfile/live_records.h"

namespace pv {

std::unique_ptr<RecordFile> OpenToRead(const PStr& definition_path, const PStr& data_path) {
  std::unique_ptr<RecordFile> file = RecordFile::Open('R', definition_path, data_path);
  if (file->ErrorCode() != 0) return nullptr;
  file->SetBlockIo(true);
  return file;
}

}  // namespace pv
