#!/usr/bin/env bash
# Fills a run folder's "Main" with the demo sounds: the samples that the sound
# list names and the ambient loops, taken from openarena-data, and the music
# loops made by kk_demomusic (a tune for the title, the hub, each stage, each
# boss and the credits).
# usage: build-demo-sounds.sh <Main dir> [kk_demomusic]
set -eu
main=$1
music=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
pak=/usr/share/games/openarena/baseoa/pak0.pk3
mkdir -p "$main/Sounds" "$main/Music"
if [ -r "$pak" ] && command -v unzip >/dev/null; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  list=$(grep -v '^#' "$here/sounds.txt")
  # shellcheck disable=SC2046
  unzip -q -o "$pak" $(echo "$list" | awk '{print $3}' | sort -u) -d "$tmp"
  echo "$list" | while read -r _ name source; do
    [ -n "$name" ] && cp "$tmp/$source" "$main/Sounds/$name"
  done
  # The looping emitters of the hub.
  mkdir -p "$main/Sounds/Ambient"
  unzip -q -o "$pak" sound/world/ambience03.wav sound/world/fan.wav sound/world/waterfall.wav \
    sound/world/portal01.wav -d "$tmp"
  cp "$tmp/sound/world/ambience03.wav" "$main/Sounds/Ambient/wind.wav"
  cp "$tmp/sound/world/fan.wav" "$main/Sounds/Ambient/hum.wav"
  cp "$tmp/sound/world/waterfall.wav" "$main/Sounds/Ambient/waterfall.wav"
  cp "$tmp/sound/world/portal01.wav" "$main/Sounds/Ambient/portal.wav"
  # The menus' sounds: a press, a move between items, a press that leaves.
  mkdir -p "$main/Sounds/Menu"
  unzip -q -o "$pak" sound/misc/menu1.wav sound/misc/menu2.wav sound/misc/menu3.wav -d "$tmp"
  cp "$tmp/sound/misc/menu1.wav" "$main/Sounds/Menu/ok.wav"
  cp "$tmp/sound/misc/menu2.wav" "$main/Sounds/Menu/move.wav"
  cp "$tmp/sound/misc/menu3.wav" "$main/Sounds/Menu/back.wav"
else
  echo "demo sounds: $pak or unzip missing; the game runs without its sounds" >&2
fi
if [ -n "$music" ] && [ -x "$music" ]; then
  "$music" "$main/Music"
fi
