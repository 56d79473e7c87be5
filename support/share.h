#ifndef PV_SUPPORT_SHARE_H_
#define PV_SUPPORT_SHARE_H_

// Waiting on shared files. An open that fails with a sharing violation is
// retried every 100 ms, without limit unless the variable PV_WAIT sets
// one; byte-range locks are requested and repeated at once until granted.

#include <cstdint>

#include "support/platform.h"
#include "support/pstr.h"

namespace pv {

constexpr int kRetryDelayMs = 100;

// Decides whether an open that ended with OS code *code must be tried
// again. The caller repeats `do { *code = open } while (!RetryOnShare(env, ...))`
// and then has 0 for success or the code to report; OpenWaiting and
// CreateWaiting below are that loop for the opens and creates of files.
//
// On a sharing violation (32) the caller waits here 100 ms, *code becomes 0
// and false is returned: the wait for `name` goes on. Once it has gone on
// for 2 seconds, one line on standard error names the file and says that
// the run waits for it (in the console form of standard error, see
// ConsoleText). PV_WAIT=SECONDS (read through `env` when a wait begins)
// limits a wait: when it has run that long, true is returned with the
// sharing violation in *code, for the caller to report; PV_WAIT=0 does not
// wait at all. A value that is not a number of seconds (digits only) counts
// as unset, and one line on standard error says so when the wait begins;
// an empty value is unset.
//
// Any other code returns true (code unchanged) and ends the wait under
// way; a sharing violation on another name ends it too and begins a wait
// of its own, and so does one that comes more than kWaitGapMs after the
// last retry (a caller whose attempt then succeeded may have left its loop
// without a word).
bool RetryOnShare(Env* env, const PStr& name, int* code);

// env->OpenFile(path, access, share, file), tried again while another
// process holds the file (RetryOnShare). Returns 0, or the OS code of the
// failure with *file set to kNoFile.
int OpenWaiting(Env* env, const PStr& path, Access access, int share, FileId* file);
// env->CreateFile(path, share, file), tried again likewise.
int CreateWaiting(Env* env, const PStr& path, int share, FileId* file);

// How long a wait goes on before its line is shown.
constexpr uint32_t kWaitNoticeMs = 2000;
// The longest attempt between two retries of one wait.
constexpr uint32_t kWaitGapMs = 1000;

// Waits until at least ms milliseconds of env's clock have passed (tick
// wrap-safe).
void Delay(Env* env, uint16_t ms);

}  // namespace pv

#endif  // PV_SUPPORT_SHARE_H_
