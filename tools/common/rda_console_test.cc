#include "tools/common/rda_console.h"

#include <gtest/gtest.h>

#include "support/errors.h"

namespace pv {
namespace {

TEST(ErrorCapture, EachCaptureKeepsTheFirstMessageOfItsOwnLife) {
  const ErrorHookFn before = GetErrorHook();
  {
    ErrorCapture outer;
    EXPECT_FALSE(outer.Has());
    CallErrorHook(PStr("A.RDA: first"), MessagePage::kWindows1250);
    CallErrorHook(PStr("A.RDA: second"), MessagePage::kWindows1250);
    {
      // A capture inside another has the messages while it lives.
      ErrorCapture inner;
      EXPECT_FALSE(inner.Has());
      CallErrorHook(PStr("B.RDA: inner"), MessagePage::kWindows1250);
      EXPECT_EQ(inner.Take({}), "B.RDA: inner");
      EXPECT_FALSE(inner.Has());
      EXPECT_EQ(inner.Take({}), "");
    }
    ASSERT_TRUE(outer.Has());
    EXPECT_EQ(outer.Take({}), "A.RDA: first");
    EXPECT_FALSE(outer.Has());
    CallErrorHook(PStr("C.RDA: after"), MessagePage::kWindows1250);
    EXPECT_EQ(outer.Take({}), "C.RDA: after");
  }
  EXPECT_EQ(GetErrorHook(), before);
}

}  // namespace
}  // namespace pv
