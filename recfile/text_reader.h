#ifndef PV_RECFILE_TEXT_READER_H_
#define PV_RECFILE_TEXT_READER_H_

// Reads a definition file as a text: lines end at CR (an LF right after it
// belongs to the line end) or at a lone LF, and a byte 26 ends the text.
// The file is read through the Env in blocks, so a long text costs one
// system call per block, not per character.

#include <cstddef>
#include <cstdint>

#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

class TextReader {
 public:
  // Reads the open file from its first byte on; does not close it.
  TextReader(Env* env, FileId file) : env_(env), file_(file) {}

  // True at the end of the file or at a byte 26.
  bool AtEnd();
  // The DOS code of a failed read (the text then ends there), else 0.
  int error() const { return error_; }

  // The rest of the line (its first 255 bytes), moving past the line end.
  PStr ReadLine();
  // Up to n bytes of the line, stopping before the line end.
  PStr ReadChars(int n);
  // Moves past the next line end.
  void SkipLine();

  enum class Number { kOk, kEnd, kBad };
  // Skips every byte of code 32 or below (line ends included), then reads
  // a run of at most 32 bytes up to the next such byte as a signed decimal
  // 32-bit integer. kEnd when the text ends first; kBad when the run is
  // longer or is not a decimal integer that fits.
  Number ReadInteger(int32_t* value);

 private:
  // The next byte, or -1 at the end of the text.
  int Peek();
  void Advance() { pos_++; }
  void SkipLineEnd();

  Env* env_;
  FileId file_;
  uint8_t buf_[4096];
  size_t len_ = 0;
  size_t pos_ = 0;
  uint64_t offset_ = 0;  // file offset of buf_[0] + len_
  bool eof_ = false;
  int error_ = 0;
};

// True when `s`, without blanks around it, is an optional sign and at
// least one decimal digit, with a value that fits 32 bits signed; *value
// receives it.
bool ParseDecimal(const PStr& s, int32_t* value);

}  // namespace pv

#endif  // PV_RECFILE_TEXT_READER_H_
