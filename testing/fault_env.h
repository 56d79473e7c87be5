#ifndef PV_TESTING_FAULT_ENV_H_
#define PV_TESTING_FAULT_ENV_H_

// An Env for tests: passes every call to another Env (the POSIX one by
// default), counts the file operations, and fails the chosen ones with a
// chosen DOS code, e.g. "disk full on the 3rd write":
//
//   FaultEnv env;
//   env.FailNth(FaultEnv::kWrite, 3, kDosDiskFull);
//   Env* old = SetEnv(&env);
//   ... run the engine ...
//   SetEnv(old);
//
// Calls are counted from construction (or the last Reset) and numbered from
// 1. A failed call does not reach the wrapped Env: a failed open opens
// nothing, a failed read delivers no byte, a failed write places none
// unless `keep` bytes were asked to go through first (a disk that fills up
// in the middle of a write).
//
// An action can also run just before a chosen call goes on, e.g. to stop
// the process there for a test that kills it at that point.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "support/platform.h"

namespace pv {

class FaultEnv : public EnvWrapper {
 public:
  enum Op {
    kOpen,        // OpenFile
    kCreate,      // CreateFile
    kRead,        // ReadAt
    kWrite,       // WriteAt
    kSeek,        // Seek
    kSize,        // FileSize
    kClose,       // CloseFile
    kLock,        // LockRange
    kUnlock,      // UnlockRange
    kTruncate,    // TruncateFile
    kCreateTemp,  // CreateTempFile
    kLinkTemp,    // LinkTempFile
    kSyncFile,    // SyncFile
    kSyncDir,     // SyncDirectoryOf
    kRename,      // RenameFile
    kRemove,      // RemoveFile
    kOpCount
  };

  explicit FaultEnv(Env* base = PosixEnv());

  // The n-th call of op (1-based) fails with code.
  void FailNth(Op op, int n, int code, size_t keep = 0);
  // Every call of op from the n-th on fails with code.
  void FailFrom(Op op, int n, int code, size_t keep = 0);
  // Runs action at the n-th call of op, before the call is counted as
  // failing or goes on; one action per op.
  void BeforeNth(Op op, int n, std::function<void()> action);
  // Forgets the planned failures of op.
  void Heal(Op op);
  // Forgets every planned failure and sets every count to 0.
  void Reset();

  // Calls of op so far, failed ones included.
  int Calls(Op op) const { return calls_[op]; }
  // Failures injected so far.
  int Injected(Op op) const { return injected_[op]; }
  // Files opened or created through this Env and not yet closed.
  int OpenFiles() const { return open_files_; }

  int OpenFile(const PStr& path, Access access, int share, FileId* file) override;
  int CreateFile(const PStr& path, int share, FileId* file) override;
  int ReadAt(FileId file, uint64_t offset, void* buf, size_t n, size_t* got) override;
  int WriteAt(FileId file, uint64_t offset, const void* buf, size_t n, size_t* written) override;
  int Seek(FileId file, int64_t offset) override;
  int FileSize(FileId file, uint64_t* size) override;
  int TruncateFile(FileId file, uint64_t size) override;
  int CloseFile(FileId file) override;
  int LockRange(FileId file, uint32_t offset, uint32_t length) override;
  int UnlockRange(FileId file, uint32_t offset, uint32_t length) override;

  int RenameFile(const PStr& from, const PStr& to) override;
  int RemoveFile(const PStr& path) override;

  int CreateTempFile(const PStr& path, FileId* file) override;
  int LinkTempFile(FileId file, const PStr& path) override;
  int SyncFile(FileId file) override;
  int SyncDirectoryOf(const PStr& path) override;

 private:
  struct Plan {
    int from = 0;  // first failing call; 0: none
    int to = 0;    // last failing call; 0: no end
    int code = 0;
    size_t keep = 0;
  };
  struct Action {
    int at = 0;  // the call it runs before; 0: none
    std::function<void()> run;
  };

  // Counts a call of op; returns the code it must fail with, or 0.
  int Count(Op op, size_t* keep);

  Env* const base_;  // target(), as the operations call it
  Plan plans_[kOpCount];
  Action actions_[kOpCount];
  int calls_[kOpCount] = {};
  int injected_[kOpCount] = {};
  int open_files_ = 0;
};

}  // namespace pv

#endif  // PV_TESTING_FAULT_ENV_H_
