#!/usr/bin/env bash
# Fills a run folder's "Main\Textures\Demo" with the wall textures the demo levels name,
# taken from Debian's openarena-081-textures (GPL) and renamed.
# usage: demotextures.sh <Main dir>
set -eu
main=$1
pak=/usr/share/games/openarena/baseoa/pak4-textures.pk3
mkdir -p "$main/Textures/Demo"
if [ ! -r "$pak" ] || ! command -v unzip >/dev/null; then
  echo "demo textures: $pak or unzip missing; the levels are drawn without textures" >&2
  exit 0
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# name in the levels, file in the package
while read -r name source; do
  unzip -q -o "$pak" "$source" -d "$tmp"
  cp "$tmp/$source" "$main/Textures/Demo/$name.${source##*.}"
done <<'LIST'
grass textures/acc_dm3/grass.jpg
rock textures/cosmo_block/rock01.jpg
wood textures/acc_dm5/wood01.jpg
crate textures/evil2_misc/crate_drtyow.jpg
metal textures/base_floor/clang_floor.jpg
plate textures/base_floor/diamond2.jpg
hedge textures/oquartz/hedge.jpg
grate textures/base_floor/metalbridge06.jpg
roots textures/acc_dm5/roots_moss.jpg
moss textures/acc_dm5/tiles_moss.jpg
gate textures/acc_dm3/metaldoor.jpg
roof textures/czest3ctf/tile_teracota.tga
LIST
