#ifndef PV_TOOLS_RDA_TESTING_H_
#define PV_TOOLS_RDA_TESTING_H_

// Test helpers of the tool, header only: an Env that runs a subcommand in
// the test's own process with a console of its own and failing file
// operations, and a small data file with its definition.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/platform.h"
#include "testing/fault_env.h"
#include "testing/fixture.h"
#include "tools/common/status.h"

namespace pv::rda_testing {

// Whether a step of the tool was done; its exit code and message when not:
// ASSERT_TRUE(Done(ReadWholeFile(path, &bytes))).
inline ::testing::AssertionResult Done(const Status& status) {
  if (status.ok()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "exit code " << status.exit_code() << ": " << status.message();
}

// The message of a step that must fail as an error (exit code 1).
inline std::string FailureOf(const Status& status) {
  EXPECT_EQ(status.exit_code(), 1) << status.message();
  return status.message();
}

// A FaultEnv (over the POSIX Env) whose standard input is a text given
// beforehand and whose standard output and standard error are kept.
class ConsoleFaultEnv : public FaultEnv {
 public:
  explicit ConsoleFaultEnv(std::string input = std::string()) : input_(std::move(input)) {}

  const std::string& out() const { return out_; }
  const std::string& err() const { return err_; }

  bool WriteStdout(std::string_view bytes) override {
    out_.append(bytes);
    return true;
  }
  bool WriteStderr(std::string_view bytes) override {
    err_.append(bytes);
    return true;
  }
  int ReadStdin(void* buf, size_t n, size_t* got) override {
    *got = std::min(n, input_.size() - read_);
    std::memcpy(buf, input_.data() + read_, *got);
    read_ += *got;
    return kDosOk;
  }
  // No stream is a terminal, unless the test says standard input is one.
  bool stdin_terminal = false;
  bool IsTerminal(Stream stream) override { return stream == Stream::kStdin && stdin_terminal; }

 private:
  std::string input_;
  size_t read_ = 0;
  std::string out_;
  std::string err_;
};

// Installs an Env while it lives.
class EnvScope {
 public:
  explicit EnvScope(Env* env) : old_(SetEnv(env)) {}
  ~EnvScope() { SetEnv(old_); }
  EnvScope(const EnvScope&) = delete;
  EnvScope& operator=(const EnvScope&) = delete;

 private:
  Env* old_;
};

// A definition of 5-word records: "UCET" in word 1, "NAZEV" (6 text
// bytes) in words 2 to 4, the check word last.
inline std::string AccountsRdf() {
  return testing::RdfText({"UCTY", "5 10", testing::RdfField("UCET", 1, 1, 0, 16, 6),
                           testing::RdfField("NAZEV", 2, 2, 0, 6, 0), "$"});
}

// A plain data file of that definition with `count` records.
inline testing::Bytes AccountsFile(int count) {
  std::vector<testing::Record> records;
  for (int i = 0; i < count; i++) {
    records.push_back(testing::Record(5).Word(1, static_cast<uint16_t>(i)).Text(2, 0, 6, "x"));
    records.back().Check();
  }
  return testing::PlainDataFile(records, 5, static_cast<uint16_t>(count));
}

}  // namespace pv::rda_testing

#endif  // PV_TOOLS_RDA_TESTING_H_
