/*
 * Adds prefixes to failures and turns a final status into its error line and exit code.
 */
#include "tools/common/status.h"

#include "tools/common/rda_console.h"

namespace pv {

Status Status::Prefixed(std::string_view prefix) const {
  // Returning a copy keeps the answered mark, which the constructor below would not carry over.
  if (ok() || message_.empty()) return *this;
  return Status(exit_code_, std::string(prefix) + ": " + message_);
}

Status OutputRefused() { return Status::Error("výstup nelze zapsat"); }

int Conclude(const Status& status) {
  if (!status.message().empty()) PrintError(status.message());
  return status.exit_code();
}

}  // namespace pv
