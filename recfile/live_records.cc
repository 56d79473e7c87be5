/*
 * Opens a file for one sequential pass, turning on block reads in a copy of the caller's options.
 */
#include "recfile/live_records.h"

namespace pv {

std::unique_ptr<RecordFile> OpenToRead(const PStr& definition_path, const PStr& data_path,
                                       const Options& options) {
  Options reading = options;
  reading.block_io = true;
  std::unique_ptr<RecordFile> file = RecordFile::Open('R', definition_path, data_path, reading);
  // A failed open is recognised by its error code; returning null destroys the object.
  if (file->ErrorCode() != 0) return nullptr;
  return file;
}

}  // namespace pv
