#!/usr/bin/env bash
# Runs every benchmark program of the optimised build, then sets the engine
# beside its peers (bench/peers): each measure is taken on both sides in turns,
# KK_BENCH_ROUNDS times (3 unless set), with the machine's load at each turn,
# and its ratio is printed against its target.
set -eu
build=$1
bench="$build/bench"
found=0
for b in "$bench"/kk_bench_*; do
  [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  tools/with-display.sh "$b"
done
[ "$found" = 1 ] || echo "no benchmarks built yet"
# Other engines' programs beside ours (bench/peers), where their packages let them be built.
for p in "$build"/bench/kk_peer_*; do
  [ -x "$p" ] || continue
  case "$(basename "$p")" in kk_peer_levels | kk_peer_frame) continue ;; esac # driven below
  echo "== $(basename "$p")"
  tools/with-display.sh "$p"
done

rounds=${KK_BENCH_ROUNDS:-3}
export vblank_mode=0 # no waiting for a vertical blank on either side

load() { cut -d' ' -f1 /proc/loadavg; }

# ours <program> <benchmark filter>: "column value" lines of one Google Benchmark result.
ours() {
  tools/with-display.sh "$bench/$1" --benchmark_filter="$2" --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); k[i] = $i } }
      NR == 2 { for (i = 2; i <= NF; i++) if ($i != "") print k[i], $i }'
}

# peer <program> <args...>: "key value" lines of the peer's result line.
peer() {
  tools/with-display.sh "$bench/$1" "${@:2}" 2>/dev/null |
    awk '$1 == "peer" { for (i = 1; i < NF; i++) if ($(i + 1) ~ /^[0-9.]+$/) print $i, $(i + 1) }'
}

# peer_loads <map>: Irrlicht's loads with its OpenGL driver and without a driver.
peer_loads() {
  peer kk_peer_levels load "$1" opengl | sed 's/^/opengl_/'
  peer kk_peer_levels load "$1" null | sed 's/^/null_/'
}

value() { awk -v k="$2" '$1 == k { print $2; exit }' <<<"$1"; }

# compare "<our command>" "<peer command>" "<measure>|<our key>|<peer key>|<at most|at least>|<target>"...
# Runs the two sides in turns, ours first in odd rounds, each once a round for all its
# measures; prints every round's figures and ratios (ours / peer) with the load, then each
# measure's range of ratios, the median deciding against the target.
compare() {
  local mine=$1 theirs=$2
  shift 2
  local r a b spec m ok pk sense target x y ratio
  declare -A ratios=()
  for r in $(seq 1 "$rounds"); do
    if [ $((r % 2)) = 1 ]; then
      a=$($mine || true); b=$($theirs || true)
    else
      b=$($theirs || true); a=$($mine || true)
    fi
    for spec in "$@"; do
      IFS='|' read -r m ok pk sense target <<<"$spec"
      x=$(value "$a" "$ok"); y=$(value "$b" "$pk")
      if [ -z "$x" ] || [ -z "$y" ]; then
        printf '%-36s round %d: no figure (ours "%s", peer "%s")\n' "$m" "$r" "$x" "$y"
        continue
      fi
      ratio=$(awk -v a="$x" -v b="$y" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')
      ratios[$m]="${ratios[$m]:-} $ratio"
      printf '%-36s round %d: ours %9.3f  peer %9.3f  ratio %6.3f  load %s\n' \
        "$m" "$r" "$x" "$y" "$ratio" "$(load)"
    done
  done
  for spec in "$@"; do
    IFS='|' read -r m ok pk sense target <<<"$spec"
    [ -n "${ratios[$m]:-}" ] || continue
    echo "${ratios[$m]}" | tr ' ' '\n' | sed '/^$/d' | sort -g | awk -v m="$m" -v s="$sense" \
      -v t="$target" '{ v[NR] = $1 } END {
        med = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        ok = s == "at most" ? med <= t : med >= t
        printf "%-36s ratio %.3f to %.3f, median %.3f, target %s %s: %s\n",
          m, v[1], v[NR], med, s, t, ok ? "met" : "NOT MET" }'
  done
}

echo "== the engine beside its peers (ratio = ours / peer)"
if [ -x "$bench/kk_peer_frame" ] && [ -x "$bench/kk_bench_frame" ]; then
  compare "ours kk_bench_frame BM_EmptyFrame/clear" "peer kk_peer_frame" \
    "empty frame processor ms|cpu_ms/frame|cpu_ms|at most|1.25"
fi
if [ -x "$bench/kk_peer_levels" ] && [ -x "$bench/kk_bench_qbsp" ]; then
  for map in ctf_inyard oa_dm1 oa_ctf2; do
    compare "ours kk_bench_qbsp BM_FlyPath/$map/" "peer kk_peer_levels fly $map" \
      "$map frames per second|fps|fps|at least|1.5" \
      "$map processor ms per frame|cpu_ms/frame|cpu_ms|at most|1.0"
  done
  for map in ctf_inyard oa_dm1 oa_ctf2; do
    compare "ours kk_bench_qbsp BM_Load/${map}_images/" "peer_loads $map" \
      "$map load wall ms (GL driver)|real_time|opengl_wall_ms|at most|0.5" \
      "$map load processor ms (no driver)|cpu_ms/load|null_cpu_ms|at most|1.0"
  done
else
  echo "no Irrlicht peer (tools/install-deps.sh bench installs libirrlicht-dev)"
fi
