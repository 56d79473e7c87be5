#ifndef PV_SUPPORT_ERRORS_H_
#define PV_SUPPORT_ERRORS_H_

// Czech texts of the operating system's and the runtime's error codes, the
// reporter a run's failures go to, and the one way a program ends on one.

#include <cstdint>

#include "support/console.h"
#include "support/options.h"
#include "support/pstr.h"

namespace pv {

// Text for an OS code (1..88), runtime I/O code (100..106) or run-time error
// (200..216); codes 150..199 map to 19..68; unknown codes give
// "chyba číslo NNNN". Kamenický bytes.
PStr ErrorText(int32_t code);

// A failure as it is reported: the engine's code (0 for a message of the
// index or of a program's own check), the one-line Czech message, the code
// page it was built in, and the file path the message begins with, in the
// path's own bytes (empty when it begins with none; see ConsoleText).
struct Failure {
  int32_t code = 0;
  PStr message;
  MessagePage page = MessagePage::kKamenicky;
  PStr path;
};

// Hears the failures of a run. The caller that makes a run's Options gives
// it one (Options::reporter); the engine, the index and the programs' own
// checks report each failure to it once, after the records the run holds
// back are written (recfile/write_behind.h), then return false or 1 up to
// the caller. A reporter may end the process (the programs' ExitReporter)
// or keep the failure and return (the tool's capture, tests).
class Reporter {
 public:
  virtual ~Reporter();
  virtual void Report(const Failure& failure) = 0;
};

// Prints "Chyba: " + message + "\n" to standard output in the console form
// (see ConsoleText; the page and path tell how the message was built) and
// ends the process with exit code 1. Does not return.
//
// When the settings say to pause (someone at a terminal may need the time
// to read the message), the line "Stiskněte Enter." follows it, in the
// same form, and the run ends when a line is read (or the input ends or
// fails); otherwise nothing is waited for and no such line is shown. When
// the message cannot be written there is nothing to wait for either. The
// exit code is 1 in every case.
[[noreturn]] void FatalExit(Env* env, const ConsoleSettings& console, const Failure& failure);

// The programs' reporter: the first failure ends the run through FatalExit,
// with the console settings their main read once from the Env.
class ExitReporter final : public Reporter {
 public:
  ExitReporter(Env* env, const ConsoleSettings& console) : env_(env), console_(console) {}
  void Report(const Failure& failure) override;

 private:
  Env* env_;
  ConsoleSettings console_;
};

// Hands a failure to the run's reporter. Options without one end the run as
// a program would (FatalExit with the console settings of options.env), so
// that a failure is never lost.
void ReportFailure(const Options& options, const Failure& failure);

}  // namespace pv

#endif  // PV_SUPPORT_ERRORS_H_
