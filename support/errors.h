#ifndef PV_SUPPORT_ERRORS_H_
#define PV_SUPPORT_ERRORS_H_

// Czech texts of the operating system's and the runtime's error codes, the
// process-wide error hook, and the one way a run ends on an error.

#include <cstdint>

#include "support/console.h"
#include "support/pstr.h"

namespace pv {

// Text for an OS code (1..88), runtime I/O code (100..106) or run-time error
// (200..216); codes 150..199 map to 19..68; unknown codes give
// "chyba číslo NNNN". Kamenický bytes.
PStr ErrorText(int32_t code);

// Prints "Chyba: " + message + "\n" to standard output in the console form
// (see ConsoleText; `page` and `subject` tell how the message was built,
// and a program's own message is Kamenický) and ends the process with
// exit code 1. Does not return. The settings are those InstallFatalExit
// was given, or read from the Env in force when it was not called.
//
// When the settings say to pause (someone at a terminal may need the time
// to read the message), the line "Stiskněte Enter." follows it, in the
// same form, and the run ends when a line is read (or the input ends or
// fails); otherwise nothing is waited for and no such line is shown. When
// the message cannot be written there is nothing to wait for either. The
// exit code is 1 in every case.
[[noreturn]] void FatalExit(const PStr& message, MessagePage page = MessagePage::kKamenicky,
                            const PStr& subject = PStr());

// How a failure travels, the one route for all of them:
//  - The engine (RecordFile), the index and the programs' own checks each
//    build a Czech message and call the error hook below, once per
//    failure; the engine also keeps its code (RecordFile::ErrorCode).
//  - Records a run holds back (write-behind, recfile/write_behind.h) are
//    written in the route, before the hook is called: the engine does it
//    for its own errors, and a program's own message about a run that
//    writes goes through RecordFile::ReportOwnError, which does the same.
//    No caller flushes for itself.
//  - The programs install FatalExit, which shows the message and ends the
//    process; only it and the programs' main end a process. Every other
//    caller returns false or 1 up to main after a report.
//  - The tool and tests install a hook that records and returns
//    (tools/rda_console.h: ErrorCapture, one object per call).
//
// The one process-wide procedure through which the record-file engine, the
// index and the programs report every failure. A report carries the code
// page its message was built in and, when the message begins with a file
// path, that path's own bytes (see ConsoleText). Programs install
// FatalExit; tests install a hook that records and returns.
using ErrorHookFn = void (*)(const PStr& message, MessagePage page, const PStr& subject);
void SetErrorHook(ErrorHookFn hook);
// What a program's main does first: installs FatalExit as the hook, with
// the console settings it read once from its Env (ReadConsoleSettings).
void InstallFatalExit(const ConsoleSettings& console);
ErrorHookFn GetErrorHook();
// Calls the installed hook (FatalExit when none was installed). The
// programs' own messages are Kamenický; the engine names its code page.
void CallErrorHook(const PStr& message, MessagePage page = MessagePage::kKamenicky,
                   const PStr& subject = PStr());

}  // namespace pv

#endif  // PV_SUPPORT_ERRORS_H_
