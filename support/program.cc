/*
 * Keeps one process-wide flavour, kPV150 until SetFlavor stores another.
 */
#include "support/program.h"

namespace pv {

namespace {
Flavor g_flavor = Flavor::kPV150;
}  // namespace

void SetFlavor(Flavor f) { g_flavor = f; }
Flavor CurrentFlavor() { return g_flavor; }

}  // namespace pv
