/*
 * Runs the POSIX Env against real files, FIFOs, signals and a second process, and compares the DOS
 * codes and file contents that come back. The fixture gives each test a fresh directory; the tests
 * act through Env with backslash paths and check the result with the standard library, so that a
 * mistake in Env cannot confirm itself. The sharing tests start this same binary again as a holder
 * of a file, and the two processes talk through marker files ending in ".ready" and ".release".
 * The later tests cover the counting and failing of calls in FaultEnv. Only the last test changes
 * the Env in force, and it restores the POSIX one before it ends.
 */
#include "support/platform.h"

// The platform unit's own test is the one other place that calls the
// operating system: it makes system calls block and interrupts them.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/fault_env.h"

namespace pv {
namespace {

namespace fs = std::filesystem;

// The clock reading in the name keeps the directories of successive tests apart. The caller
// removes the directory.
fs::path UniqueTempDir(const char* tag) {
  const fs::path dir =
      fs::temp_directory_path() /
      (std::string(tag) +
       std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  fs::create_directories(dir);
  return dir;
}

// Reads by the exact name, without the case lookup of Env. A missing file gives the same empty
// text as an empty one, so a test that expects "" learns nothing about existence. On a FIFO it
// returns only when the writing end is closed.
std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the
// file, so the bytes are there for the next call. An existing file is cut to nothing first.
void WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Holds the POSIX Env directly instead of asking GetEnv, so these tests do not depend on what is
// installed. The directory goes with all its contents after each test, also when an assertion
// ended the test early.
class PosixEnvTest : public testing::Test {
 protected:
  PosixEnvTest() : dir_(UniqueTempDir("pv_env_")), env_(PosixEnv()) {}
  ~PosixEnvTest() override { fs::remove_all(dir_); }

  // The path of a name inside the test directory, as the system writes it.
  PStr Path(const std::string& name) const { return PStr(dir_.string() + "\\" + name); }
  // The names in the test directory, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // A directory is listed in no particular order; sorting lets the tests compare with a fixed
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  Env* env_;
};

TEST_F(PosixEnvTest, MissingFileIs2AndMissingDirectoryIs3) {
  fs::create_directories(dir_ / "Data");
  struct Case {
    const char* name;
    bool create;
    int code;
  };
  // The same missing directory gives 3 for opening and for creating, while 2 is kept for a name
  // missing from a directory that exists.
  for (const Case& c :
       std::initializer_list<Case>{{"Data\\NONE.RDA", false, kDosFileNotFound},
                                   {"Nodir\\NONE.RDA", false, kDosPathNotFound},
                                   {"Nodir\\NEW.RDA", true, kDosPathNotFound},
                                   {"Data", false, kDosAccessDenied},  // a directory is not a file
                                   {"Data", true, kDosAccessDenied}}) {
    // Starts as a value that no failed call would leave, so the check below shows that the call
    // itself set kNoFile.
    FileId f = 12345;
    const int code = c.create ? env_->CreateFile(Path(c.name), 0, &f)
                              : env_->OpenFile(Path(c.name), Access::kReadWrite, 0, &f);
    EXPECT_EQ(code, c.code) << c.name << (c.create ? " create" : " open");
    EXPECT_EQ(f, kNoFile) << c.name;
  }
}

// The expected codes are plain numbers, so the test does not follow a constant that is changed by
// mistake. Several errors share a code: a full disk and an exceeded quota both give 101, and a
// read-only file system gives 5, not 19.
TEST(DosCodeFromErrno, MapsTheOsErrorsToDosCodes) {
  struct Case {
    int err;
    int code;
  };
  for (const Case& c : std::initializer_list<Case>{{ENOENT, 2},
                                                   {ENOTDIR, 3},
                                                   {EMFILE, 4},
                                                   {ENFILE, 4},
                                                   {EACCES, 5},
                                                   {EPERM, 5},
                                                   {EROFS, 5},
                                                   {EBADF, 6},
                                                   {ENOMEM, 8},
                                                   {EEXIST, 80},
                                                   {ENOSPC, 101},
                                                   {EDQUOT, 101},
                                                   {EINVAL, 87},
                                                   {EIO, 31},
                                                   {EXDEV, 31}}) {
    EXPECT_EQ(DosCodeFromErrno(c.err), c.code) << c.err;
  }
}

TEST_F(PosixEnvTest, AComponentMissingAsWrittenIsFoundIgnoringCase) {
  fs::create_directories(dir_ / "Data");
  WriteAll(dir_ / "Data" / "Obraty.Rda", "abc");
  // The spellings are the exact one, one where both the directory and the file differ in case, and
  // one with the other separator. All must reach the one file.
  for (const char* name : {"Data\\Obraty.Rda", "DATA\\OBRATY.RDA", "data/obraty.rda"}) {
    FileId f;
    ASSERT_EQ(env_->OpenFile(Path(name), Access::kRead, 0, &f), kDosOk) << name;
    char buf[8];
    size_t got;
    EXPECT_EQ(env_->ReadAt(f, 0, buf, sizeof buf, &got), kDosOk);
    EXPECT_EQ(std::string(buf, got), "abc") << name;
    EXPECT_EQ(env_->CloseFile(f), kDosOk);
    EXPECT_TRUE(env_->FileExists(Path(name))) << name;
  }
}

// Needs a file system that tells letter case apart, since both files must exist side by side.
TEST_F(PosixEnvTest, SeveralCaseVariantsAreNotGuessedBetween) {
  WriteAll(dir_ / "a.txt", "1");
  WriteAll(dir_ / "A.TXT", "2");
  FileId f;
  // "a.Txt" is neither name as written and matches both when case is ignored, so the lookup has no
  // single answer and reports the file as missing.
  EXPECT_EQ(env_->OpenFile(Path("a.Txt"), Access::kRead, 0, &f), kDosFileNotFound);
  ASSERT_EQ(env_->OpenFile(Path("A.TXT"), Access::kRead, 0, &f), kDosOk);  // exact name
  char c;
  size_t got;
  EXPECT_EQ(env_->ReadAt(f, 0, &c, 1, &got), kDosOk);
  EXPECT_EQ(c, '2');
  env_->CloseFile(f);
}

TEST_F(PosixEnvTest, CreateReplacesTheCaseVariantInsteadOfAddingAFile) {
  WriteAll(dir_ / "STRUK08.RDA", "old contents");
  FileId f;
  ASSERT_EQ(env_->CreateFile(Path("struk08.rda"), 0, &f), kDosOk);
  // A value other than 0, so that the zero checked below must come from FileSize.
  uint64_t size = 99;
  EXPECT_EQ(env_->FileSize(f, &size), kDosOk);
  EXPECT_EQ(size, 0u);
  size_t written;
  EXPECT_EQ(env_->WriteAt(f, 0, "new", 3, &written), kDosOk);
  env_->CloseFile(f);
  // Counting the entries shows that no second file "struk08.rda" appeared; the name check shows
  // that the old spelling was kept.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) {
    ++files;
    EXPECT_EQ(e.path().filename(), "STRUK08.RDA");
  }
  EXPECT_EQ(files, 1);
  EXPECT_EQ(ReadAll(dir_ / "STRUK08.RDA"), "new");
}

TEST_F(PosixEnvTest, PositionedReadsAndWrites) {
  FileId f;
  ASSERT_EQ(env_->CreateFile(Path("io.bin"), 0, &f), kDosOk);
  size_t n;
  // Writing at offset 4 of an empty file leaves a gap at 0 to 3. The next write fills 0 and 1, so
  // bytes 2 and 3 read as zero and the size is 4 + 4 = 8.
  EXPECT_EQ(env_->WriteAt(f, 4, "WXYZ", 4, &n), kDosOk);
  EXPECT_EQ(n, 4u);
  EXPECT_EQ(env_->WriteAt(f, 0, "ab", 2, &n), kDosOk);
  uint64_t size;
  EXPECT_EQ(env_->FileSize(f, &size), kDosOk);
  EXPECT_EQ(size, 8u);
  char buf[16];
  EXPECT_EQ(env_->ReadAt(f, 3, buf, 16, &n), kDosOk);  // short at the end: no error
  // From offset 3 of 8 bytes only 5 are left: one zero byte of the gap and "WXYZ". The length is
  // given because a text starting with a zero byte would otherwise be taken as empty.
  EXPECT_EQ(std::string(buf, n), std::string("\0WXYZ", 5));
  EXPECT_EQ(env_->ReadAt(f, 100, buf, 4, &n), kDosOk);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(env_->Seek(f, -1), kDosSeekError);
  // A position past the end is valid; only a negative one is refused.
  EXPECT_EQ(env_->Seek(f, 1000), kDosOk);
  EXPECT_EQ(env_->CloseFile(f), kDosOk);
  // No file is opened after the close, so the id cannot have been handed out again and must be
  // refused.
  EXPECT_EQ(env_->CloseFile(f), kDosInvalidHandle);
  EXPECT_EQ(env_->ReadAt(f, 0, buf, 1, &n), kDosInvalidHandle);
}

TEST_F(PosixEnvTest, AReadOnlyOpenCannotWrite) {
  WriteAll(dir_ / "ro.bin", "data");
  FileId f;
  ASSERT_EQ(env_->OpenFile(Path("ro.bin"), Access::kRead, 0, &f), kDosOk);
  size_t n;
  // The refusal follows from how the file was opened: the file was just written by this process,
  // so its permissions are not the cause.
  EXPECT_EQ(env_->WriteAt(f, 0, "x", 1, &n), kDosAccessDenied);
  env_->CloseFile(f);
  EXPECT_EQ(ReadAll(dir_ / "ro.bin"), "data");
}

TEST_F(PosixEnvTest, OpensThatDenySharingConflictWithEveryOtherOpen) {
  WriteAll(dir_ / "s.rda", "x");
  // share: 0 or 4 others may read and write, 1 no sharing, 2 others may
  // read, 3 others may write; 0x40 is 4 in its OpenSetting place.
  struct Case {
    int first, second, code;
  };
  // The pairs are tried in both orders, because a conflict arises whether the open that denies
  // something comes first or second: 1 then 0 fails just as 0 then 1 does.
  for (const Case& c : std::initializer_list<Case>{{0, 0, kDosOk},
                                                   {4, 0, kDosOk},
                                                   {0x40, 0x40, kDosOk},
                                                   {1, 0, kDosSharingViolation},
                                                   {0, 1, kDosSharingViolation},
                                                   {2, 0, kDosSharingViolation},
                                                   {3, 4, kDosSharingViolation},
                                                   {4, 2, kDosSharingViolation}}) {
    FileId a, b;
    ASSERT_EQ(env_->OpenFile(Path("s.rda"), Access::kReadWrite, c.first, &a), kDosOk);
    EXPECT_EQ(env_->OpenFile(Path("s.rda"), Access::kRead, c.second, &b), c.code)
        << c.first << " then " << c.second;
    if (c.code == kDosOk) env_->CloseFile(b);
    // Creating over a file held without sharing is refused too.
    if (c.code != kDosOk) {
      // The refusal has to come before the file is cut to nothing; the content check after the
      // loop would show an empty file otherwise.
      EXPECT_EQ(env_->CreateFile(Path("s.rda"), c.second, &b), kDosSharingViolation);
    }
    env_->CloseFile(a);
  }
  EXPECT_EQ(ReadAll(dir_ / "s.rda"), "x");  // no refused create truncated it
}

// Run in a child process by the test below: holds the file of PV_SHARE_FILE
// open with the sharing value PV_SHARE_MODE until "<file>.release" appears
// (at most 10 seconds).
TEST(ShareHolder, DISABLED_HoldsTheFile) {
  // Without both variables there is nothing to hold, so a run that merely includes disabled tests
  // skips this one instead of failing.
  const char* file = std::getenv("PV_SHARE_FILE");
  const char* mode = std::getenv("PV_SHARE_MODE");
  if (file == nullptr || mode == nullptr) GTEST_SKIP();
  FileId f;
  ASSERT_EQ(PosixEnv()->OpenFile(file, Access::kReadWrite, std::atoi(mode), &f), kDosOk);
  // Written only after the open succeeded: the parent takes this marker as proof that the file is
  // held.
  WriteAll(std::string(file) + ".ready", "");
  // The time limit lets the child end by itself when the parent fails before it writes the release
  // marker.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(std::string(file) + ".release") &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PosixEnv()->CloseFile(f);
}

// Starts the holder in the background and waits until it holds the file.
bool StartHolder(const fs::path& file, int mode) {
  // The link names the running test binary, so the holder uses the same Env code as its parent.
  const fs::path self = fs::read_symlink("/proc/self/exe");
  // The assignments in front of the command set the variables for the child only. The final "&"
  // makes the shell return at once, so a status of 0 says that the shell ran, not that the holder
  // opened its file; only the ".ready" file says that.
  const std::string cmd = "PV_SHARE_FILE='" + file.string() +
                          "' PV_SHARE_MODE=" + std::to_string(mode) + " '" + self.string() +
                          "' --gtest_also_run_disabled_tests"
                          " --gtest_filter=ShareHolder.DISABLED_HoldsTheFile"
                          " >/dev/null 2>&1 &";
  if (std::system(cmd.c_str()) != 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!fs::exists(file.string() + ".ready")) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Opens until the file is free (at most 10 seconds); returns the last code.
int OpenWhenFree(Env* env, const PStr& path, int share, FileId* f) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int code;
  // Only a sharing violation is worth waiting for; success or another code ends the loop at once.
  // At least one open is made, whatever the deadline.
  while ((code = env->OpenFile(path, Access::kReadWrite, share, f)) == kDosSharingViolation &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return code;
}

TEST_F(PosixEnvTest, AnotherProcessHoldingTheFileWithoutSharingGives32UntilItLetsGo) {
  const fs::path file = dir_ / "held.rda";
  WriteAll(file, "x");
  ASSERT_TRUE(StartHolder(file, 1));
  FileId f;
  // The holder denies all sharing, so even an open that only reads and denies nothing is refused.
  EXPECT_EQ(env_->OpenFile(PStr(file.string()), Access::kRead, 0, &f), kDosSharingViolation);
  EXPECT_EQ(env_->OpenFile(PStr(file.string()), Access::kReadWrite, 1, &f), kDosSharingViolation);
  // The holder looks for this marker every 10 ms, so the file is not free at once, and the open
  // that follows has to be repeated.
  WriteAll(file.string() + ".release", "");
  ASSERT_EQ(OpenWhenFree(env_, PStr(file.string()), 0, &f), kDosOk);
  env_->CloseFile(f);
}

TEST_F(PosixEnvTest, AnotherProcessSharingTheFileLetsSharingOpensIn) {
  const fs::path file = dir_ / "shared.rda";
  WriteAll(file, "x");
  ASSERT_TRUE(StartHolder(file, 4));
  FileId f;
  EXPECT_EQ(env_->OpenFile(PStr(file.string()), Access::kReadWrite, 0, &f), kDosOk);
  // Closed before the next open, so that the refusal there can come only from the other process.
  env_->CloseFile(f);
  EXPECT_EQ(env_->OpenFile(PStr(file.string()), Access::kReadWrite, 1, &f), kDosSharingViolation);
  WriteAll(file.string() + ".release", "");
  ASSERT_EQ(OpenWhenFree(env_, PStr(file.string()), 1, &f), kDosOk);
  env_->CloseFile(f);
}

TEST_F(PosixEnvTest, RangeLocksBelongToTheOpenFileAndAreRefusedAtOnce) {
  WriteAll(dir_ / "l.rda", std::string(200, 'x'));
  FileId a, b;
  ASSERT_EQ(env_->OpenFile(Path("l.rda"), Access::kReadWrite, 0, &a), kDosOk);
  ASSERT_EQ(env_->OpenFile(Path("l.rda"), Access::kReadWrite, 0, &b), kDosOk);
  EXPECT_TRUE(env_->SameFile(a, b));
  // Covers bytes 0 to 141. Bytes 100 to 109 lie inside and are refused to b, although both opens
  // belong to one process; bytes 142 to 151 start right behind and are granted.
  EXPECT_EQ(env_->LockRange(a, 0, 142), kDosOk);
  EXPECT_EQ(env_->LockRange(b, 100, 10), kDosLockViolation);
  EXPECT_EQ(env_->LockRange(b, 142, 10), kDosOk);  // the next bytes are free
  EXPECT_EQ(env_->UnlockRange(a, 0, 142), kDosOk);
  EXPECT_EQ(env_->LockRange(b, 100, 10), kDosOk);
  // Byte 105 lies in the range 100 to 109 that b now holds. Once b is closed, the same request
  // succeeds without an UnlockRange.
  EXPECT_EQ(env_->LockRange(a, 105, 1), kDosLockViolation);
  env_->CloseFile(b);  // closing releases its locks
  EXPECT_EQ(env_->LockRange(a, 105, 1), kDosOk);
  env_->CloseFile(a);
}

TEST_F(PosixEnvTest, SameFileComparesTheFileNotTheName) {
  WriteAll(dir_ / "one", "1");
  WriteAll(dir_ / "two", "2");
  FileId a, b, c;
  ASSERT_EQ(env_->OpenFile(Path("one"), Access::kRead, 0, &a), kDosOk);
  // No entry "ONE" exists, so the case lookup leads to "one": two spellings, one file.
  ASSERT_EQ(env_->OpenFile(Path("ONE"), Access::kRead, 0, &b), kDosOk);
  ASSERT_EQ(env_->OpenFile(Path("two"), Access::kRead, 0, &c), kDosOk);
  EXPECT_TRUE(env_->SameFile(a, b));
  EXPECT_FALSE(env_->SameFile(a, c));
  for (FileId f : {a, b, c}) env_->CloseFile(f);
}

// An empty handler is needed instead of SIG_IGN, because an ignored signal does not interrupt a
// system call.
void IgnoreSignal(int) {}

// While it lives, SIGALRM comes every 2 ms to a handler installed without
// SA_RESTART: a system call that blocks meanwhile ends with EINTR unless
// it is made again.
class SignalRain {
 public:
  SignalRain() {
    struct sigaction sa {};
    sa.sa_handler = IgnoreSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    // The handler goes in before the timer starts, since the default action of SIGALRM ends the
    // process. The destructor keeps the reverse order for the same reason: timer off first, then
    // the old handler.
    sigaction(SIGALRM, &sa, &old_);
    // The two pairs are the repeat interval and the first delay, in seconds and microseconds. A
    // first delay of zero would leave the timer off.
    const itimerval every{{0, 2000}, {0, 2000}};
    setitimer(ITIMER_REAL, &every, nullptr);
  }
  ~SignalRain() {
    const itimerval off{};
    setitimer(ITIMER_REAL, &off, nullptr);
    sigaction(SIGALRM, &old_, nullptr);
  }

 private:
  struct sigaction old_ {};
};

// The writing end of a FIFO, from a thread that the signals leave alone:
// opened after 100 ms (`opened` then becomes true) and, when there are
// bytes to write, written 100 ms later.
std::thread FifoWriter(const fs::path& fifo, const std::string& bytes, std::atomic<bool>* opened) {
  // The path and bytes are copied because the thread may outlive the caller's arguments. `opened`
  // is only a pointer, so its target must live until the thread is joined.
  return std::thread([fifo, bytes, opened] {
    sigset_t blocked;
    sigemptyset(&blocked);
    // A signal sent to the process goes to a thread that does not block it, so blocking SIGALRM
    // here steers it to the thread under test.
    sigaddset(&blocked, SIGALRM);
    // With SIGPIPE blocked, writing after the reader has gone gives this thread an error instead
    // of ending the whole test program.
    sigaddset(&blocked, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    // Gives the other thread time to block in its system call before the writer arrives. At one
    // signal every 2 ms, about 50 fall into this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ofstream out(fifo, std::ios::binary);
    *opened = true;
    // Returning destroys the stream and closes the writing end; the open test needs no more than
    // that.
    if (bytes.empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    out << bytes << std::flush;
  });
}

TEST_F(PosixEnvTest, SystemCallsInterruptedBySignalsAreMadeAgain) {
  // An open of a FIFO waits for its writer, a read of it for the bytes.
  const fs::path fifo = dir_ / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  {
    std::atomic<bool> opened{false};
    std::thread writer = FifoWriter(fifo, "", &opened);
    // Declared after the writer thread and destroyed at the end of the block, so the join and the
    // close also run under the signals.
    SignalRain rain;
    FileId f;
    EXPECT_EQ(env_->OpenFile(PStr(fifo.string()), Access::kRead, 0, &f), kDosOk);
    // A failed open leaves the writer waiting for a reader.
    const int reader = f == kNoFile ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    writer.join();
    if (f != kNoFile) env_->CloseFile(f);
    if (reader >= 0) close(reader);
  }
  {
    // Standard input becomes the FIFO for a while.
    const int fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The FIFO was opened without blocking because no writer exists yet; the flag is now cleared
    // so that reads wait for bytes.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int saved = dup(STDIN_FILENO);
    dup2(fd, STDIN_FILENO);
    close(fd);
    std::atomic<bool> opened{false};
    // The loop below waits for the writer to have the FIFO open. A read of a FIFO without a writer
    // reports the end of input, and the test would then fail without any call having been
    // interrupted.
    std::thread writer = FifoWriter(fifo, "abc", &opened);
    while (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    char buf[8];
    size_t got = 0;
    int code;
    {
      SignalRain rain;
      code = env_->ReadStdin(buf, 3, &got);
    }
    writer.join();
    // Standard input is put back before the results are checked, so later tests find it as it was.
    dup2(saved, STDIN_FILENO);
    close(saved);
    EXPECT_EQ(code, kDosOk);
    EXPECT_EQ(std::string(buf, got), "abc");
  }
}

TEST_F(PosixEnvTest, AFileWithoutANameAppearsOnlyWhenLinked) {
  WriteAll(dir_ / "OLD.RDA", "old");
  FileId f;
  ASSERT_EQ(env_->CreateTempFile(Path("NEW.RDA"), &f), kDosOk);
  size_t n;
  EXPECT_EQ(env_->WriteAt(f, 0, "new", 3, &n), kDosOk);
  EXPECT_EQ(Names(), std::vector<std::string>{"OLD.RDA"});
  EXPECT_EQ(env_->SyncFile(f), kDosOk);
  // A name that is taken, also as a case variant, is never replaced.
  EXPECT_EQ(env_->LinkTempFile(f, Path("old.rda")), kDosFileExists);
  // The refused link above did not use up the file: it can still take a free name.
  EXPECT_EQ(env_->LinkTempFile(f, Path("NEW.RDA")), kDosOk);
  EXPECT_EQ(env_->SyncDirectoryOf(Path("NEW.RDA")), kDosOk);
  // The id is still open, as the close below shows; it is only no longer a file waiting for a
  // name.
  EXPECT_EQ(env_->LinkTempFile(f, Path("AGAIN.RDA")), kDosInvalidHandle);  // named once
  EXPECT_EQ(env_->CloseFile(f), kDosOk);
  EXPECT_EQ(ReadAll(dir_ / "NEW.RDA"), "new");
  EXPECT_EQ(ReadAll(dir_ / "OLD.RDA"), "old");

  // Closed without a name, it leaves nothing.
  ASSERT_EQ(env_->CreateTempFile(Path("GONE.RDA"), &f), kDosOk);
  EXPECT_EQ(env_->WriteAt(f, 0, "x", 1, &n), kDosOk);
  EXPECT_EQ(env_->CloseFile(f), kDosOk);
  EXPECT_EQ(Names(), (std::vector<std::string>{"NEW.RDA", "OLD.RDA"}));
  // f still holds the id of the closed file, so the check that follows shows that a failed call
  // overwrites it.
  EXPECT_EQ(env_->CreateTempFile(Path("Nodir\\X.RDA"), &f), kDosPathNotFound);
  EXPECT_EQ(f, kNoFile);
}

TEST_F(PosixEnvTest, OnlyANameThatHoldsNoRegularFileIsOpenedInPlace) {
  WriteAll(dir_ / "FILE", "old");
  fs::create_symlink(dir_ / "FILE", dir_ / "TO_FILE");
  fs::create_symlink(dir_ / "NOWHERE", dir_ / "DANGLING");
  fs::create_directory(dir_ / "DIR");
  ASSERT_EQ(mkfifo((dir_ / "FIFO").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", dir_ / "TO_NULL");
  struct Case {
    const char* name;
    bool in_place;
  };
  // The FIFO is left out of this table because opening it for writing waits for a reader; it is
  // tested below with one.
  for (const Case& c : std::initializer_list<Case>{{"FILE", false},
                                                   {"TO_FILE", false},
                                                   {"DANGLING", false},
                                                   {"DIR", false},
                                                   {"MISSING", false},
                                                   {"TO_NULL", true}}) {
    // Both results start with values that are wrong for every row, so the checks show that they
    // are set even when nothing is opened.
    FileId f = 123;
    bool terminal = true;
    EXPECT_EQ(env_->IsSpecialFile(Path(c.name)), c.in_place) << c.name;
    EXPECT_EQ(env_->OpenInPlace(Path(c.name), &f, &terminal), kDosOk) << c.name;
    EXPECT_EQ(f != kNoFile, c.in_place) << c.name;
    EXPECT_FALSE(terminal) << c.name;
    if (f != kNoFile) {
      size_t n;
      EXPECT_EQ(env_->WriteAt(f, 99, "abc", 3, &n), kDosOk);
      EXPECT_EQ(env_->CloseFile(f), kDosOk);
    }
  }
  // A FIFO takes the bytes in order, whatever the offsets say.
  std::string got;
  // The reader has to run in a thread of its own: opening a FIFO for writing waits until someone
  // reads it, and the other way round.
  std::thread reader([&] { got = ReadAll(dir_ / "FIFO"); });
  EXPECT_TRUE(env_->IsSpecialFile(Path("FIFO")));  // looked at without waiting
  FileId f;
  bool terminal;
  ASSERT_EQ(env_->OpenInPlace(Path("FIFO"), &f, &terminal), kDosOk);
  ASSERT_NE(f, kNoFile);
  size_t n;
  EXPECT_EQ(env_->WriteAt(f, 0, "abc", 3, &n), kDosOk);
  EXPECT_EQ(env_->WriteAt(f, 3, "def", 3, &n), kDosOk);
  // Closing ends the input of the reader. Joining first would wait forever, since ReadAll returns
  // only at the end of the FIFO.
  EXPECT_EQ(env_->CloseFile(f), kDosOk);
  reader.join();
  EXPECT_EQ(got, "abcdef");
  EXPECT_EQ(ReadAll(dir_ / "FILE"), "old");
  // The dangling link was neither followed to make its target nor opened.
  EXPECT_FALSE(fs::exists(dir_ / "NOWHERE"));
}

TEST_F(PosixEnvTest, AFileWithoutANameIsReachedByNameWithoutAnEntryInItsDirectory) {
  FileId f;
  ASSERT_EQ(env_->CreateTempFile(Path("BOOK.xlsx"), &f), kDosOk);
  const std::string name = env_->ReachableName(f);
  ASSERT_FALSE(name.empty());
  // The standard library opens the file by this name and cuts and writes it; the size of 15 then
  // read through f shows that both reach the same file.
  WriteAll(name, "written by name");
  uint64_t size = 0;
  EXPECT_EQ(env_->FileSize(f, &size), kDosOk);
  EXPECT_EQ(size, 15u);
  EXPECT_EQ(env_->CloseFile(f), kDosOk);
  EXPECT_TRUE(Names().empty());
  FileId plain;
  ASSERT_EQ(env_->CreateFile(Path("PLAIN"), 0, &plain), kDosOk);
  // A file that was created under its own name has no such extra name.
  EXPECT_EQ(env_->ReachableName(plain), "");
  EXPECT_EQ(env_->CloseFile(plain), kDosOk);
}

TEST(PosixEnvClock, TickAdvancesAcrossASleep) {
  Env* env = PosixEnv();
  const uint32_t start = env->TickMs();
  env->SleepMs(20);
  // Unsigned subtraction stays right when the counter wraps: from 4294967280 to 10 it gives 26.
  const uint32_t elapsed = env->TickMs() - start;
  EXPECT_GE(elapsed, 20u);
  // The upper bound is wide so that a busy machine does not fail the test.
  EXPECT_LT(elapsed, 5000u);
  const LocalTime now = env->Now();
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
}

TEST_F(PosixEnvTest, FaultEnvFailsTheNthWriteAndCountsCalls) {
  FaultEnv env;
  env.FailNth(FaultEnv::kWrite, 3, kDosDiskFull, /*keep=*/2);
  FileId f;
  ASSERT_EQ(env.CreateFile(Path("full.rda"), 0, &f), kDosOk);
  size_t n;
  EXPECT_EQ(env.WriteAt(f, 0, "AAAA", 4, &n), kDosOk);
  EXPECT_EQ(env.WriteAt(f, 4, "BBBB", 4, &n), kDosOk);
  // The third write fails after placing the 2 bytes asked for with `keep`, as a disk that fills up
  // would. Continuing at 8 + 2 = 10 with "DD" gives the 12 bytes checked at the end.
  EXPECT_EQ(env.WriteAt(f, 8, "CCCC", 4, &n), kDosDiskFull);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(env.WriteAt(f, 10, "DD", 2, &n), kDosOk);  // only the 3rd fails
  // The failed write counts as a call too, so there are four calls and one injected fault.
  EXPECT_EQ(env.Calls(FaultEnv::kWrite), 4);
  EXPECT_EQ(env.Injected(FaultEnv::kWrite), 1);
  EXPECT_EQ(env.OpenFiles(), 1);
  EXPECT_EQ(env.CloseFile(f), kDosOk);
  EXPECT_EQ(env.OpenFiles(), 0);
  EXPECT_EQ(ReadAll(dir_ / "full.rda"), "AAAABBBBCCDD");
}

TEST_F(PosixEnvTest, FaultEnvFailsEveryCallFromTheNthOnUntilHealed) {
  WriteAll(dir_ / "r.rda", "abcdef");
  FaultEnv env;
  // Each kind of operation has a count of its own: the first open passes and the second and third
  // are refused, while reads fail from the very first.
  env.FailFrom(FaultEnv::kOpen, 2, kDosSharingViolation);
  env.FailFrom(FaultEnv::kRead, 1, kDosReadFault);
  FileId f, g;
  ASSERT_EQ(env.OpenFile(Path("r.rda"), Access::kRead, 0, &f), kDosOk);
  EXPECT_EQ(env.OpenFile(Path("r.rda"), Access::kRead, 0, &g), kDosSharingViolation);
  EXPECT_EQ(env.OpenFile(Path("r.rda"), Access::kRead, 0, &g), kDosSharingViolation);
  EXPECT_EQ(g, kNoFile);
  char buf[6];
  size_t got = 99;
  EXPECT_EQ(env.ReadAt(f, 0, buf, 6, &got), kDosReadFault);
  EXPECT_EQ(got, 0u);
  // Heal ends the faults for reads but keeps their count, which is why two reads are counted
  // below, the failed and the good one.
  env.Heal(FaultEnv::kRead);
  EXPECT_EQ(env.ReadAt(f, 0, buf, 6, &got), kDosOk);
  EXPECT_EQ(got, 6u);
  EXPECT_EQ(env.Calls(FaultEnv::kOpen), 3);
  EXPECT_EQ(env.Calls(FaultEnv::kRead), 2);
  env.CloseFile(f);
  env.Reset();
  EXPECT_EQ(env.Calls(FaultEnv::kOpen), 0);
  ASSERT_EQ(env.OpenFile(Path("r.rda"), Access::kRead, 0, &f), kDosOk);
  env.CloseFile(f);
}

TEST_F(PosixEnvTest, FaultEnvRunsAnActionBeforeTheNthCall) {
  FaultEnv env;
  std::vector<int> seen;
  // The action records the count as it sees it. The expected 2 shows that the call is counted
  // before the action runs, and the single entry that it runs once.
  env.BeforeNth(FaultEnv::kSyncFile, 2, [&] { seen.push_back(env.Calls(FaultEnv::kSyncFile)); });
  // An action and a fault set for the same call both take effect.
  env.FailNth(FaultEnv::kSyncFile, 2, kDosWriteFault);
  FileId f;
  ASSERT_EQ(env.CreateTempFile(Path("t"), &f), kDosOk);
  EXPECT_EQ(env.SyncFile(f), kDosOk);
  EXPECT_EQ(env.SyncFile(f), kDosWriteFault);
  EXPECT_EQ(env.SyncFile(f), kDosOk);
  EXPECT_EQ(seen, std::vector<int>{2});
  // A file without a name counts as open like any other, and a failed sync does not close it.
  EXPECT_EQ(env.OpenFiles(), 1);
  EXPECT_EQ(env.CloseFile(f), kDosOk);
  EXPECT_EQ(env.OpenFiles(), 0);
}

TEST(SetEnv, InstallsAndRestoresTheEnv) {
  FaultEnv env;
  Env* old = SetEnv(&env);
  // Holds only while no earlier test has left an Env of its own installed.
  EXPECT_EQ(old, PosixEnv());
  EXPECT_EQ(GetEnv(), &env);
  // The installed Env is a local variable, so it must be taken out before the test returns, or
  // GetEnv would hand out a pointer to a destroyed object.
  EXPECT_EQ(SetEnv(nullptr), &env);
  EXPECT_EQ(GetEnv(), PosixEnv());
}

}  // namespace
}  // namespace pv
