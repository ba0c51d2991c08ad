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
# One clang-format for every file: it names each file that differs, with its first difference.
if out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "formatcheck: every file is formatted"
  exit 0
fi
echo "$out" | grep -E '^[^ ].*: error:' | head -n 40
bad=$(echo "$out" | grep -E '^[^ ].*: error:' | cut -d: -f1 | sort -u | wc -l)
echo "formatcheck: $bad file(s) differ from .clang-format (tools/formatcheck.sh --fix formats them)"
exit 1
