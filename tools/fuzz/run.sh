#!/usr/bin/env bash
# Builds a fuzz target with clang, libFuzzer and AddressSanitizer and runs it.
#   tools/fuzz/run.sh [script|menu] [seconds] [libFuzzer options...]   (default script, 300 s)
# The script corpus starts from tests/data/script, the menu corpus from tests/data/menu;
# crashes land in build/fuzz/crashes.
set -eu
cd "$(dirname "$0")/../.."
target=script
if [ "${1:-}" = script ] || [ "${1:-}" = menu ]; then
  target=$1
  shift
fi
secs=${1:-300}
shift || true
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKK_SANITIZE=ON -DKK_FUZZ=ON -DKK_TESTS=OFF >/dev/null
cmake --build build/fuzz -j4 --target "kk_fuzz_$target"
mkdir -p "build/fuzz/corpus-$target" build/fuzz/crashes build/fuzz/work
root=$PWD
trap 'rm -f /tmp/kk_script_fuzz_*.scn /tmp/kk_menu_fuzz_*.ini' EXIT
cd build/fuzz/work # "file" variables of fuzzed scripts write here; menus look for files here
# The script corpus keeps its old folder.
corpus="$root/build/fuzz/corpus-$target"
[ "$target" = script ] && corpus="$root/build/fuzz/corpus" && mkdir -p "$corpus"
# The system libraries' own start-up leaks are the tests' known ones.
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0" \
  "$root/build/fuzz/tools/fuzz/kk_fuzz_$target" -max_total_time="$secs" -timeout=10 -max_len=4096 \
  -artifact_prefix="$root/build/fuzz/crashes/" \
  -dict="$root/tools/fuzz/$target.dict" "$@" \
  "$corpus" "$root/tests/data/$target"
