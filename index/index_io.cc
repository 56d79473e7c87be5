/*
 * Carries positioned reads, writes and size queries to the Env for one open file and reports the
 * first access that fails. Position and Size check the failed state and the handle before anything
 * else happens, and Fail sets a latch that makes later accesses return false without a second
 * report. Open clears the latch.
 */
#include "index/index_io.h"

#include "support/errors.h"
#include "support/kamenicky.h"
#include "support/share.h"

namespace pv {

void IndexIo::Report(const PStr& message, const PStr& path) {
  Failure failure;
  failure.message = message;
  failure.path = path;
  ReportFailure(options_, failure);
}

void IndexIo::SetNames(const PStr& path, const PStr& file_name) {
  path_ = path;
  file_name_ = file_name;
}

int IndexIo::Open(Access access) {
  Close();
  failed_ = false;
  return OpenWaiting(options_.env, path_, access, share_, &file_);
}

void IndexIo::ReportOpenFailure(int code) {
  failed_ = true;
  PStr message = path_;
  message.Append(":");
  message += '\r';
  message += ErrorText(code);
  Report(message, path_);
}

void IndexIo::Close() {
  // A failed close loses nothing of ours: every write has been checked.
  if (file_ != kNoFile) options_.env->CloseFile(file_);
  file_ = kNoFile;
}

void IndexIo::Fail(int code) {
  if (failed_) return;
  // Set before Report runs, so an access made from inside the reporter fails quietly instead of
  // reporting again.
  failed_ = true;
  static const PStr kReindex = KamenickyText("Proveďte indexaci.");
  PStr message = file_name_;
  message.Append(": ");
  message += ErrorText(code);
  message += '\r';
  message += kReindex;
  Report(message, file_name_);
}

bool IndexIo::Position(int64_t pos) {
  if (failed_) return false;
  if (file_ == kNoFile) {
    Fail(kDosInvalidHandle);
    return false;
  }
  int code = options_.env->Seek(file_, pos);
  // Read and Write cast the position to unsigned next, where -1 would become 2^64-1, so a negative
  // one is refused even if the Env took it.
  if (code == 0 && pos < 0) code = kDosSeekError;
  if (code != 0) {
    Fail(code);
    return false;
  }
  return true;
}

bool IndexIo::Read(int64_t pos, void* buf, size_t n) {
  if (!Position(pos)) return false;
  size_t got = 0;
  int code = options_.env->ReadAt(file_, static_cast<uint64_t>(pos), buf, n, &got);
  if (code == 0 && got < n) code = kIndexShortRead;
  if (code != 0) {
    Fail(code);
    return false;
  }
  return true;
}

bool IndexIo::Write(int64_t pos, const void* buf, size_t n) {
  if (!Position(pos)) return false;
  size_t written = 0;
  int code = options_.env->WriteAt(file_, static_cast<uint64_t>(pos), buf, n, &written);
  // A partial write with code 0 counts as a full disk.
  if (code == 0 && written < n) code = kDosDiskFull;
  if (code != 0) {
    Fail(code);
    return false;
  }
  return true;
}

bool IndexIo::Size(int64_t* size) {
  *size = 0;
  if (failed_) return false;
  if (file_ == kNoFile) {
    Fail(kDosInvalidHandle);
    return false;
  }
  uint64_t s = 0;
  int code = options_.env->FileSize(file_, &s);
  if (code != 0) {
    Fail(code);
    return false;
  }
  *size = static_cast<int64_t>(s);
  return true;
}

bool IndexIo::Holds(int64_t pos, int64_t n) {
  int64_t size = 0;
  if (!Size(&size)) return false;
  // n > size is ruled out before the subtraction, and pos + n, which could overflow, is not
  // computed: with size 100 and n 40, pos may be at most 60.
  if (pos < 0 || n < 0 || n > size || pos > size - n) {
    Fail(kIndexShortRead);
    return false;
  }
  return true;
}

}  // namespace pv
