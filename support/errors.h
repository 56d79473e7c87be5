#ifndef PV_SUPPORT_ERRORS_H_
#define PV_SUPPORT_ERRORS_H_

// Czech texts of the operating system's and the runtime's error codes, the
// process-wide error hook, and the one way a run ends on an error.

#include <cstdint>

#include "support/pstr.h"

namespace pv {

// Text for an OS code (1..88), runtime I/O code (100..106) or run-time error
// (200..216); codes 150..199 map to 19..68; unknown codes give
// "chyba číslo NNNN". Kamenický bytes.
PStr ErrorText(int32_t code);

// Prints "Chyba: " + message + "\n" to standard output, reads one line from
// standard input (not waiting at end of input) and ends the process with
// exit code 1. Does not return. When the line cannot be written there is
// nothing to wait for and no line is read; a failed read ends the wait as
// the end of input does. The exit code is 1 in every case.
[[noreturn]] void FatalExit(const PStr& message);

// The one process-wide procedure through which the record-file engine and
// the index report every failure. Programs install FatalExit; tests install
// a hook that records and returns.
using ErrorHookFn = void (*)(const PStr& message);
void SetErrorHook(ErrorHookFn hook);
ErrorHookFn GetErrorHook();
// Calls the installed hook (FatalExit when none was installed).
void CallErrorHook(const PStr& message);

}  // namespace pv

#endif  // PV_SUPPORT_ERRORS_H_
