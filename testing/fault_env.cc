/*
 * Puts a counting, failing layer in front of another Env. Each operation first goes through Count,
 * which numbers the call, runs an action due at that number and looks up the planned failure. A
 * nonzero result returns to the caller at once; zero sends the call on to base_. The plans,
 * actions and counters are arrays indexed by Op, so each kind of operation is numbered on its own.
 */
#include "testing/fault_env.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace pv {

// The base class is initialised before base_, so target() can already be asked here. A null base
// falls back to the POSIX Env.
FaultEnv::FaultEnv(Env* base) : EnvWrapper(base != nullptr ? base : PosixEnv()), base_(target()) {}

// Equal bounds make exactly one call fail. An op holds one plan, so this replaces an earlier one.
// n is not relative to this call: after two writes, n = 3 means the next write.
void FaultEnv::FailNth(Op op, int n, int code, size_t keep) { plans_[op] = Plan{n, n, code, keep}; }

void FaultEnv::FailFrom(Op op, int n, int code, size_t keep) {
  plans_[op] = Plan{n, 0, code, keep};
}

void FaultEnv::BeforeNth(Op op, int n, std::function<void()> action) {
  actions_[op] = Action{n, std::move(action)};
}

// The counters and a planned action stay, so later plans still number calls from the same start.
void FaultEnv::Heal(Op op) { plans_[op] = Plan{}; }

// open_files_ is kept, because files opened before the reset are still open and will be closed
// later.
void FaultEnv::Reset() {
  for (int op = 0; op < kOpCount; ++op) {
    plans_[op] = Plan{};
    actions_[op] = Action{};
    calls_[op] = 0;
    injected_[op] = 0;
  }
}

int FaultEnv::Count(Op op, size_t* keep) {
  // The number is taken before the action runs, so an action that itself calls this op gets a
  // higher number and does not start itself again.
  const int n = ++calls_[op];
  if (actions_[op].at == n && actions_[op].run) actions_[op].run();
  // Read only after the action, which may therefore plan or heal a failure for this very call.
  const Plan& p = plans_[op];
  // With FailNth at 3, calls 2 and 4 return 0 here; with FailFrom at 3, `to` is 0 and only calls 1
  // and 2 do.
  if (p.from <= 0 || n < p.from || (p.to != 0 && n > p.to)) return 0;
  ++injected_[op];
  if (keep != nullptr) *keep = p.keep;
  return p.code;
}

int FaultEnv::OpenFile(const PStr& path, Access access, int share, FileId* file) {
  if (int code = Count(kOpen, nullptr)) {
    *file = kNoFile;
    return code;
  }
  const int code = base_->OpenFile(path, access, share, file);
  if (code == kDosOk) ++open_files_;
  return code;
}

int FaultEnv::CreateFile(const PStr& path, int share, FileId* file) {
  if (int code = Count(kCreate, nullptr)) {
    *file = kNoFile;
    return code;
  }
  const int code = base_->CreateFile(path, share, file);
  if (code == kDosOk) ++open_files_;
  return code;
}

int FaultEnv::ReadAt(FileId file, uint64_t offset, void* buf, size_t n, size_t* got) {
  size_t keep = 0;
  if (int code = Count(kRead, &keep)) {
    *got = 0;
    if (keep > 0) {
      // got reports what the shortened read delivered; its own result is dropped in favour of the
      // planned code.
      base_->ReadAt(file, offset, buf, std::min(keep, n), got);
    }
    return code;
  }
  return base_->ReadAt(file, offset, buf, n, got);
}

int FaultEnv::WriteAt(FileId file, uint64_t offset, const void* buf, size_t n, size_t* written) {
  size_t keep = 0;
  if (int code = Count(kWrite, &keep)) {
    *written = 0;
    if (keep > 0) {
      // With n = 512 and keep = 100, at most 100 bytes are passed on and the caller still gets the
      // planned code.
      base_->WriteAt(file, offset, buf, std::min(keep, n), written);
    }
    return code;
  }
  return base_->WriteAt(file, offset, buf, n, written);
}

int FaultEnv::Seek(FileId file, int64_t offset) {
  if (int code = Count(kSeek, nullptr)) return code;
  return base_->Seek(file, offset);
}

int FaultEnv::FileSize(FileId file, uint64_t* size) {
  if (int code = Count(kSize, nullptr)) {
    *size = 0;
    return code;
  }
  return base_->FileSize(file, size);
}

int FaultEnv::TruncateFile(FileId file, uint64_t size) {
  if (int code = Count(kTruncate, nullptr)) return code;
  return base_->TruncateFile(file, size);
}

int FaultEnv::CloseFile(FileId file) {
  // An injected failure leaves the file open in the wrapped Env, and open_files_ goes on counting
  // it.
  if (int code = Count(kClose, nullptr)) return code;
  const int code = base_->CloseFile(file);
  if (code == kDosOk) --open_files_;
  return code;
}

int FaultEnv::LockRange(FileId file, uint32_t offset, uint32_t length) {
  if (int code = Count(kLock, nullptr)) return code;
  return base_->LockRange(file, offset, length);
}

int FaultEnv::UnlockRange(FileId file, uint32_t offset, uint32_t length) {
  if (int code = Count(kUnlock, nullptr)) return code;
  return base_->UnlockRange(file, offset, length);
}

int FaultEnv::RenameFile(const PStr& from, const PStr& to) {
  if (int code = Count(kRename, nullptr)) return code;
  return base_->RenameFile(from, to);
}

int FaultEnv::RemoveFile(const PStr& path) {
  if (int code = Count(kRemove, nullptr)) return code;
  return base_->RemoveFile(path);
}

int FaultEnv::CreateTempFile(const PStr& path, FileId* file) {
  if (int code = Count(kCreateTemp, nullptr)) {
    *file = kNoFile;
    return code;
  }
  const int code = base_->CreateTempFile(path, file);
  // Temporary files share the count with opened and created ones, since CloseFile lowers it for
  // all three.
  if (code == kDosOk) ++open_files_;
  return code;
}

int FaultEnv::LinkTempFile(FileId file, const PStr& path) {
  if (int code = Count(kLinkTemp, nullptr)) return code;
  return base_->LinkTempFile(file, path);
}

int FaultEnv::SyncFile(FileId file) {
  if (int code = Count(kSyncFile, nullptr)) return code;
  return base_->SyncFile(file);
}

int FaultEnv::SyncDirectoryOf(const PStr& path) {
  if (int code = Count(kSyncDir, nullptr)) return code;
  return base_->SyncDirectoryOf(path);
}

}  // namespace pv
