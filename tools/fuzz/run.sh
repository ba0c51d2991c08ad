#!/usr/bin/env bash
# Builds the script fuzz target with clang, libFuzzer and AddressSanitizer and runs it.
#   tools/fuzz/run.sh [seconds] [libFuzzer options...]     (default 300 seconds)
# The corpus starts from tests/data/script; crashes land in build/fuzz/crashes.
set -eu
cd "$(dirname "$0")/../.."
secs=${1:-300}
shift || true
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKK_SANITIZE=ON -DKK_FUZZ=ON -DKK_TESTS=OFF >/dev/null
cmake --build build/fuzz -j4 --target kk_fuzz_script
mkdir -p build/fuzz/corpus build/fuzz/crashes build/fuzz/work
root=$PWD
trap 'rm -f /tmp/kk_script_fuzz_*.scn' EXIT
cd build/fuzz/work # "file" variables of fuzzed scripts write here
"$root/build/fuzz/tools/fuzz/kk_fuzz_script" -max_total_time="$secs" -timeout=10 -max_len=4096 \
  -artifact_prefix="$root/build/fuzz/crashes/" \
  -dict="$root/tools/fuzz/script.dict" "$@" \
  "$root/build/fuzz/corpus" "$root/tests/data/script"
