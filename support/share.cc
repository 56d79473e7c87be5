#include "support/share.h"

#include <string>

#include "support/console.h"
#include "support/kamenicky.h"
#include "support/platform.h"

namespace pv {

namespace {
// The wait under way for a file that another process holds.
struct Wait {
  bool active = false;
  PStr name;
  uint32_t last_tick = 0;  // at the start of the last call
  uint32_t resumed = 0;    // when the last call handed back to its caller
  uint64_t waited_ms = 0;  // summed tick by tick, so a wrap costs nothing
  bool limited = false;
  uint64_t limit_ms = 0;
  bool told = false;  // the line on standard error has been shown
};
Wait g_wait;

// Above this PV_WAIT is no limit (some 30 years).
constexpr uint64_t kLongestLimitSeconds = 999999999;

// The line that says that PV_WAIT is ignored, on standard error.
void TellIgnored(Env* env) {
  static const PStr kIgnored =
      KamenickyText("PV_WAIT není počet sekund: nepoužije se, na soubor se čeká bez omezení.");
  const ConsoleForm form = ChooseConsoleForm(env);
  env->WriteStderr(ConsoleText(kIgnored, MessagePage::kKamenicky, PStr(), form) + "\n");
}

// PV_WAIT as milliseconds: a number of seconds, digits only (a number too
// large to wait for is no limit). False when it is unset or empty, and
// when it is no number of seconds: then the line that says it is ignored
// goes to standard error, once for every wait that reads it.
bool WaitLimit(Env* env, uint64_t* ms) {
  std::string value;
  if (!env->GetVariable("PV_WAIT", &value) || value.empty()) return false;
  uint64_t seconds = 0;
  for (char c : value) {
    if (c < '0' || c > '9') {
      TellIgnored(env);
      return false;
    }
    if (seconds > kLongestLimitSeconds) return false;
    seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
  }
  *ms = seconds * 1000;
  return true;
}

// "NAME: soubor používá jiný program, čekám na jeho uvolnění." on
// standard error.
void TellWaiting(Env* env, const PStr& name) {
  static const PStr kWaiting =
      KamenickyText(": soubor používá jiný program, čekám na jeho uvolnění.");
  const ConsoleForm form = ChooseConsoleForm(env);
  std::string line =
      ConsoleText(name, MessagePage::kKamenicky, name, form, env->IsTerminal(Env::Stream::kStderr));
  line += ConsoleText(kWaiting, MessagePage::kKamenicky, PStr(), form);
  line += '\n';
  env->WriteStderr(line);
}

// Repeats `attempt` (an open or create of `path` into *file) while
// RetryOnShare says so.
template <typename Attempt>
int TriedWhileHeld(Env* env, const PStr& path, FileId* file, Attempt attempt) {
  int code;
  do {
    code = attempt();
  } while (!RetryOnShare(env, path, &code));
  if (code != kDosOk) *file = kNoFile;
  return code;
}

}  // namespace

bool RetryOnShare(Env* env, const PStr& name, int* code) {
  if (*code != kDosSharingViolation) {
    g_wait.active = false;
    return true;
  }
  const uint32_t now = env->TickMs();
  if (!g_wait.active || g_wait.name != name ||
      static_cast<uint32_t>(now - g_wait.resumed) > kWaitGapMs) {
    g_wait = Wait();
    g_wait.active = true;
    g_wait.name = name;
    g_wait.last_tick = now;
    g_wait.limited = WaitLimit(env, &g_wait.limit_ms);
  }
  g_wait.waited_ms += static_cast<uint32_t>(now - g_wait.last_tick);
  g_wait.last_tick = now;
  if (g_wait.limited && g_wait.waited_ms >= g_wait.limit_ms) {
    // Given up: the caller reports the sharing violation.
    g_wait.active = false;
    return true;
  }
  if (!g_wait.told && g_wait.waited_ms >= kWaitNoticeMs) {
    TellWaiting(env, name);
    g_wait.told = true;
  }
  *code = 0;
  Delay(env, kRetryDelayMs);
  g_wait.resumed = env->TickMs();
  return false;
}

int OpenWaiting(Env* env, const PStr& path, Access access, int share, FileId* file) {
  return TriedWhileHeld(env, path, file, [&] { return env->OpenFile(path, access, share, file); });
}

int CreateWaiting(Env* env, const PStr& path, int share, FileId* file) {
  return TriedWhileHeld(env, path, file, [&] { return env->CreateFile(path, share, file); });
}

void Delay(Env* env, uint16_t ms) {
  const uint32_t start = env->TickMs();
  // Unsigned difference: a wrap of the counter neither ends nor lengthens
  // the wait.
  while (static_cast<uint32_t>(env->TickMs() - start) < ms) env->SleepMs(1);
}

}  // namespace pv
