// PV120 entry point.
#include "support/errors.h"
#include "support/program.h"

int main() {
  return 0;
}
