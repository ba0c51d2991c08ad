#!/usr/bin/env bash
# Runs every benchmark program of the optimised build.
set -eu
build=$1
found=0
for b in "$build"/bench/kk_bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  tools/with-display.sh "$b"
done
[ "$found" = 1 ] || echo "no benchmarks built yet"
# Other engines' programs beside ours (bench/peers), where their packages let them be built.
for p in "$build"/bench/kk_peer_*; do
  [ -x "$p" ] || continue
  echo "== $(basename "$p")"
  tools/with-display.sh "$p"
done
