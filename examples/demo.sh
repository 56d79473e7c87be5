#!/usr/bin/env bash
# Runs the programs on the bundled sample month.
set -euo pipefail
echo "The sample month is not bundled yet; the programs are in ${1:-build}/."
