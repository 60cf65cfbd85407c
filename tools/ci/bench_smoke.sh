#!/usr/bin/env bash
# Runs each benchmark program of a build once, briefly: it must run to its end and print its
# verdict line (exit 0 or 1; a crash, a usage error or no verdict line fails). The ratios are not
# judged here, since a busy CI machine is no timer; the picture checks are: the GL renderer's
# picture must be the software renderer's but at sampling ties, and the frame bench's replayed
# frame must be the program's picture.
# Usage: tools/ci/bench_smoke.sh BUILD   (BUILD: a build folder configured with the benchmarks)
set -uo pipefail
usage="usage: tools/ci/bench_smoke.sh BUILD   (a build folder with the benchmark programs, e.g. build/default)"
case ${1-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
if [ $# -ne 1 ]; then echo "$usage" >&2; exit 2; fi
build=$1
if [ ! -x "$build/bench/bench_physics" ] || [ ! -x "$build/game/bench_game_frame" ]; then
  echo "bench_smoke: $build has no benchmark programs (configure it with -DVIRELON_BUILD_BENCH=ON)" >&2
  exit 2
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
failed=0
# smoke NAME [ARGUMENT...]: the program (under bench/ or game/ of the build) with brief arguments.
smoke() {
  local name=$1 program status started=$SECONDS
  shift
  program=$build/bench/$name
  [ -x "$program" ] || program=$build/game/$name
  timeout 300 "$program" "$@" > "$log" 2>&1
  status=$?
  local verdict
  verdict=$(grep '^verdict: ' "$log" | tail -n 1)
  if { [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; } || [ -z "$verdict" ]; then
    echo "-- $name $*: FAILED (exit code $status, ${verdict:-no verdict line}); its output:"
    tail -n 40 "$log"
    failed=1
    return
  fi
  echo "-- $name $* ($((SECONDS - started)) s): $verdict"
}
smoke bench_gl_renderer 1 2 --sprites 100
if ! grep -q "^our picture is the software renderer's on every row, but at sampling ties" "$log"; then
  echo "-- bench_gl_renderer: the GL renderer's picture is not the software renderer's (see its picture column)"
  failed=1
fi
smoke bench_software_renderer --benchmark_min_time=0.01
smoke bench_scene_load 1 1
smoke bench_simple_physics 1 5 --actors 100
smoke bench_physics 1 10
smoke bench_debris 10
smoke bench_game 129 1500
smoke bench_frame_loop 2
smoke bench_game_frame 1 1 42
if ! grep -q "^the replayed frame is the program's picture on every level" "$log"; then
  echo "-- bench_game_frame: the replayed frame is not the program's picture (the minimal loop would not draw what the program draws)"
  failed=1
fi
smoke bench_memory 1 --switches 2
exit "$failed"
