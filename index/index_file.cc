#include "index/index_file.h"

namespace pv {

IndexFile::IndexFile() = default;
IndexFile::~IndexFile() = default;

void IndexFile::UpdateIndex(const uint8_t*, const uint8_t*, int32_t) {}

std::unique_ptr<IndexFile> OpenIndex(const PStr&) {
  return std::unique_ptr<IndexFile>(new IndexFile());
}

}  // namespace pv
