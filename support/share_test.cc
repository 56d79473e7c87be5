#include "support/share.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>

#include "support/kamenicky.h"
#include "testing/fault_env.h"

namespace pv {
namespace {

// A clock that moves only when the system sleeps, standard error kept, and
// the variables the test sets.
class FakeClockEnv : public FaultEnv {
 public:
  explicit FakeClockEnv(uint32_t start) : tick_(start) {}
  uint32_t TickMs() override { return tick_; }
  void SleepMs(int ms) override {
    tick_ += static_cast<uint32_t>(ms);
    slept_ += ms;
  }
  int slept() const { return slept_; }

  std::map<std::string, std::string> variables;
  std::string err;
  bool GetVariable(std::string_view name, std::string* value) override {
    auto it = variables.find(std::string(name));
    if (it == variables.end()) return false;
    *value = it->second;
    return true;
  }
  bool IsTerminal(Stream) override { return false; }
  bool WriteStderr(std::string_view bytes) override {
    err.append(bytes);
    return true;
  }

 private:
  uint32_t tick_;
  int slept_ = 0;
};

// Retries an open of `name` refused `refusals` times at most, as the
// engine's loops do; returns the final code and sets *tries.
int OpenRefused(Env* env, const PStr& name, int refusals, int* tries) {
  int code;
  *tries = 0;
  do {
    code = ++*tries <= refusals ? kDosSharingViolation : kDosOk;
  } while (!RetryOnShare(env, name, &code));
  return code;
}

TEST(Delay, WaitsTheTimeEvenAcrossAWrapOfTheTickCounter) {
  for (uint32_t start : {0u, 1000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    FakeClockEnv env(start);
    Delay(&env, 100);
    EXPECT_EQ(env.slept(), 100) << start;
  }
}

TEST(RetryOnShare, OnlyASharingViolationIsTriedAgainAfter100Ms) {
  struct Case {
    int code;
    bool stop;
    int code_after;
    int slept;
  };
  for (const Case& c :
       std::initializer_list<Case>{{kDosSharingViolation, false, 0, 100},
                                   {kDosOk, true, kDosOk, 0},
                                   {kDosFileNotFound, true, kDosFileNotFound, 0},
                                   {kDosAccessDenied, true, kDosAccessDenied, 0},
                                   {kDosLockViolation, true, kDosLockViolation, 0}}) {
    FakeClockEnv env(7);
    int code = c.code;
    const bool stop = RetryOnShare(&env, "DATA.RDA", &code);
    int done = kDosOk;
    RetryOnShare(&env, "DATA.RDA", &done);  // ends the wait
    EXPECT_EQ(stop, c.stop) << c.code;
    EXPECT_EQ(code, c.code_after) << c.code;
    EXPECT_EQ(env.slept(), c.slept) << c.code;
  }
}

TEST(RetryOnShare, SaysOnceAfterTwoSecondsWhichFileItWaitsFor) {
  const std::string line =
      "..\\STR21.RDA" + Utf8ToKamenicky(": soubor používá jiný program, čekám na jeho uvolnění.\n");
  struct Case {
    int refusals;
    std::string err;
  };
  for (const Case& c :
       std::initializer_list<Case>{{20, ""},    // free again when 2 seconds are over
                                   {21, line},  // the 21st refusal comes 2 seconds after the first
                                   {300, line}}) {
    FakeClockEnv env(0xFFFFF000u);  // the clock wraps during the wait
    int tries = 0;
    EXPECT_EQ(OpenRefused(&env, "..\\STR21.RDA", c.refusals, &tries), kDosOk) << c.refusals;
    EXPECT_EQ(tries, c.refusals + 1);
    EXPECT_EQ(env.slept(), 100 * c.refusals);
    EXPECT_EQ(env.err, c.err) << c.refusals;
  }
}

TEST(RetryOnShare, EveryWaitIsOwnAndEndsWithAnyOtherCode) {
  FakeClockEnv env(0);
  env.variables["PV_CONSOLE"] = "utf-8";
  int tries = 0;
  // A name of the file system, shown as it is spelled.
  EXPECT_EQ(OpenRefused(&env, "\xC3\xBA\xC4\x8Dty/A.RDA", 25, &tries), kDosOk);
  EXPECT_EQ(OpenRefused(&env, "B.RDA", 15, &tries), kDosOk);  // too short to be told
  EXPECT_EQ(OpenRefused(&env, "B.RDA", 15, &tries), kDosOk);  // another wait: not summed
  // A refusal on another name begins a wait of its own.
  int code = kDosSharingViolation;
  for (int i = 0; i < 15; i++) {
    code = kDosSharingViolation;
    EXPECT_FALSE(RetryOnShare(&env, "C.RDA", &code));
  }
  EXPECT_EQ(OpenRefused(&env, "D.RDA", 15, &tries), kDosOk);
  // A caller that left its loop when its attempt succeeded, refused again
  // later.
  for (int i = 0; i < 30; i++) {
    if (i == 15) env.SleepMs(kWaitGapMs + 1);
    code = kDosSharingViolation;
    EXPECT_FALSE(RetryOnShare(&env, "E.RDA", &code));
  }
  EXPECT_EQ(env.err, "účty/A.RDA: soubor používá jiný program, čekám na jeho uvolnění.\n");
}

TEST(RetryOnShare, PvWaitEndsTheWaitWithTheSharingViolation) {
  // A value that is no number of seconds is no limit, and says so once as
  // the wait begins.
  const std::string kIgnored =
      "PV_WAIT není počet sekund: nepoužije se, na soubor se čeká bez omezení.\n";
  const std::string kWaiting = "A.RDA: soubor používá jiný program, čekám na jeho uvolnění.\n";
  struct Case {
    const char* pv_wait;
    int refused_tries;
    bool told;
    bool ignored;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"0", 1, false, false},   // not waited for at all
           {"1", 11, false, false},  // the 11th try comes after a second
           {"3", 31, true, false},
           {"", -1, true, false},                      // empty: unset
           {"99999999999999999999", -1, true, false},  // longer than any wait
           {"2s", -1, true, true},
           {"-1", -1, true, true},
           {"1e3", -1, true, true},
           {" 2", -1, true, true},
           {"abc", -1, true, true}}) {
    FakeClockEnv env(123);
    env.variables["PV_CONSOLE"] = "utf-8";
    env.variables["PV_WAIT"] = c.pv_wait;
    int tries = 0;
    const int code = OpenRefused(&env, "A.RDA", 200, &tries);
    if (c.refused_tries < 0) {
      EXPECT_EQ(code, kDosOk) << c.pv_wait;
      EXPECT_EQ(tries, 201) << c.pv_wait;
    } else {
      EXPECT_EQ(code, kDosSharingViolation) << c.pv_wait;
      EXPECT_EQ(tries, c.refused_tries) << c.pv_wait;
    }
    EXPECT_EQ(env.err, std::string(c.ignored ? kIgnored : "") + (c.told ? kWaiting : ""))
        << c.pv_wait;
  }
}

// Opens and creates that a holder refuses `refusals` times before they
// end with `result`; the file of a success is 7.
class HeldFileEnv : public FakeClockEnv {
 public:
  HeldFileEnv(int refusals, int result) : FakeClockEnv(0), refusals_(refusals), result_(result) {}
  int OpenFile(const PStr&, Access, int, FileId* file) override { return Attempt(file); }
  int CreateFile(const PStr&, int, FileId* file) override { return Attempt(file); }
  int attempts = 0;

 private:
  int Attempt(FileId* file) {
    *file = ++attempts <= refusals_ || result_ != kDosOk ? 99 : 7;  // 99: left behind
    return attempts <= refusals_ ? kDosSharingViolation : result_;
  }
  int refusals_, result_;
};

TEST(OpenWaiting, OpensAndCreatesOnceTheHolderLetsGo) {
  struct Case {
    int refusals;
    int result;
    FileId file;
  };
  for (const Case& c : std::initializer_list<Case>{
           {0, kDosOk, 7}, {3, kDosOk, 7}, {2, kDosFileNotFound, kNoFile}}) {
    for (bool create : {false, true}) {
      HeldFileEnv env(c.refusals, c.result);
      FileId file = kNoFile;
      const int code = create ? CreateWaiting(&env, "A.RDA", 1, &file)
                              : OpenWaiting(&env, "A.RDA", Access::kRead, 4, &file);
      EXPECT_EQ(code, c.result) << c.refusals << " create " << create;
      EXPECT_EQ(file, c.file) << c.refusals << " create " << create;
      EXPECT_EQ(env.attempts, c.refusals + 1) << c.refusals << " create " << create;
      EXPECT_EQ(env.slept(), 100 * c.refusals) << c.refusals << " create " << create;
    }
  }
}

}  // namespace
}  // namespace pv
