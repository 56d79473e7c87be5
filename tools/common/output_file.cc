/*
 * Turns Env return codes into Status values while reading and writing whole files. WriteWholeFile
 * and ReportFileWriter both ask OpenInPlace first: a handle back means the bytes go straight into
 * the target, kNoFile means a temp file that is written, synced, named by NameFile and followed by
 * a sync of its directory, in that order. ReportFileWriter spreads these steps over Start, Append
 * and Finish, and its rc_ keeps the first failure so that later steps are skipped.
 */
#include "tools/common/output_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "support/platform.h"
#include "support/terminal_text.h"
#include "tools/common/raw_file.h"
#include "tools/common/rda_console.h"
#include "tools/common/rda_file.h"

namespace pv {

namespace {

constexpr size_t kChunk = 1 << 20;
constexpr int kShareAll = 4;  // others may read and write
constexpr int kNameTries = 1000;

// Gives the file made by CreateTempFile the name `path`: a file of that
// name is replaced by a rename from a free name beside it.
int NameFile(Env* env, FileId file, const std::string& path) {
  // Linking works only while the name is free, so a new file is done here; every result but
  // kDosFileExists, success included, goes straight back.
  int rc = env->LinkTempFile(file, PStr(path));
  if (rc != kDosFileExists) return rc;
  const uint32_t seed = env->TickMs();
  std::string beside;
  for (int i = 0; i < kNameTries && rc == kDosFileExists; i++) {
    char suffix[16];
    // The sum is cut to 16 bits, so the suffix always has four hex digits and wraps: after
    // ".~ffff" comes ".~0000". The callers' PathFits check counts on that length.
    std::snprintf(suffix, sizeof suffix, ".~%04x", (seed + static_cast<uint32_t>(i)) & 0xFFFF);
    beside = path + suffix;
    rc = env->LinkTempFile(file, PStr(beside));
  }
  // Still kDosFileExists here when all kNameTries names were taken; `path` has not been touched
  // then.
  if (rc != kDosOk) return rc;
  rc = env->RenameFile(PStr(beside), PStr(path));
  // The temp file has a real name by now and would stay behind after a failed rename. The result
  // of the removal is ignored, so the caller sees the rename's code.
  if (rc != kDosOk) env->RemoveFile(PStr(beside));
  return rc;
}

// A write may take fewer bytes than asked, so the loop goes on from what was written. 2.5 MiB take
// at least three calls: 1, 1 and 0.5 MiB.
int WriteAll(Env* env, FileId file, std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t n = std::min(kChunk, bytes.size() - at);
    size_t written = 0;
    const int rc = env->WriteAt(file, at, bytes.data() + at, n, &written);
    if (rc != kDosOk) return rc;
    // Success with no progress would loop forever, so it counts as a full disk.
    if (written == 0) return kDosDiskFull;
    at += written;
  }
  return kDosOk;
}

}  // namespace

Status ReadWholeFile(const std::string& path, std::string* bytes) {
  if (Status s = PathFits(path); !s.ok()) return s;
  RawFile file;
  int rc = file.Open(path);
  if (rc == kDosOk) {
    bytes->resize(static_cast<size_t>(file.size()));
    // An empty file succeeds without a Read, which would have nothing to fetch.
    if (bytes->empty() || file.Read(0, bytes->data(), bytes->size())) return Status();
    // A failed Read that left no error code is reported as a short read, so the message never
    // tells of success.
    rc = file.error() != kDosOk ? file.error() : kDosShortRead;
  }
  return Status::Error(path + ": " + OsErrorText(rc));
}

std::string ScratchPlace(const std::string& path) {
  Env* env = GetEnv();
  // The length is tested first, so no PStr is made of a longer path; such a path comes back
  // unchanged.
  if (path.size() > static_cast<size_t>(PStr::kMaxCapacity) || !env->IsSpecialFile(PStr(path))) {
    return path;
  }
  std::string dir;
  if (!env->GetVariable("TMPDIR", &dir) || dir.empty()) dir = "/tmp";
  return dir + "/rda.RDA";
}

bool IsWorkbook(std::string_view bytes) { return bytes.substr(0, 4) == "PK\x03\x04"; }

namespace {

// Writes into a device, FIFO or terminal: what a terminal shows has its
// control characters escaped, and a workbook is not shown there at all.
Status WriteInPlace(Env* env, FileId file, bool terminal, const std::string& path,
                    std::string_view bytes) {
  // Declared out here because `bytes` becomes a view of it and must stay valid until WriteAll is
  // done.
  std::string shown;
  int rc = kDosOk;
  if (terminal && IsWorkbook(bytes)) {
    // This function owns the handle and closes it on the refusal too.
    env->CloseFile(file);
    return Status::Error(path + ": je terminál, sešit xlsx se zapisuje do souboru");
  }
  if (terminal) {
    shown = TerminalUtf8(bytes, Layout::kKeep);
    bytes = shown;
  }
  rc = WriteAll(env, file, bytes);
  const int closed = env->CloseFile(file);
  // A failed close counts only after a good write, so the earlier cause is the one reported.
  if (rc == kDosOk) rc = closed;
  if (rc == kDosOk) return Status();
  return Status::Error(path + ": soubor nelze zapsat: " + OsErrorText(rc));
}

}  // namespace

Status WriteWholeFile(const std::string& path, std::string_view bytes) {
  // The longest name used on the way: the path and ".~" with four digits.
  if (Status s = PathFits(path + ".~0000"); !s.ok()) return s;
  Env* env = GetEnv();
  FileId file = kNoFile;
  bool terminal = false;
  int rc = env->OpenInPlace(PStr(path), &file, &terminal);
  if (rc == kDosOk && file != kNoFile) {
    return WriteInPlace(env, file, terminal, path, bytes);
  }
  if (rc == kDosOk) rc = env->CreateTempFile(PStr(path), &file);
  if (rc == kDosOk) {
    rc = WriteAll(env, file, bytes);
    // The sync must come before the name: otherwise a crash could leave `path` naming a file whose
    // bytes never reached the disk.
    if (rc == kDosOk) rc = env->SyncFile(file);
    if (rc == kDosOk) rc = NameFile(env, file, path);
    if (rc == kDosOk) rc = env->SyncDirectoryOf(PStr(path));
    // Closed whatever happened before; a temp file that got no name disappears with its handle.
    const int closed = env->CloseFile(file);
    if (rc == kDosOk) rc = closed;
  }
  if (rc == kDosOk) return Status();
  return Status::Error(path + ": soubor nelze zapsat: " + OsErrorText(rc));
}

ReportFileWriter::~ReportFileWriter() {
  if (file_ != kNoFile) GetEnv()->CloseFile(file_);  // a file without a name goes
}

Status ReportFileWriter::Start(const std::string& path) {
  if (Status s = PathFits(path + ".~0000"); !s.ok()) return s;
  path_ = path;
  // A device or a FIFO is written into; a terminal is given no PDF.
  bool terminal = false;
  rc_ = GetEnv()->OpenInPlace(PStr(path), &file_, &terminal);
  if (rc_ == kDosOk && file_ != kNoFile) {
    in_place_ = true;
    if (!terminal) return Status();
    // The handle stays in file_, and the destructor closes it.
    return Status::Error(path + ": je terminál, PDF se zapisuje do souboru");
  }
  if (rc_ == kDosOk) rc_ = GetEnv()->CreateTempFile(PStr(path), &file_);
  if (rc_ == kDosOk) return Status();
  // Keeps the destructor from closing a handle that was not opened.
  file_ = kNoFile;
  return Status::Error(path + ": soubor nelze zapsat: " + OsErrorText(rc_));
}

bool ReportFileWriter::Append(std::string_view bytes) {
  Env* env = GetEnv();
  // `at` counts within this piece, size_ over the whole file: after a piece of 10 bytes the next
  // one starts at offset 10. Once rc_ holds a failure the loop is not entered, and later calls
  // write nothing.
  for (size_t at = 0; rc_ == kDosOk && at < bytes.size();) {
    size_t written = 0;
    rc_ = env->WriteAt(file_, size_, bytes.data() + at, std::min(kChunk, bytes.size() - at),
                       &written);
    if (rc_ == kDosOk && written == 0) rc_ = kDosDiskFull;
    at += written;
    size_ += written;
  }
  return rc_ == kDosOk;
}

Status ReportFileWriter::Finish() {
  Env* env = GetEnv();
  // A target written in place already has its name, so only the close is left. After a failed
  // Append the three steps are skipped as well, and the close drops the unnamed file.
  if (!in_place_) {
    if (rc_ == kDosOk) rc_ = env->SyncFile(file_);
    if (rc_ == kDosOk) rc_ = NameFile(env, file_, path_);
    if (rc_ == kDosOk) rc_ = env->SyncDirectoryOf(PStr(path_));
  }
  const int closed = env->CloseFile(file_);
  // Cleared so that the destructor does not close the handle again.
  file_ = kNoFile;
  if (rc_ == kDosOk) rc_ = closed;
  if (rc_ == kDosOk) return Status();
  return Status::Error(path_ + ": soubor nelze zapsat: " + OsErrorText(rc_));
}

Status OutputIsNoInput(const std::string& output, const std::vector<std::string>& inputs) {
  if (output.empty()) return Status();
  if (Status s = PathFits(output); !s.ok()) return s;
  Env* env = GetEnv();
  // A device or a FIFO is written into, never replaced; opening a FIFO to
  // compare it would wait for a writer.
  if (env->IsSpecialFile(PStr(output))) return Status();
  FileId out = kNoFile;
  // An output that cannot be opened, such as one not made yet, passes the check.
  if (env->OpenFile(PStr(output), Access::kRead, kShareAll, &out) != kDosOk) return Status();
  Status status;
  for (const std::string& input : inputs) {
    FileId in = kNoFile;
    // An input that is empty, too long or cannot be opened is skipped, and the rest are still
    // compared.
    if (input.empty() || input.size() > static_cast<size_t>(PStr::kMaxCapacity) ||
        env->OpenFile(PStr(input), Access::kRead, kShareAll, &in) != kDosOk) {
      continue;
    }
    // Compares the open files rather than their names, which is how a link to the same file is
    // found.
    const bool same = env->SameFile(out, in);
    env->CloseFile(in);
    if (same) {
      status = Status::Error(output + ": výstup by přepsal vstupní soubor " + input);
      break;
    }
  }
  env->CloseFile(out);
  return status;
}

}  // namespace pv
