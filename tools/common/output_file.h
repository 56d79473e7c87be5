#ifndef PV_TOOLS_COMMON_OUTPUT_FILE_H_
#define PV_TOOLS_COMMON_OUTPUT_FILE_H_

// Whole files through the platform Env: a small file read at once (a
// caption list, a layout), and an output written so that its file is
// either whole or not there at all, or, for a device or a FIFO, written
// into in order. Reports, workbooks, PDFs and rda load's data files all
// reach the disk this way.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/platform.h"
#include "tools/common/status.h"

namespace pv {

// Reads the whole file, waiting while another process holds it. A failure
// says "path: Czech text of the failure".
Status ReadWholeFile(const std::string& path, std::string* bytes);

// Writes `bytes` as the file `path`. They go into a file without a name in
// the same directory, which takes the name only when every byte is on the
// disk; a file of that name (or a link there) is replaced in one step. On
// a failure (a full disk, a directory that refuses the name) the file
// `path` is as it was, nothing is left beside it, and the failure says why.
//
// A name that holds no regular file (a device such as /dev/null, a FIFO,
// /dev/stdout; a link to one) is written into in order, as a shell's
// redirection does, never replaced. A terminal there shows the text with
// its control characters escaped, as standard output does; a workbook is
// refused there.
Status WriteWholeFile(const std::string& path, std::string_view bytes);

// A report written as the file `path` piece by piece, so that a large one
// is never held whole (a PDF, sheet by sheet): the pieces go into a file
// without a name in the same directory, which takes the name at Finish as
// WriteWholeFile's bytes do. A writer destroyed unfinished, or one whose
// Append failed, leaves the file `path` as it was and nothing beside it.
// A device or a FIFO at `path` is written into as WriteWholeFile does,
// piece by piece; a terminal there is refused.
class ReportFileWriter {
 public:
  ReportFileWriter() = default;
  ~ReportFileWriter();
  ReportFileWriter(const ReportFileWriter&) = delete;
  ReportFileWriter& operator=(const ReportFileWriter&) = delete;

  // A failure when the file cannot be begun.
  Status Start(const std::string& path);
  // False once a write failed; Finish then says why.
  bool Append(std::string_view bytes);
  // Puts the file on the disk under its name.
  Status Finish();

 private:
  std::string path_;
  FileId file_ = kNoFile;
  uint64_t size_ = 0;
  int rc_ = kDosOk;
  bool in_place_ = false;  // a device or a FIFO, written into
};

// Where a file made for the output `path` is made before it is whole: a
// name in the directory of `path`, or for a device or a FIFO (whose
// directory, /dev, is no place for files) a name in the directory of
// temporary files ($TMPDIR, else /tmp). Only the directory counts: the
// file is made there without a name (Env::CreateTempFile).
std::string ScratchPlace(const std::string& path);

// True for the bytes of a workbook (a ZIP archive): what no terminal is
// given. No text report begins with the archive's signature, whose bytes
// 3 and 4 are controls.
bool IsWorkbook(std::string_view bytes);

// A failure when the file `output` exists and is one of the files
// `inputs` (under this name or another, a link, a case variant), so that a
// report would replace the file it is made from.
Status OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_OUTPUT_FILE_H_
