#!/usr/bin/env bash
# Every C and C++ file of the project in the style of .clang-format; the files that are not are
# named with the first difference. `formatcheck.sh --fix` formats them in place instead.
set -u
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
command -v clang-format >/dev/null || { echo "formatcheck: clang-format is not installed"; exit 2; }
mapfile -t files < <(find src tests bench tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort)
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
bad=0
for f in "${files[@]}"; do
  if ! out=$(clang-format --dry-run --Werror "$f" 2>&1); then
    echo "$out" | head -n 3
    bad=$((bad + 1))
  fi
done
if [ $bad -gt 0 ]; then
  echo "formatcheck: $bad file(s) differ from .clang-format (tools/formatcheck.sh --fix formats them)"
  exit 1
fi
echo "formatcheck: every file is formatted"
