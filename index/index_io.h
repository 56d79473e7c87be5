#ifndef PV_INDEX_INDEX_IO_H_
#define PV_INDEX_INDEX_IO_H_

// Positioned access to one index file. A failed positioning, read (a read
// that delivers fewer bytes than asked included) or write is reported
// to the reporter of the options as
//   "<NAME>.X__: <error text>\rProveďte indexaci."
// (Kamenický, not converted), and from then on every access does nothing
// and fails, so that an operation whose reporter returned stops cleanly. The
// same message with the code of bad data (13) reports an index whose
// counts, positions or chains make no sense.

#include <cstddef>
#include <cstdint>

#include "support/options.h"
#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

// The runtime code reported for a short read.
constexpr int kIndexShortRead = kDosShortRead;
// The code reported for a corrupt index: "chybná data".
constexpr int kIndexBadData = kDosInvalidData;

class IndexIo {
 public:
  IndexIo() = default;
  ~IndexIo() { Close(); }
  IndexIo(const IndexIo&) = delete;
  IndexIo& operator=(const IndexIo&) = delete;

  // `path` is opened; `file_name` (name and extension) is shown in messages.
  void SetNames(const PStr& path, const PStr& file_name);
  const PStr& path() const { return path_; }

  // The Env, the sharing (Options::open_setting) of the opens and the
  // reporter of failures.
  void SetOptions(const Options& options) {
    options_ = options;
    share_ = (options.open_setting >> 4) & 7;
  }
  // Opens the file in the sharing mode of the options, retrying every 100 ms
  // while another process holds it (sharing violation). Returns 0 or the
  // DOS code of the failure; reports nothing. Clears the failed state.
  int Open(Access access);
  // Reports "<path>:\r<error text>" for an open that failed with `code`.
  void ReportOpenFailure(int code);
  void Close();
  bool is_open() const { return file_ != kNoFile; }

  // Exactly n bytes at pos. False (after reporting) on any failure.
  bool Read(int64_t pos, void* buf, size_t n);
  bool Write(int64_t pos, const void* buf, size_t n);
  bool Size(int64_t* size);
  // True when the file holds n bytes at pos. Otherwise false, after
  // reporting what reading them would (a short read), so that a count or
  // size taken from the file is checked before anything is made for it.
  bool Holds(int64_t pos, int64_t n);
  // Reports the index as corrupt and enters the failed state.
  void ReportCorrupt() { Fail(kIndexBadData); }

  bool failed() const { return failed_; }

 private:
  // Hands a Kamenický message that begins with `path` to the reporter.
  void Report(const PStr& message, const PStr& path);
  void Fail(int code);
  bool Position(int64_t pos);

  Options options_;  // the Env, the sharing and the reporter
  int share_ = 0;
  PStr path_;
  PStr file_name_;
  FileId file_ = kNoFile;
  bool failed_ = false;
};

}  // namespace pv

#endif  // PV_INDEX_INDEX_IO_H_
