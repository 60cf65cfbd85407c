#!/usr/bin/env bash
# Installs what the build needs, then builds and runs every test: the default build, the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, and each fuzz target for a
# bounded time on its seed corpus.  Usage: tools/test.sh   (FUZZ_SECONDS=N to change the fuzz time)
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ci/install-deps.sh
jobs=$(nproc)

echo "== default build (with the benchmark programs, so they keep compiling) =="
cmake --preset default -DVIRELON_BUILD_BENCH=ON
cmake --build --preset default -j "$jobs"
ctest --preset default -j "$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

echo "== fuzz targets =="
cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs" --target fuzz_all
seconds=${FUZZ_SECONDS:-20}
for target in build/fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=$(mktemp -d)
  seeds=build/fuzz/content/fuzz-seeds/$name
  [ -d "$seeds" ] || seeds=build/fuzz/content/examples/seeds
  echo "-- $name for ${seconds}s"
  "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 "$corpus" "$seeds" 2>&1 | tail -n 12
  rm -rf "$corpus"
done
echo "all tests passed"
