#ifndef PV_TESTING_MEM_ENV_H_
#define PV_TESTING_MEM_ENV_H_

// An Env whose files live in memory, for the fuzz targets and the tests
// that run the engine thousands of times: no file system, no clock, no
// console. Paths are compared with "\" and "/" alike and ASCII letters
// ignoring case; a leading "./" is dropped. Standard input is a text given
// beforehand; standard output and standard error are kept.
//
//   MemEnv env;
//   env.Put("OBRATY.RDA", bytes);
//   Env* old = SetEnv(&env);
//   ... run the engine ...
//   SetEnv(old);
//
// A file never grows beyond kMaxFileBytes: a write past that is a full
// disk, so that a damaged offset cannot ask for gigabytes of memory.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/platform.h"

namespace pv {

class MemEnv : public Env {
 public:
  static constexpr uint64_t kMaxFileBytes = 8u << 20;

  MemEnv() = default;

  // Puts a file (replacing one of the same name).
  void Put(std::string_view path, std::string_view bytes);
  void Put(std::string_view path, const std::vector<uint8_t>& bytes);
  // The bytes of a file; false when there is none.
  bool Get(std::string_view path, std::string* bytes) const;
  // Forgets every file, open handle and console text.
  void Clear();
  void SetStdin(std::string_view text) {
    stdin_ = std::string(text);
    stdin_pos_ = 0;
  }
  const std::string& stdout_text() const { return stdout_; }
  const std::string& stderr_text() const { return stderr_; }
  int OpenFiles() const;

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
  bool SameFile(FileId a, FileId b) override;
  bool FileExists(const PStr& path) override;
  std::string CurrentDir() override { return "/MEM"; }
  LocalTime Now() override { return LocalTime{2024, 5, 17, 12, 30, 0}; }
  uint32_t TickMs() override { return tick_ += 10; }
  void SleepMs(int ms) override { tick_ += static_cast<uint32_t>(ms); }
  bool WriteStdout(std::string_view bytes) override;
  bool ReadStdinLine() override { return false; }
  [[noreturn]] void Exit(int code) override;

  int RenameFile(const PStr& from, const PStr& to) override;
  int RemoveFile(const PStr& path) override;
  bool WriteStderr(std::string_view bytes) override;
  int ReadStdin(void* buf, size_t n, size_t* got) override;
  bool IsTerminal(Stream) override { return false; }
  // No environment: no locale, and messages keep their bytes.
  bool GetVariable(std::string_view, std::string*) override { return false; }

  // A file without a name is kept only by its handle; the link puts it
  // among the files. Nothing here is more durable than memory: the syncs
  // only check their arguments.
  int CreateTempFile(const PStr& path, FileId* file) override;
  int LinkTempFile(FileId file, const PStr& path) override;
  int SyncFile(FileId file) override;
  int SyncDirectoryOf(const PStr&) override { return kDosOk; }
  // No name leads to a file kept only in memory, and memory holds no
  // devices: every output is a file.
  std::string ReachableName(FileId) override { return std::string(); }
  bool IsSpecialFile(const PStr&) override { return false; }
  int OpenInPlace(const PStr&, FileId* file, bool* terminal) override {
    *file = kNoFile;
    *terminal = false;
    return kDosOk;
  }

 private:
  using Bytes = std::shared_ptr<std::string>;
  struct Handle {
    Bytes bytes;
    bool can_read = false;
    bool can_write = false;
    bool unnamed = false;  // from CreateTempFile, not linked yet
  };

  static std::string Key(std::string_view path);
  Handle* Find(FileId file);

  std::map<std::string, Bytes> files_;
  std::vector<Handle> handles_;  // FileId is the place; closed ones have no bytes
  std::string stdin_;
  size_t stdin_pos_ = 0;
  std::string stdout_;
  std::string stderr_;
  uint32_t tick_ = 0;
};

}  // namespace pv

#endif  // PV_TESTING_MEM_ENV_H_
