#ifndef PV_SUPPORT_PLATFORM_H_
#define PV_SUPPORT_PLATFORM_H_

// The one room that talks to the operating system. Every file operation,
// lock, clock reading and console line of the system goes through the Env
// installed here; nothing else includes an OS header. Tests install an Env
// of their own (see testing/fault_env.h) to fail the N-th operation.
//
// Results are the suite's DOS error codes: 0 for success, 2 file not found,
// 3 path not found, 5 access denied, 32 sharing violation, 100 short read,
// 101 disk full, ... (the table lives in platform.cc).
//
// Paths are the system's own texts: "\" and "/" both separate directories,
// and "\" becomes "/" only when the file system is called. A path component
// that does not exist as written is looked up in its directory ignoring
// letter case (used when exactly one entry matches), so data copied from
// DOS works as it is.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support/pstr.h"

namespace pv {

// DOS error codes that the system itself produces or tests for.
constexpr int kDosOk = 0;
constexpr int kDosInvalidFunction = 1;
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidHandle = 6;
constexpr int kDosOutOfMemory = 8;
constexpr int kDosInvalidData = 13;
constexpr int kDosWriteProtected = 19;
constexpr int kDosSeekError = 25;
constexpr int kDosWriteFault = 29;
constexpr int kDosReadFault = 30;
constexpr int kDosGeneralFailure = 31;
constexpr int kDosSharingViolation = 32;
constexpr int kDosLockViolation = 33;
constexpr int kDosFileExists = 80;
constexpr int kDosInvalidParameter = 87;
constexpr int kDosShortRead = 100;  // runtime: disk read error
constexpr int kDosDiskFull = 101;   // runtime: disk write error

// Maps an errno value to its DOS code (one table, in platform.cc).
int DosCodeFromErrno(int err);

enum class Access { kRead, kWrite, kReadWrite };

using FileId = int;
constexpr FileId kNoFile = -1;

struct LocalTime {
  int year, month, day, hour, minute, second;
};

class Env {
 public:
  virtual ~Env() = default;

  // Opens an existing file. `share` is the sharing value 0..7, bits 4-6 of
  // OpenSetting shifted down (0 or 4 others may read and write, 1 no
  // sharing, 2 others may read, 3 others may write); an open that conflicts
  // with another open of the file, of this process or another, gives
  // kDosSharingViolation. An open that denies anything conflicts with every
  // other open; opens that deny nothing never conflict. Returns 0 and sets
  // *file, or a DOS code (a directory gives kDosAccessDenied).
  virtual int OpenFile(const PStr& path, Access access, int share, FileId* file) = 0;
  // Creates a file anew, empty, for reading and writing; an existing file
  // (or its only case variant) is truncated and reused.
  virtual int CreateFile(const PStr& path, int share, FileId* file) = 0;
  // Positioned read: *got receives the bytes delivered (fewer at the end of
  // the file, which is not an error here).
  virtual int ReadAt(FileId file, uint64_t offset, void* buf, size_t n, size_t* got) = 0;
  // Positioned write; a write that cannot place every byte reports
  // kDosDiskFull (or another code) with *written set to what was placed.
  virtual int WriteAt(FileId file, uint64_t offset, const void* buf, size_t n, size_t* written) = 0;
  // Validates a positioning of the file (no OS call in the real Env; a
  // negative offset gives kDosSeekError). Lets tests fail a seek.
  virtual int Seek(FileId file, int64_t offset) = 0;
  // True when Seek only checks that the file is open and the offset not
  // negative, as the real Env's does: a caller that knows both may leave
  // the call out. False by default, so that an Env made to fail seeks (a
  // wrapper too) sees every one.
  virtual bool SeekOnlyValidates() const { return false; }
  virtual int FileSize(FileId file, uint64_t* size) = 0;
  // Cuts the file to `size` bytes (it must not be longer already).
  virtual int TruncateFile(FileId file, uint64_t size) = 0;
  virtual int CloseFile(FileId file) = 0;
  // Exclusive byte-range lock, granted at once or refused
  // (kDosLockViolation). Locks belong to the open file and end with it; a
  // file open for reading only takes a lock that keeps out every other
  // open's lock but not other reading-only locks. A length of 0 locks
  // nothing and succeeds.
  virtual int LockRange(FileId file, uint32_t offset, uint32_t length) = 0;
  virtual int UnlockRange(FileId file, uint32_t offset, uint32_t length) = 0;
  // True when the two open files are the same file of the file system.
  virtual bool SameFile(FileId a, FileId b) = 0;

  virtual bool FileExists(const PStr& path) = 0;
  // The working directory as the system reports it.
  virtual std::string CurrentDir() = 0;
  virtual LocalTime Now() = 0;
  // A monotonic millisecond counter (wraps modulo 2^32) and a sleep.
  virtual uint32_t TickMs() = 0;
  virtual void SleepMs(int ms) = 0;

  // Writes the bytes to standard output; false when that failed.
  virtual bool WriteStdout(std::string_view bytes) = 0;
  // Reads one line (at most 255 bytes are kept) from standard input; false
  // at end of input or on an error.
  virtual bool ReadStdinLine() = 0;
  // Ends the process at once with the exit code.
  [[noreturn]] virtual void Exit(int code) = 0;

  // --- Used by the companion tool ------------------------------------------
  enum class Stream { kStdin, kStdout, kStderr };
  // Gives file `from` the name `to`, replacing a file of that name (or its
  // only case variant); both names in the same directory keep it one step.
  virtual int RenameFile(const PStr& from, const PStr& to) = 0;
  // Removes a file.
  virtual int RemoveFile(const PStr& path) = 0;
  // Writes the bytes to standard error; false when that failed.
  virtual bool WriteStderr(std::string_view bytes) = 0;
  // Reads up to n bytes of standard input; *got is 0 at its end.
  virtual int ReadStdin(void* buf, size_t n, size_t* got) = 0;
  // True when the stream is a terminal.
  virtual bool IsTerminal(Stream stream) = 0;

  // --- Files that take their name only when whole --------------------------
  // A file is written without a name and named when it is complete, so
  // that a process ended at any moment leaves either nothing or the whole
  // file.
  //
  // Creates an empty file for reading and writing that has no name yet, in
  // the directory of the file `path` (the name it is meant to take). Where
  // the file system cannot hold a file without a name, the file is made
  // under a free name of `path` + ".~" and four hex digits, which goes away
  // with the link below or when the file is closed without one.
  virtual int CreateTempFile(const PStr& path, FileId* file) = 0;
  // Gives a file of CreateTempFile the name `path` in its directory;
  // kDosFileExists when a file of that name (or its only case variant) is
  // there, which is never replaced. A file is linked once.
  virtual int LinkTempFile(FileId file, const PStr& path) = 0;
  // Puts the file's data on the disk before returning.
  virtual int SyncFile(FileId file) = 0;
  // Puts the names of the directory that holds the file `path` on the
  // disk, after a file was given or took a name there.
  virtual int SyncDirectoryOf(const PStr& path) = 0;
  // A name by which a library that opens files by their names reaches
  // the file of CreateTempFile while it is open (its /proc/self/fd entry,
  // or its stand-in name); empty when there is none. Opening it makes no
  // new file and follows no link a stranger could have planted.
  virtual std::string ReachableName(FileId file) = 0;

  // --- Outputs that are no regular file ------------------------------------
  // What the name of an output holds when that is not a regular file: a
  // device, a FIFO, a terminal (a link is followed to it). Such an output
  // is written into, in order, as a shell's redirection and `cp` do, never
  // replaced by a file of the same name. Returns kDosOk with *file set
  // (*terminal saying whether it is a terminal) after opening it for
  // writing; kDosOk with *file = kNoFile when the name holds nothing, a
  // regular file, a directory or a dangling link (the caller makes its
  // file and names it, which reports what is wrong with such a name); or
  // the DOS code of a failed open. Writes to such a file go in order: the
  // offset WriteAt is given is not used.
  virtual int OpenInPlace(const PStr& path, FileId* file, bool* terminal) = 0;
  // True when the name holds what OpenInPlace opens: neither a regular
  // file nor a directory (a link is followed). Nothing is opened, so a
  // FIFO is not waited on.
  virtual bool IsSpecialFile(const PStr& path) = 0;

  // --- The process environment -------------------------------------------
  // The value of the environment variable `name`; false when it is unset.
  virtual bool GetVariable(std::string_view name, std::string* value) = 0;
};

// An Env that passes every call on to another one: the base of Envs that
// change a few calls and leave the rest as they are (a test's failing
// writes, a load's unnamed output). Every operation of Env is pure, so an
// Env that is not built on this one says what it does with each of them
// and never falls through to the disk by accident.
class EnvWrapper : public Env {
 public:
  explicit EnvWrapper(Env* target) : target_(target) {}
  Env* target() const { return target_; }

  int OpenFile(const PStr& path, Access access, int share, FileId* file) override {
    return target_->OpenFile(path, access, share, file);
  }
  int CreateFile(const PStr& path, int share, FileId* file) override {
    return target_->CreateFile(path, share, file);
  }
  int ReadAt(FileId file, uint64_t offset, void* buf, size_t n, size_t* got) override {
    return target_->ReadAt(file, offset, buf, n, got);
  }
  int WriteAt(FileId file, uint64_t offset, const void* buf, size_t n, size_t* written) override {
    return target_->WriteAt(file, offset, buf, n, written);
  }
  int Seek(FileId file, int64_t offset) override { return target_->Seek(file, offset); }
  int FileSize(FileId file, uint64_t* size) override { return target_->FileSize(file, size); }
  int TruncateFile(FileId file, uint64_t size) override {
    return target_->TruncateFile(file, size);
  }
  int CloseFile(FileId file) override { return target_->CloseFile(file); }
  int LockRange(FileId file, uint32_t offset, uint32_t length) override {
    return target_->LockRange(file, offset, length);
  }
  int UnlockRange(FileId file, uint32_t offset, uint32_t length) override {
    return target_->UnlockRange(file, offset, length);
  }
  bool SameFile(FileId a, FileId b) override { return target_->SameFile(a, b); }
  bool FileExists(const PStr& path) override { return target_->FileExists(path); }
  std::string CurrentDir() override { return target_->CurrentDir(); }
  LocalTime Now() override { return target_->Now(); }
  uint32_t TickMs() override { return target_->TickMs(); }
  void SleepMs(int ms) override { target_->SleepMs(ms); }
  bool WriteStdout(std::string_view bytes) override { return target_->WriteStdout(bytes); }
  bool ReadStdinLine() override { return target_->ReadStdinLine(); }
  [[noreturn]] void Exit(int code) override;
  int RenameFile(const PStr& from, const PStr& to) override {
    return target_->RenameFile(from, to);
  }
  int RemoveFile(const PStr& path) override { return target_->RemoveFile(path); }
  bool WriteStderr(std::string_view bytes) override { return target_->WriteStderr(bytes); }
  int ReadStdin(void* buf, size_t n, size_t* got) override {
    return target_->ReadStdin(buf, n, got);
  }
  bool IsTerminal(Stream stream) override { return target_->IsTerminal(stream); }
  int CreateTempFile(const PStr& path, FileId* file) override {
    return target_->CreateTempFile(path, file);
  }
  int LinkTempFile(FileId file, const PStr& path) override {
    return target_->LinkTempFile(file, path);
  }
  int SyncFile(FileId file) override { return target_->SyncFile(file); }
  int SyncDirectoryOf(const PStr& path) override { return target_->SyncDirectoryOf(path); }
  std::string ReachableName(FileId file) override { return target_->ReachableName(file); }
  int OpenInPlace(const PStr& path, FileId* file, bool* terminal) override {
    return target_->OpenInPlace(path, file, terminal);
  }
  bool IsSpecialFile(const PStr& path) override { return target_->IsSpecialFile(path); }
  bool GetVariable(std::string_view name, std::string* value) override {
    return target_->GetVariable(name, value);
  }

 private:
  Env* target_;
};

// The Env in force (the POSIX one unless a test installed another).
Env* GetEnv();
// Installs env; nullptr restores the POSIX Env. Returns the previous one.
Env* SetEnv(Env* env);
// The POSIX Env itself, for Envs that wrap it.
Env* PosixEnv();

// Asks the system to back the memory [p, p + n) with its large pages
// (2 MiB on x86-64) where it has them, so that filling a block of many
// megabytes costs one page fault per large page instead of one per 4 KiB.
// A hint: it may do nothing.
void AdviseLargePages(void* p, size_t n);

}  // namespace pv

#endif  // PV_SUPPORT_PLATFORM_H_
