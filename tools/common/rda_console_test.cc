/*
 * Checks that a capture hands out the first reported failure once, and that control bytes are
 * escaped only when the output is a terminal. The second test installs an Env that collects both
 * streams in strings, runs the same texts with the terminal flag on and off, and puts the old Env
 * back before its own leaves scope.
 */
#include "tools/common/rda_console.h"

#include <gtest/gtest.h>

#include "support/errors.h"
#include "support/platform.h"

namespace pv {
namespace {

TEST(ErrorCapture, KeepsTheFirstFailureUntilItIsTakenOrRestarted) {
  ErrorCapture capture;
  Options options;
  options.reporter = &capture;
  auto report = [&options](const char* message) {
    Failure failure;
    failure.message = message;
    failure.page = MessagePage::kWindows1250;
    ReportFailure(options, failure);
  };
  EXPECT_FALSE(capture.Has());
  report("A.RDA: first");
  report("A.RDA: second");  // the engine's later reports of one failure
  ASSERT_TRUE(capture.Has());
  EXPECT_EQ(capture.Take({}), "A.RDA: first");
  EXPECT_FALSE(capture.Has());
  EXPECT_EQ(capture.Take({}), "");
  report("C.RDA: after");
  EXPECT_EQ(capture.Take({}), "C.RDA: after");
  report("D.RDA: left over");
  // A message nobody took must not show up in the next use, so what Restart returns has to be
  // empty.
  EXPECT_FALSE(capture.Restart().Has());
}

// A console whose standard output and error are terminals or not, kept.
class TerminalEnv : public EnvWrapper {
 public:
  explicit TerminalEnv(bool terminal) : EnvWrapper(PosixEnv()), terminal_(terminal) {}
  bool IsTerminal(Stream) override { return terminal_; }
  bool WriteStdout(std::string_view bytes) override {
    out.append(bytes);
    return true;
  }
  bool WriteStderr(std::string_view bytes) override {
    err.append(bytes);
    return true;
  }
  std::string out, err;

 private:
  bool terminal_;
};

TEST(TerminalOutput, ControlsShowEscapedOnATerminalAndStayInAPipe) {
  const std::string name = "a\x1b]0;t\x07\nrda: forged";
  const std::string table = "x\tč\xC2\x9B\n";
  for (bool terminal : {true, false}) {
    TerminalEnv env(terminal);
    Env* old = SetEnv(&env);
    PrintError(name + ": soubor nenalezen");
    {
      // The inner block ends Output while env is still installed, so anything its destructor
      // writes lands in env.out before the comparison.
      Output out;
      // A character cut between two writes of a buffer is not cut apart.
      out.Write(std::string((1 << 16) - 1, 'y') + "\xC4");
      // This byte completes "č" (C4 8D), whose first half was byte 65536 of the output.
      out.Write("\x8D" + table);
    }
    SetEnv(old);
    if (terminal) {
      // The line feed inside the name is escaped as \x0a, while the one that ends the message
      // stays raw.
      EXPECT_EQ(env.err, "rda: a\\x1b]0;t\\x07\\x0arda: forged: soubor nenalezen\n");
      EXPECT_EQ(env.out, std::string((1 << 16) - 1, 'y') + "č" + "x\tč\\x9b\n");
    } else {
      EXPECT_EQ(env.err, "rda: " + name + ": soubor nenalezen\n");
      EXPECT_EQ(env.out, std::string((1 << 16) - 1, 'y') + "č" + table);
    }
  }
}

}  // namespace
}  // namespace pv
