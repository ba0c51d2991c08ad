#!/usr/bin/env bash
# A first start (no "game.cfg") stopped by SIGTERM or SIGINT while its setup
# prompt or its setup dialog is on the screen: each runs its own loop, and the
# game must still end at once, in order, with exit code 0, and take its window
# with it.
# usage: run_first_start_signals.sh <kivkiv> <source dir>
set -u
prog=$1
src=$2
caption="Kiv-Kiv Quorbel Setup"
command -v xwininfo >/dev/null || { echo "FAILED: xwininfo is missing (x11-utils)"; exit 1; }

shown() { xwininfo -root -tree 2>/dev/null | grep -q "\"$caption\""; }

# run <what> <signal> <options...>; what is the trace line the window follows.
run() {
  local what=$1 sig=$2
  shift 2
  local work
  work=$(mktemp -d /tmp/kkfirst.XXXXXX)
  cp -r "$src/data/Main" "$work/Main"
  mkdir -p "$work/home"
  (cd "$work" && HOME="$work/home" KK_TRACE=1 exec "$prog" "$@" >"$work/out.txt" 2>"$work/err.txt") &
  local pid=$! status=0
  fail() {
    echo "FAILED ($what, SIG$sig): $*"
    cat "$work/err.txt"
    kill -KILL $pid 2>/dev/null
    rm -rf "$work"
    exit 1
  }
  for _ in $(seq 1 300); do shown && break; sleep 0.1; done
  shown || fail "the window never came up"
  grep -q "startup: $what" "$work/err.txt" || fail "the window is not the $what"
  # On a loaded X server the prompt's box can fail to open; the game then goes on to the
  # dialog, which has the same caption. That is the display's fault, not the game's: again.
  if [ "$what" = "setup prompt" ] && grep -q "^message box:" "$work/err.txt"; then
    kill -KILL $pid 2>/dev/null
    wait $pid 2>/dev/null
    echo "again: $(grep "^message box:" "$work/err.txt")"
    rm -rf "$work"
    tries=$((${tries:-0} + 1))
    [ $tries -lt 3 ] || { echo "FAILED: the setup prompt's box never opened"; exit 1; }
    run "$what" "$sig" "$@"
    return
  fi
  sleep 0.5
  kill -"$sig" $pid
  for _ in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "still running 30 s after the signal"
  wait $pid || status=$?
  [ $status -eq 0 ] || fail "exit code $status"
  local order
  order=$(grep -E "shutdown: (begin|engine|done)" "$work/err.txt" | tr '\n' ' ')
  [ "$order" = "kivkiv: shutdown: begin kivkiv: shutdown: engine kivkiv: shutdown: done " ] ||
    fail "shutdown order: $order"
  grep -q "startup: window and devices up" "$work/err.txt" && fail "the game went on starting"
  for _ in $(seq 1 20); do shown || break; sleep 0.1; done
  shown && fail "the window outlived the game"
  if [ "$what" = "setup prompt" ] && [ -e "$work/home/Documents/KivKivQuorbel/game.cfg" ]; then
    fail "game.cfg was written although the prompt was never answered"
  fi
  echo "ok: SIG$sig during the $what"
  rm -rf "$work"
}

tries=0
run "setup prompt" TERM
tries=0
run "setup prompt" INT
# The dialog of a first start, reached directly: no "game.cfg" either.
run "setup dialog" TERM -setup
run "setup dialog" INT -setup
echo "first start signals: ok"
