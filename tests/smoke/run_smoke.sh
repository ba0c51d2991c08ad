#!/usr/bin/env bash
# Starts the real program in a fresh working directory, lets it run frames,
# stops it with SIGTERM and checks that it shut down in order.
# usage: run_smoke.sh <kivkiv> <source dir>
set -u
prog=$1
src=$2
work=$(mktemp -d /tmp/kksmoke.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/data/Main" "$work/Main"
mkdir -p "$work/home"
cd "$work"
HOME="$work/home" KK_TRACE=1 KK_HEADLESS_DIALOGS=1 "$prog" >"$work/out.txt" 2>"$work/err.txt" &
pid=$!
# Wait for the main loop, then a little longer so that frames run.
for _ in $(seq 1 200); do
  grep -q "startup: main loop" "$work/err.txt" 2>/dev/null && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
sleep 1
kill -TERM $pid 2>/dev/null
status=0
wait $pid || status=$?
cat "$work/err.txt"
fail() { echo "SMOKE FAILED: $*"; exit 1; }
[ $status -eq 0 ] || fail "exit code $status"
grep -q "startup: main loop" "$work/err.txt" || fail "never reached the main loop"
# The shutdown steps ran, in this order.
order=$(grep -E "shutdown: (begin|engine|done)" "$work/err.txt" | tr '\n' ' ')
[ "$order" = "kivkiv: shutdown: begin kivkiv: shutdown: engine kivkiv: shutdown: done " ] || fail "shutdown order: $order"
[ -d "$work/home/Documents/KivKivQuorbel/Save" ] || fail "no per-user Save folder"
# A first start writes the default configuration; the setup dialog answered by itself.
cmp -s "$work/home/Documents/KivKivQuorbel/game.cfg" "$src/tests/data/config/default_game.cfg" ||
  fail "game.cfg is not the default text"
if [ -f "$work/error.txt" ]; then
  echo "error.txt:"; cat "$work/error.txt"
fi
echo "smoke: ok"
