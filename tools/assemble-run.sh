#!/usr/bin/env bash
# Assembles the run folder: the program and a "Main" folder made from data/.
# usage: assemble-run.sh <build dir> <run dir> [data]
#   data: "Main" only, without the program (the tests' shared copy of the demo data)
set -eu
build=$1
run=$2
what=${3:-all}
top=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$run"
rm -rf "$run/Main"
cp -r "$top/data/Main" "$run/Main"
# Data made by the project's own tools (compiled levels and the like) lands here too.
if [ -x "$build/tools/demodata/kk_demodata" ]; then
  "$build/tools/demodata/kk_demodata" "$run/Main"
fi
# The compiled levels.
if [ -d "$build/data/Main" ]; then
  cp -r "$build/data/Main/." "$run/Main/"
fi
bash "$top/tools/demotextures.sh" "$run/Main"
bash "$top/tools/demosounds/build-demo-sounds.sh" "$run/Main" "$build/tools/demosounds/kk_demomusic"
if [ "$what" != data ]; then
  cp "$build/kivkiv" "$run/kivkiv"
fi
