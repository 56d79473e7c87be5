#ifndef PV_INDEX_INDEX_FILE_H_
#define PV_INDEX_INDEX_FILE_H_

// The key index (".X__") attached to a NEW data file. A data path whose
// extension is ".X" and two characters read as a number (".X01", ".x1")
// selects that key; the engine then opens directory + name + ".RDA" and
// keeps every key of the index current on each record it writes.
//
// Failures while reading or writing an index file end the run through the
// error hook with "<NAME>.X__: <error text>\rProveďte indexaci." (Kamenický,
// not converted).

#include <cstdint>
#include <memory>

#include "support/pstr.h"

namespace pv {

class IndexFile {
 public:
  virtual ~IndexFile();

  // 0 attached, 1 not attached.
  int status() const { return status_; }
  // The selected key number.
  int key_number() const { return key_number_; }

  // Keeps every key current after a record was written: `old_image` is
  // null for an appended record, else the record as last read; `k` is the
  // record number counted from 0.
  void UpdateIndex(const uint8_t* new_image, const uint8_t* old_image,
                   int32_t k);

 protected:
  IndexFile();

 private:
  friend std::unique_ptr<IndexFile> OpenIndex(const PStr& data_path);
  friend class IndexFileInternals;
  int status_ = 1;
  int key_number_ = 0;
};

// Attaches the index that `data_path` selects. Returns an IndexFile with
// status 0 when attached, 1 when the path selects no key or the index file
// cannot be opened (nothing is reported then).
std::unique_ptr<IndexFile> OpenIndex(const PStr& data_path);

}  // namespace pv

#endif  // PV_INDEX_INDEX_FILE_H_
