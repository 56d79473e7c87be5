// The POSIX Env: the only place of the system that calls the operating
// system. One file on purpose: nothing else may include the system's
// headers, so every operation of the Env is here.
//
// Sharing. A DOS open names what it denies to other opens of the same file;
// here every open takes a non-blocking flock() on its own open file, which
// conflicts with the flock of any other open (of this or another process):
//   share 0, 4 (others may read and write) and 5..7   -> LOCK_SH
//   share 1 (no sharing), 2 (others may read),
//         3 (others may write)                        -> LOCK_EX
// A refused flock ends the open with 32 (sharing violation). Opens that deny
// nothing never conflict with each other; an open that denies anything
// conflicts with every other open of the file. That refuses a little more
// than DOS (two readers that both deny writing), never less.
//
// Record locks are open-file-description locks (F_OFD_SETLK): they belong
// to the open file, not to the process, like DOS locks belong to a handle,
// and are released when the file is closed.

#include "support/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace pv {

namespace {

// What an OS call was doing when it failed: an I/O error is a read fault
// while reading and a write fault while writing.
enum class IoKind { kOther, kRead, kWrite };

struct ErrnoCode {
  int err;
  int code;        // the DOS code
  int read_code;   // instead, while reading on an open file (0: the same)
  int write_code;  // instead, while writing (0: the same)
};

// errno to DOS code, the one table of the system.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kDosFileNotFound, 0, 0},  // 3 when a directory is missing, see OpenError
    {ENOTDIR, kDosPathNotFound, 0, 0},
    {ENAMETOOLONG, kDosPathNotFound, 0, 0},
    {ELOOP, kDosPathNotFound, 0, 0},
    {EMFILE, kDosTooManyOpenFiles, 0, 0},
    {ENFILE, kDosTooManyOpenFiles, 0, 0},
    {EACCES, kDosAccessDenied, 0, 0},
    {EPERM, kDosAccessDenied, 0, 0},
    {EROFS, kDosAccessDenied, 0, 0},
    {EISDIR, kDosAccessDenied, 0, 0},
    {EBADF, kDosInvalidHandle, kDosAccessDenied, kDosAccessDenied},  // I/O: wrong access
    {ENOMEM, kDosOutOfMemory, 0, 0},
    {EEXIST, kDosFileExists, 0, 0},
    {ETXTBSY, kDosSharingViolation, 0, 0},
    {EBUSY, kDosSharingViolation, 0, 0},
    {EWOULDBLOCK, kDosLockViolation, 0, 0},
    {EDEADLK, kDosLockViolation, 0, 0},
    {ENOLCK, 36, 0, 0},  // sharing buffer exhausted
    {ENOSPC, kDosDiskFull, 0, 0},
    {EDQUOT, kDosDiskFull, 0, 0},
    {EFBIG, kDosDiskFull, 0, 0},
    {EINVAL, kDosInvalidParameter, 0, 0},
    {ESPIPE, kDosSeekError, 0, 0},
    {EOVERFLOW, kDosSeekError, 0, 0},
    {EIO, kDosGeneralFailure, kDosReadFault, kDosWriteFault},
};

int DosCode(int err, IoKind kind) {
  for (const ErrnoCode& e : kErrnoCodes) {
    if (e.err != err) continue;
    if (kind == IoKind::kRead && e.read_code != 0) return e.read_code;
    if (kind == IoKind::kWrite && e.write_code != 0) return e.write_code;
    return e.code;
  }
  return kDosGeneralFailure;
}

// Makes a system call again when a signal interrupted it (EINTR) before it
// did anything, which is always safe for the calls made here; close() is
// the exception and is never repeated. `call` fails with -1, or a null
// pointer, and errno set; errno is cleared first, so that readdir()'s null
// at the end of a directory is not taken for an interruption.
template <typename Call>
auto RetryOnEintr(Call call) {
  for (;;) {
    errno = 0;
    const auto r = call();
    bool failed;
    if constexpr (std::is_pointer_v<decltype(r)>) {
      failed = r == nullptr;
    } else {
      failed = r == -1;
    }
    if (!failed || errno != EINTR) return r;
  }
}

bool SameLetters(const char* a, std::string_view b) {
  size_t i = 0;
  for (; a[i] != '\0'; ++i) {
    if (i >= b.size()) return false;
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return i == b.size();
}

bool Exists(const std::string& p) {
  struct stat st;
  return RetryOnEintr([&] { return lstat(p.c_str(), &st); }) == 0;
}

// The directory part of a file-system path ("." when there is none).
std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The entry of directory `dir` ("" for the working directory) whose name
// equals `name` ignoring ASCII case, when exactly one does.
bool UniqueCaseVariant(const std::string& dir, std::string_view name, std::string* found) {
  DIR* d = RetryOnEintr([&] { return opendir(dir.empty() ? "." : dir.c_str()); });
  if (d == nullptr) return false;
  int matches = 0;
  while (struct dirent* e = RetryOnEintr([&] { return readdir(d); })) {
    if (SameLetters(e->d_name, name)) {
      if (++matches > 1) break;
      *found = e->d_name;
    }
  }
  closedir(d);
  return matches == 1;
}

// The file-system path of a path of the system: "\" becomes "/", and a
// component that does not exist as written takes the name of the one entry
// of its directory that equals it ignoring ASCII letter case. A component
// with no such entry (or several) stays as written, so that the call that
// follows reports it missing.
std::string ResolvePath(std::string_view path) {
  std::string p(path);
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.empty() || Exists(p)) return p;

  std::string out;
  size_t i = 0;
  if (p[0] == '/') {
    out = "/";
    i = 1;
  }
  while (i < p.size()) {
    size_t slash = p.find('/', i);
    if (slash == std::string::npos) slash = p.size();
    const std::string_view comp(p.data() + i, slash - i);
    if (!comp.empty()) {
      std::string candidate = out + std::string(comp);
      std::string variant;
      if (comp != "." && comp != ".." && !Exists(candidate) &&
          UniqueCaseVariant(out, comp, &variant)) {
        candidate = out + variant;
      }
      out = candidate;
      if (slash < p.size()) out += '/';
    }
    i = slash + 1;
  }
  return out;
}

// The code for a failed open: a missing file is 2, a missing directory on
// the way to it 3.
int OpenError(int err, const std::string& path) {
  if (err != ENOENT) return DosCode(err, IoKind::kOther);
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return kDosFileNotFound;
  const std::string dir = slash == 0 ? std::string("/") : path.substr(0, slash);
  struct stat st;
  if (RetryOnEintr([&] { return stat(dir.c_str(), &st); }) != 0 || !S_ISDIR(st.st_mode)) {
    return kDosPathNotFound;
  }
  return kDosFileNotFound;
}

class PosixEnvImpl : public Env {
 public:
  int OpenFile(const PStr& path, Access access, int share, FileId* file) override {
    *file = kNoFile;
    const std::string p = ResolvePath(path.view());
    int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
    const int fd = RetryOnEintr([&] { return open(p.c_str(), flags | O_CLOEXEC); });
    if (fd < 0) return OpenError(errno, p);
    return Adopt(fd, share, /*truncate=*/false, file);
  }

  int CreateFile(const PStr& path, int share, FileId* file) override {
    *file = kNoFile;
    const std::string p = ResolvePath(path.view());
    const int fd =
        RetryOnEintr([&] { return open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666); });
    if (fd < 0) return OpenError(errno, p);
    return Adopt(fd, share, /*truncate=*/true, file);
  }

  int ReadAt(FileId file, uint64_t offset, void* buf, size_t n, size_t* got) override {
    *got = 0;
    if (!IsOpen(file)) return kDosInvalidHandle;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return kDosSeekError;
    char* p = static_cast<char*>(buf);
    while (*got < n) {
      const ssize_t r = RetryOnEintr(
          [&] { return pread(file, p + *got, n - *got, static_cast<off_t>(offset + *got)); });
      if (r < 0) return DosCode(errno, IoKind::kRead);
      if (r == 0) break;  // end of file
      *got += static_cast<size_t>(r);
    }
    return kDosOk;
  }

  int WriteAt(FileId file, uint64_t offset, const void* buf, size_t n, size_t* written) override {
    *written = 0;
    if (!IsOpen(file)) return kDosInvalidHandle;
    if (offset > static_cast<uint64_t>(INT64_MAX)) return kDosSeekError;
    const char* p = static_cast<const char*>(buf);
    // A device, FIFO or terminal takes its bytes in order.
    const bool in_order = open_[static_cast<size_t>(file)] == kInPlaceFile;
    while (*written < n) {
      const ssize_t r = RetryOnEintr([&] {
        return in_order ? write(file, p + *written, n - *written)
                        : pwrite(file, p + *written, n - *written,
                                 static_cast<off_t>(offset + *written));
      });
      if (r < 0) return DosCode(errno, IoKind::kWrite);
      if (r == 0) return kDosDiskFull;  // no room for another byte
      *written += static_cast<size_t>(r);
    }
    return kDosOk;
  }

  int Seek(FileId file, int64_t offset) override {
    if (!IsOpen(file)) return kDosInvalidHandle;
    return offset < 0 ? kDosSeekError : kDosOk;
  }
  bool SeekOnlyValidates() const override { return true; }

  int FileSize(FileId file, uint64_t* size) override {
    *size = 0;
    if (!IsOpen(file)) return kDosInvalidHandle;
    struct stat st;
    if (RetryOnEintr([&] { return fstat(file, &st); }) != 0) return DosCode(errno, IoKind::kOther);
    *size = static_cast<uint64_t>(st.st_size);
    return kDosOk;
  }

  int TruncateFile(FileId file, uint64_t size) override {
    if (!IsOpen(file)) return kDosInvalidHandle;
    if (size > static_cast<uint64_t>(INT64_MAX)) return kDosSeekError;
    if (RetryOnEintr([&] { return ftruncate(file, static_cast<off_t>(size)); }) != 0) {
      return DosCode(errno, IoKind::kWrite);
    }
    return kDosOk;
  }

  int CloseFile(FileId file) override {
    if (!IsOpen(file)) return kDosInvalidHandle;
    if (open_[static_cast<size_t>(file)] == kNamedTempFile) {
      // Never given its name: the stand-in name goes with it.
      const std::string name = temp_names_[file];
      RetryOnEintr([&] { return unlink(name.c_str()); });
      temp_names_.erase(file);
    }
    open_[static_cast<size_t>(file)] = 0;
    // The descriptor is gone after close() even when it reports EINTR.
    if (close(file) != 0 && errno != EINTR) return DosCode(errno, IoKind::kOther);
    return kDosOk;
  }

  int LockRange(FileId file, uint32_t offset, uint32_t length) override {
    return SetLock(file, offset, length, true);
  }

  int UnlockRange(FileId file, uint32_t offset, uint32_t length) override {
    return SetLock(file, offset, length, false);
  }

  bool SameFile(FileId a, FileId b) override {
    if (!IsOpen(a) || !IsOpen(b)) return false;
    struct stat sa, sb;
    if (RetryOnEintr([&] { return fstat(a, &sa); }) != 0 ||
        RetryOnEintr([&] { return fstat(b, &sb); }) != 0) {
      return false;
    }
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }

  bool FileExists(const PStr& path) override {
    if (path.empty()) return false;
    const std::string p = ResolvePath(path.view());
    struct stat st;
    return RetryOnEintr([&] { return stat(p.c_str(), &st); }) == 0 && !S_ISDIR(st.st_mode);
  }

  std::string CurrentDir() override {
    char buf[PATH_MAX];
    if (getcwd(buf, sizeof buf) == nullptr) return ".";
    return buf;
  }

  LocalTime Now() override {
    const time_t now = time(nullptr);
    struct tm t;
    if (localtime_r(&now, &t) == nullptr) return LocalTime{0, 0, 0, 0, 0, 0};
    return LocalTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
  }

  uint32_t TickMs() override {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
  }

  void SleepMs(int ms) override {
    if (ms <= 0) return;
    struct timespec req {
      ms / 1000, static_cast<long>(ms % 1000) * 1000000L
    };
    struct timespec rem;
    while (nanosleep(&req, &rem) != 0 && errno == EINTR) req = rem;
  }

  bool WriteStdout(std::string_view bytes) override { return WriteAll(STDOUT_FILENO, bytes); }

  bool ReadStdinLine() override {
    bool any = false;
    for (;;) {
      char c;
      const ssize_t r = RetryOnEintr([&] { return read(STDIN_FILENO, &c, 1); });
      if (r < 0) return false;
      if (r == 0) return any;  // end of input: a last line without its end counts
      any = true;
      if (c == '\n') return true;  // the text of the line is not used
    }
  }

  [[noreturn]] void Exit(int code) override {
    std::fflush(nullptr);
    _exit(code);
  }

  int RenameFile(const PStr& from, const PStr& to) override {
    const std::string f = ResolvePath(from.view());
    const std::string t = ResolvePath(to.view());
    if (RetryOnEintr([&] { return rename(f.c_str(), t.c_str()); }) == 0) return kDosOk;
    return OpenError(errno, f);
  }

  int RemoveFile(const PStr& path) override {
    const std::string p = ResolvePath(path.view());
    if (RetryOnEintr([&] { return unlink(p.c_str()); }) == 0) return kDosOk;
    return OpenError(errno, p);
  }

  // A file without a name is an O_TMPFILE file; the link gives it its name
  // through its /proc/self/fd entry. A file system without such files
  // (or a system without /proc) gets a named file with O_EXCL instead,
  // which a killed process leaves behind.
  int CreateTempFile(const PStr& path, FileId* file) override {
    *file = kNoFile;
    const std::string p = ResolvePath(path.view());
    if (Exists(kProcSelfFd)) {
      const std::string dir = DirectoryOf(p);
      const int fd =
          RetryOnEintr([&] { return open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666); });
      if (fd >= 0) return AdoptTemp(fd, kUnnamedFile, std::string(), file);
      // EISDIR: a kernel that does not know O_TMPFILE.
      if (errno != EOPNOTSUPP && errno != EISDIR) return OpenError(errno, p);
    }
    const uint32_t seed = TickMs();
    for (uint32_t i = 0; i < kTempNameTries; i++) {
      char suffix[8];
      std::snprintf(suffix, sizeof suffix, ".~%04x", (seed + i) & 0xFFFF);
      const std::string name = p + suffix;
      const int fd = RetryOnEintr(
          [&] { return open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
      if (fd >= 0) return AdoptTemp(fd, kNamedTempFile, name, file);
      if (errno != EEXIST) return OpenError(errno, name);
    }
    return kDosFileExists;
  }

  int LinkTempFile(FileId file, const PStr& path) override {
    if (!IsOpen(file)) return kDosInvalidHandle;
    const uint8_t kind = open_[static_cast<size_t>(file)];
    if (kind != kUnnamedFile && kind != kNamedTempFile) return kDosInvalidHandle;
    const std::string p = ResolvePath(path.view());
    int r;
    if (kind == kUnnamedFile) {
      const std::string self = std::string(kProcSelfFd) + "/" + std::to_string(file);
      r = RetryOnEintr(
          [&] { return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, p.c_str(), AT_SYMLINK_FOLLOW); });
    } else {
      const std::string name = temp_names_[file];
      r = RetryOnEintr([&] { return link(name.c_str(), p.c_str()); });
      // The file has its name; a stand-in name that cannot be removed is
      // a second name of the same whole file.
      if (r == 0) {
        RetryOnEintr([&] { return unlink(name.c_str()); });
        temp_names_.erase(file);
      }
    }
    if (r != 0) return OpenError(errno, p);
    open_[static_cast<size_t>(file)] = kOpenFile;
    return kDosOk;
  }

  int SyncFile(FileId file) override {
    if (!IsOpen(file)) return kDosInvalidHandle;
    if (RetryOnEintr([&] { return fsync(file); }) != 0) return DosCode(errno, IoKind::kWrite);
    return kDosOk;
  }

  int SyncDirectoryOf(const PStr& path) override {
    const std::string dir = DirectoryOf(ResolvePath(path.view()));
    const int fd =
        RetryOnEintr([&] { return open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
    if (fd < 0) return OpenError(errno, dir);
    int code = kDosOk;
    // A file system that cannot sync a directory says EINVAL: nothing to do.
    if (RetryOnEintr([&] { return fsync(fd); }) != 0 && errno != EINVAL) {
      code = DosCode(errno, IoKind::kWrite);
    }
    close(fd);
    return code;
  }

  std::string ReachableName(FileId file) override {
    if (!IsOpen(file)) return std::string();
    const uint8_t kind = open_[static_cast<size_t>(file)];
    if (kind == kUnnamedFile) return std::string(kProcSelfFd) + "/" + std::to_string(file);
    if (kind == kNamedTempFile) return temp_names_[file];
    return std::string();
  }

  bool IsSpecialFile(const PStr& path) override {
    const std::string p = ResolvePath(path.view());
    struct stat st;
    return RetryOnEintr([&] { return stat(p.c_str(), &st); }) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
  }

  int OpenInPlace(const PStr& path, FileId* file, bool* terminal) override {
    *file = kNoFile;
    *terminal = false;
    const std::string p = ResolvePath(path.view());
    struct stat st;
    // Nothing there, a dangling link, a name that cannot be looked at: the
    // making and naming of a file says what is wrong, if anything.
    if (RetryOnEintr([&] { return stat(p.c_str(), &st); }) != 0) return kDosOk;
    if (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return kDosOk;
    // No O_CREAT: what is opened is what was there. A FIFO waits for its
    // reader here, as it does for a shell.
    const int fd = RetryOnEintr([&] { return open(p.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC); });
    if (fd < 0) return OpenError(errno, p);
    // A regular file put there since the look is written the usual way.
    if (RetryOnEintr([&] { return fstat(fd, &st); }) != 0 || S_ISREG(st.st_mode) ||
        S_ISDIR(st.st_mode)) {
      close(fd);
      return kDosOk;
    }
    if (static_cast<size_t>(fd) >= open_.size()) open_.resize(static_cast<size_t>(fd) + 1, 0);
    open_[static_cast<size_t>(fd)] = kInPlaceFile;
    *terminal = isatty(fd) == 1;
    *file = fd;
    return kDosOk;
  }

  bool WriteStderr(std::string_view bytes) override { return WriteAll(STDERR_FILENO, bytes); }

  int ReadStdin(void* buf, size_t n, size_t* got) override {
    *got = 0;
    const ssize_t r = RetryOnEintr([&] { return read(STDIN_FILENO, buf, n); });
    if (r < 0) return DosCode(errno, IoKind::kRead);
    *got = static_cast<size_t>(r);
    return kDosOk;
  }

  bool IsTerminal(Stream stream) override {
    const int fd = stream == Stream::kStdin    ? STDIN_FILENO
                   : stream == Stream::kStdout ? STDOUT_FILENO
                                               : STDERR_FILENO;
    return isatty(fd) == 1;
  }

  bool GetVariable(std::string_view name, std::string* value) override {
    const char* v = std::getenv(std::string(name).c_str());
    if (v == nullptr) return false;
    *value = v;
    return true;
  }

 private:
  static bool WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t r =
          RetryOnEintr([&] { return write(fd, bytes.data() + done, bytes.size() - done); });
      if (r <= 0) return false;
      done += static_cast<size_t>(r);
    }
    return true;
  }

  bool IsOpen(FileId file) const {
    return file >= 0 && static_cast<size_t>(file) < open_.size() &&
           open_[static_cast<size_t>(file)] != 0;
  }

  // Finishes an open: refuses a directory, applies the sharing lock,
  // truncates when asked, and registers the file.
  int Adopt(int fd, int share, bool truncate, FileId* file) {
    struct stat st;
    if (RetryOnEintr([&] { return fstat(fd, &st); }) != 0) {
      const int code = DosCode(errno, IoKind::kOther);
      close(fd);
      return code;
    }
    if (S_ISDIR(st.st_mode)) {
      close(fd);
      return kDosAccessDenied;
    }
    // `share` is the 0..7 sharing value; the OpenSetting bits 4-6 in place
    // are accepted as well.
    const int deny = share > 7 ? (share >> 4) & 7 : share;
    const bool exclusive = deny == 1 || deny == 2 || deny == 3;
    const int r =
        RetryOnEintr([&] { return flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB); });
    if (r != 0 && errno == EWOULDBLOCK) {
      close(fd);
      return kDosSharingViolation;
    }
    // A file system without flock() gives no sharing protection, but the
    // open itself stands.
    // An empty file is not truncated: on some file systems (ext4) a
    // truncation makes the next close wait until the new data is on disk,
    // tens of milliseconds for a statement file. The size is taken again
    // under the lock, so a file another process filled meanwhile is still
    // emptied.
    struct stat locked;
    const bool empty =
        truncate && RetryOnEintr([&] { return fstat(fd, &locked); }) == 0 && locked.st_size == 0;
    if (truncate && !empty && RetryOnEintr([&] { return ftruncate(fd, 0); }) != 0) {
      const int code = DosCode(errno, IoKind::kWrite);
      close(fd);
      return code;
    }
    if (static_cast<size_t>(fd) >= open_.size()) open_.resize(static_cast<size_t>(fd) + 1, 0);
    open_[static_cast<size_t>(fd)] = kOpenFile;
    *file = fd;
    return kDosOk;
  }

  // Adopt for a file of CreateTempFile, held without sharing; a named
  // stand-in that cannot be adopted is removed again.
  int AdoptTemp(int fd, uint8_t kind, const std::string& name, FileId* file) {
    const int code = Adopt(fd, /*share=*/1, /*truncate=*/false, file);
    if (code != kDosOk) {
      if (!name.empty()) RetryOnEintr([&] { return unlink(name.c_str()); });
      return code;
    }
    open_[static_cast<size_t>(fd)] = kind;
    if (!name.empty()) temp_names_[fd] = name;
    return kDosOk;
  }

  int SetLock(FileId file, uint32_t offset, uint32_t length, bool lock) {
    if (!IsOpen(file)) return kDosInvalidHandle;
    if (length == 0) return kDosOk;  // an empty range holds no byte
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    if (lock) {
      // A file open for reading only cannot hold a write lock; its lock
      // keeps out the exclusive locks of every other open file.
      const int mode = RetryOnEintr([&] { return fcntl(file, F_GETFL); });
      fl.l_type = (mode >= 0 && (mode & O_ACCMODE) == O_RDONLY) ? F_RDLCK : F_WRLCK;
    } else {
      fl.l_type = F_UNLCK;
    }
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = static_cast<off_t>(length);
    const int r = RetryOnEintr([&] { return fcntl(file, F_OFD_SETLK, &fl); });
    if (r == 0) return kDosOk;
    if (errno == EAGAIN || errno == EACCES) return kDosLockViolation;
    return DosCode(errno, IoKind::kOther);
  }

  // What open_ holds per descriptor.
  static constexpr uint8_t kOpenFile = 1;       // opened here
  static constexpr uint8_t kUnnamedFile = 2;    // CreateTempFile, no name yet
  static constexpr uint8_t kNamedTempFile = 3;  // the same under a stand-in name
  static constexpr uint8_t kInPlaceFile = 4;    // OpenInPlace: written in order
  static constexpr const char* kProcSelfFd = "/proc/self/fd";
  static constexpr uint32_t kTempNameTries = 1000;

  std::vector<uint8_t> open_;              // indexed by descriptor; 0 when not opened here
  std::map<int, std::string> temp_names_;  // of the kNamedTempFile files
};

Env* g_env = nullptr;

}  // namespace

int DosCodeFromErrno(int err) { return DosCode(err, IoKind::kOther); }

Env* PosixEnv() {
  static Env* const env = new PosixEnvImpl;
  return env;
}

void AdviseLargePages(void* p, size_t n) {
#ifdef MADV_HUGEPAGE
  madvise(p, n, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

void EnvWrapper::Exit(int code) {
  target_->Exit(code);
  _exit(code);  // Exit does not return; this keeps the promise if it did
}

Env* GetEnv() { return g_env != nullptr ? g_env : PosixEnv(); }

Env* SetEnv(Env* env) {
  Env* previous = GetEnv();
  g_env = env;
  return previous;
}

}  // namespace pv
