#include "support/share.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "support/fault_env.h"

namespace pv {
namespace {

// A clock that moves only when the system sleeps.
class FakeClockEnv : public FaultEnv {
 public:
  explicit FakeClockEnv(uint32_t start) : tick_(start) {}
  uint32_t TickMs() override { return tick_; }
  void SleepMs(int ms) override {
    tick_ += static_cast<uint32_t>(ms);
    slept_ += ms;
  }
  int slept() const { return slept_; }

 private:
  uint32_t tick_;
  int slept_ = 0;
};

TEST(OpenSetting, StartsAtReadWriteWithCompatibilitySharing) {
  EXPECT_EQ(GetOpenSetting(), 2);
  SetOpenSetting(0x42);
  EXPECT_EQ(GetOpenSetting(), 0x42);
  SetOpenSetting(2);
}

TEST(Delay, WaitsTheTimeEvenAcrossAWrapOfTheTickCounter) {
  for (uint32_t start : {0u, 1000u, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
    FakeClockEnv env(start);
    Env* old = SetEnv(&env);
    Delay(100);
    SetEnv(old);
    EXPECT_EQ(env.slept(), 100) << start;
  }
}

TEST(RetryOnShare, OnlyASharingViolationIsTriedAgainAfter100Ms) {
  struct Case { int code; bool stop; int code_after; int slept; };
  for (const Case& c : std::initializer_list<Case>{
           {kDosSharingViolation, false, 0, 100},
           {kDosOk, true, kDosOk, 0},
           {kDosFileNotFound, true, kDosFileNotFound, 0},
           {kDosAccessDenied, true, kDosAccessDenied, 0},
           {kDosLockViolation, true, kDosLockViolation, 0}}) {
    FakeClockEnv env(7);
    Env* old = SetEnv(&env);
    int code = c.code;
    const bool stop = RetryOnShare("DATA.RDA", &code);
    SetEnv(old);
    EXPECT_EQ(stop, c.stop) << c.code;
    EXPECT_EQ(code, c.code_after) << c.code;
    EXPECT_EQ(env.slept(), c.slept) << c.code;
  }
}

}  // namespace
}  // namespace pv
