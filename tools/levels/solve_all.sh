#!/usr/bin/env bash
# Lays out the given level scenes again with their next seeds (none given: every level as the seeds
# file says), finds a table for each with level-solver in four processes, writes the tables found
# into the scenes, renews the routes the props keep off, and prints the scenes left without one.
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
# the cells every level's table takes the explorer through, and the props laid out again off them
# (only props and decorations move, so every table stays)
all=$(python3 tools/levels/make_levels.py)
build/default/tools/levels/level-solver --routes tools/levels/routes.txt $all >/dev/null 2>&1
python3 tools/levels/make_levels.py >/dev/null
# the scenes without a table: unsolved, or with no line at all (a solver that did not finish)
for id in $ids; do grep -q "^$id controls:" "$work/tables.txt" || printf '%s ' "$id"; done
echo
rm -rf "$work"
