#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test: the default build (gcc, with
# the benchmark programs so they keep compiling), the generators checked against the files they
# made (tools/ci/check_generated.py), each benchmark run once briefly (tools/ci/bench_smoke.sh),
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer (clang), the headers and
# changed sources compiled each on its own, and each fuzz target of that build for a bounded time
# on its seeds.  Each stage prints how long
# it took, and each test run its ten slowest tests.
# Usage: tools/test.sh   (FUZZ_SECONDS=N to change the time each fuzz target runs;
#                         STANDALONE_SINCE=REV or =all for the sources compiled on their own)
set -euo pipefail
usage="usage: tools/test.sh   (no arguments; FUZZ_SECONDS=N: each fuzz target's seconds; STANDALONE_SINCE=REV or all: the sources compiled on their own)"
case ${1-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
if [ $# -ne 0 ]; then echo "$usage" >&2; exit 2; fi
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

stage_started=0
stage() {
  echo "== $1 =="
  stage_started=$SECONDS
}
stage_done() {
  echo "-- took $((SECONDS - stage_started)) s"
}

# ctest's summary as usual, then its ten slowest tests (one line each: seconds, name).
run_tests() {
  local preset=$1 log=$logs/ctest-$1.log status=0
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$log" || status=$?
  echo "-- slowest tests ($preset):"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) [ .*]*(Passed|\*\*\*Failed|\*\*\*Exception|\*\*\*Timeout)[^0-9]*([0-9.]+) sec$/\3 \1/p' "$log" |
    sort -rn | sed -n '1,10s/^/   /p'  # reads to the end: an early exit would break the pipe
  return "$status"
}

stage "install packages"
tools/ci/install-deps.sh
stage_done

stage "default build"
cmake --preset default -DVIRELON_BUILD_BENCH=ON
cmake --build --preset default -j "$jobs"
stage_done
stage "default tests"
run_tests default
stage_done
# Each generator of committed files (pictures, font, rooms, levels and their tables, sounds, the
# levels' routes) run into a temporary folder gives those files again, byte for byte.
stage "generators reproduce the committed files"
python3 tools/ci/check_generated.py -j "$jobs" build/default
stage_done
# Each benchmark once, briefly: it runs and prints its verdict line; its ratios are not judged (a
# busy machine is no timer), the frame bench's picture check is.
stage "benchmarks, each once briefly"
tools/ci/bench_smoke.sh build/default
stage_done

stage "AddressSanitizer + UndefinedBehaviorSanitizer build (with the fuzz targets)"
cmake --preset asan
cmake --build --preset asan -j "$jobs"
stage_done
# The builds' unity batches hide a source that uses a name only a neighbour's includes declare;
# every header and source a change since REV may have broken is compiled alone: by default REV is
# the commit of this checkout's last run that passed (build/last-green), else where this branch
# leaves main, or on main the commit before (a merge's whole branch).
stage "changed headers and sources compiled on their own"
since=${STANDALONE_SINCE:-}
green=build/last-green
if [ -z "$since" ]; then
  since=all  # outside a git checkout: every file
  if head=$(git rev-parse -q --verify HEAD 2>/dev/null); then
    base=$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main 2>/dev/null || true)
    last=$(cat "$green" 2>/dev/null || true)
    if [ -n "$last" ] && git rev-parse -q --verify "$last^{commit}" >/dev/null; then
      since=$last
    elif [ -n "$base" ] && [ "$base" != "$head" ]; then
      since=$base
    elif git rev-parse -q --verify HEAD~1 >/dev/null; then
      since=HEAD~1
    fi
  fi
fi
if [ "$since" = all ]; then
  python3 tools/ci/check_standalone.py -j "$jobs" build/default build/asan
else
  python3 tools/ci/check_standalone.py -j "$jobs" --since "$since" build/default build/asan
fi
stage_done
stage "AddressSanitizer + UndefinedBehaviorSanitizer tests"
run_tests asan
stage_done

# Each target runs on a copy of its seeds so that the committed seeds stay as they are; the
# targets run $jobs at a time and print in order, with the whole log of any that failed.
stage "fuzz targets"
seconds=${FUZZ_SECONDS:-20}
# A target that fails leaves a mark beside its log; the function itself always succeeds, so
# that waiting on it never stops the script.
fuzz_one() {
  local target=$1 name corpus seeds
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=build/asan/content/fuzz-seeds/$name
  [ -d "$seeds" ] || seeds=build/asan/content/examples/seeds
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
    "$corpus" "$seeds" > "$logs/$name.log" 2>&1 || touch "$logs/$name.failed"
  rm -rf "$corpus"
}
targets=(build/asan/fuzz/*_fuzz)
for target in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= jobs )); do wait -n; done
  fuzz_one "$target" &
done
wait
failed=0
for target in "${targets[@]}"; do
  name=$(basename "$target")
  echo "-- $name for ${seconds}s"
  if [ -e "$logs/$name.failed" ]; then
    cat "$logs/$name.log"
    failed=1
  else
    tail -n 12 "$logs/$name.log"
  fi
done
stage_done
[ "$failed" -eq 0 ] || { echo "a fuzz target failed"; exit 1; }
# Every file compiled alone as of this commit, unless a revision given by hand left some out.
if [ -z "${STANDALONE_SINCE:-}" ] || [ "$STANDALONE_SINCE" = all ]; then
  git rev-parse -q --verify HEAD > "$green" 2>/dev/null || rm -f "$green"
fi
echo "all tests passed"
