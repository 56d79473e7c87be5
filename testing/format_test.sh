#!/usr/bin/env bash
# Checks that every C++ source of the tree follows the house style that
# .clang-format describes; prints the files that do not and how to fix them.
# Skipped (exit 77) where clang-format is not installed.
set -euo pipefail
root=${1:?usage: format_test.sh SOURCE_DIR}
cd "$root"
if ! command -v clang-format >/dev/null; then
  echo "format_test: clang-format is not installed (Debian: clang-format); skipped"
  exit 77
fi
if [ -d .git ] && command -v git >/dev/null; then
  mapfile -t files < <(git ls-files '*.h' '*.cc')
else
  mapfile -t files < <(find . -path ./build\* -prune -o \( -name '*.h' -o -name '*.cc' \) -print)
fi
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -gt 0 ]; then
  printf 'not in the house style: %s\n' "${bad[@]}"
  echo "fix with: clang-format -i FILE"
  exit 1
fi
echo "format_test: ${#files[@]} files follow .clang-format"
