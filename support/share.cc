#include "support/share.h"

#include "support/platform.h"

namespace pv {

namespace {
// Read and write access, compatibility sharing.
uint8_t g_open_setting = 2;
}  // namespace

uint8_t GetOpenSetting() { return g_open_setting; }
void SetOpenSetting(uint8_t setting) { g_open_setting = setting; }

bool RetryOnShare(const PStr& /*name*/, int* code) {
  if (*code != kDosSharingViolation) return true;
  *code = 0;
  Delay(kRetryDelayMs);
  return false;
}

void Delay(uint16_t ms) {
  Env* env = GetEnv();
  const uint32_t start = env->TickMs();
  // Unsigned difference: a wrap of the counter neither ends nor lengthens
  // the wait.
  while (static_cast<uint32_t>(env->TickMs() - start) < ms) env->SleepMs(1);
}

}  // namespace pv
