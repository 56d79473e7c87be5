#ifndef PV_TOOLS_COMMON_RAW_FILE_H_
#define PV_TOOLS_COMMON_RAW_FILE_H_

// A data file read as bytes, for checks the engine never makes. Reads go
// through the platform Env in large pieces, so that walking a file record
// by record costs one system call per megabyte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "support/platform.h"

namespace pv {

class RawFile {
 public:
  RawFile() = default;
  ~RawFile();
  RawFile(const RawFile&) = delete;
  RawFile& operator=(const RawFile&) = delete;

  // Opens the file for reading, waiting while another process holds it
  // (RetryOnShare); 0 or the DOS code of the failure.
  int Open(const std::string& path);
  uint64_t size() const { return size_; }
  // Reads n bytes at offset; false when the file does not hold them all or
  // a read failed (error() then holds its DOS code).
  bool Read(uint64_t offset, void* buf, size_t n);
  int error() const { return error_; }

 private:
  FileId file_ = kNoFile;
  uint64_t size_ = 0;
  std::vector<uint8_t> cache_;
  uint64_t cache_start_ = 0;
  int error_ = 0;
};

}  // namespace pv

#endif  // PV_TOOLS_COMMON_RAW_FILE_H_
