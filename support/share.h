#ifndef PV_SUPPORT_SHARE_H_
#define PV_SUPPORT_SHARE_H_

// Waiting on shared files. An open that fails with a sharing violation is
// retried every 100 ms without limit; byte-range locks are requested and
// repeated at once until granted.

#include <cstdint>

#include "support/pstr.h"

namespace pv {

// Process-wide open setting: bits 0-1 access, bits 4-6 sharing. Both
// programs leave it at 2 (read and write, compatibility sharing).
uint8_t GetOpenSetting();
void SetOpenSetting(uint8_t setting);

constexpr int kRetryDelayMs = 100;

// Decides whether an open that ended with OS code *code must be tried
// again: on a sharing violation *code becomes 0, the caller waits 100 ms
// here, and false is returned; otherwise true (code unchanged).
bool RetryOnShare(const PStr& name, int* code);

// Waits until at least ms milliseconds have passed (tick wrap-safe).
void Delay(uint16_t ms);

}  // namespace pv

#endif  // PV_SUPPORT_SHARE_H_
