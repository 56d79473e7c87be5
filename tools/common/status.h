#ifndef PV_TOOLS_COMMON_STATUS_H_
#define PV_TOOLS_COMMON_STATUS_H_

// How a piece of the tool's work ended: done, or the line it leaves on
// standard error and the exit code the subcommand ends with. Every step of
// a subcommand that can fail returns one; the first failure travels back
// up unchanged, and only the command line (RunRda) shows it, once.
//
//   Status s = ReadWholeFile(path, &bytes);
//   if (!s.ok()) return s;
//
// Exit codes: 0 done, 1 an error or a problem found, 2 wrong usage.

#include <string>
#include <string_view>
#include <utility>

namespace pv {

constexpr int kUsageError = 2;

class [[nodiscard]] Status {
 public:
  // Done.
  Status() = default;

  // A failure: "rda: " + message on standard error, exit code 1.
  static Status Error(std::string message) { return Status(1, std::move(message)); }
  // Wrong usage: the message (which says where help is) and exit code 2.
  static Status Usage(std::string message) { return Status(kUsageError, std::move(message)); }
  // The work was done and what it found is shown already (differences,
  // damage): exit code 1 and nothing more on standard error.
  static Status ProblemsShown() { return Status(1, std::string()); }
  // The subcommand's answer is given already (its help): exit code 0, but
  // it does no work. Only SubcommandCall::Read gives it.
  static Status Answered() {
    Status s;
    s.answered_ = true;
    return s;
  }

  // True when the work was done and found nothing wrong; an answered call
  // is not ok (its work must not follow) but exits 0.
  bool ok() const { return exit_code_ == 0 && !answered_; }
  int exit_code() const { return exit_code_; }
  // The line for standard error, without "rda: "; empty when there is none.
  const std::string& message() const { return message_; }

  // The same failure with `prefix` + ": " before its message.
  Status Prefixed(std::string_view prefix) const;

 private:
  Status(int exit_code, std::string message)
      : exit_code_(exit_code), message_(std::move(message)) {}

  int exit_code_ = 0;
  bool answered_ = false;
  std::string message_;
};

// The failure of a write to standard output or to a pipe that went away.
Status OutputRefused();

// Shows the status's message, if it has one, on standard error as
// PrintError does (tools/common/rda_console.h), and gives its exit code.
int Conclude(const Status& status);

}  // namespace pv

#endif  // PV_TOOLS_COMMON_STATUS_H_
