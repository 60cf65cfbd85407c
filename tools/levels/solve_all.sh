#!/usr/bin/env bash
# Lays out the given level scenes again with their next seeds (none given: every level as the seeds
# file says), finds a table for each with level-solver in four processes, writes the tables found
# into the scenes, and prints the scenes left without one.
#     tools/levels/solve_all.sh [SCENE_ID ...]
set -euo pipefail
cd "$(dirname "$0")/../.."
ids=$(python3 tools/levels/make_levels.py "$@")
work=$(mktemp -d)
echo $ids | tr ' ' '\n' | split -n r/4 - "$work/ids."
for chunk in "$work"/ids.*; do
  build/default/tools/levels/level-solver --budget "${BUDGET:-2500}" --out "$chunk.out" $(cat "$chunk") >/dev/null 2>&1 &
done
wait
cat "$work"/*.out > "$work/tables.txt"
python3 tools/levels/write_tables.py "$work/tables.txt" || true
# the scenes without a table: unsolved, or with no line at all (a solver that did not finish)
for id in $ids; do grep -q "^$id controls:" "$work/tables.txt" || printf '%s ' "$id"; done
echo
rm -rf "$work"
