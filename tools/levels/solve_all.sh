#!/usr/bin/env bash
# Lays out the given level scenes again with their next seeds (none given: every level as the seeds
# file says), finds a table for each with level-solver in four processes, writes the tables found
# into the scenes, renews the routes the props keep off, and prints the scenes left without one.
# It writes into content/sample/scenes/, tools/levels/seeds.json and tools/levels/routes.txt. A scene
# that is not one of the temples' levels make_levels.py lays out is refused (exit 1), naming how it
# is solved instead.
#     tools/levels/solve_all.sh [SCENE_ID ...]    (BUDGET=RUNS: the solver's runs per scene, 2500)
set -euo pipefail
usage="usage: tools/levels/solve_all.sh [SCENE_ID ...]   (BUDGET=RUNS sets the solver's runs per scene)"
for arg in "$@"; do
  case $arg in
    -h|--help) echo "$usage"; exit 0 ;;
    *[!0-9]*|'') echo "solve_all.sh: \"$arg\" is no scene id" >&2; echo "$usage" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/../.."
solver=build/default/tools/levels/level-solver
# only the temples' levels are laid out again; a level made by hand is solved as it stands
unknown=$(python3 -B -c 'import sys; sys.path.insert(0, "tools/levels"); import make_levels as m
laid = {i for temple in m.TEMPLES for i in temple[2]}
print(" ".join(a for a in sys.argv[1:] if int(a) not in laid))' "$@")
if [ -n "$unknown" ]; then
  echo "solve_all.sh: scene $unknown: not one of the levels make_levels.py lays out; a level made by hand is solved" \
       "as it stands: $solver --out tables.txt $unknown, then python3 tools/levels/write_tables.py --out content/sample" \
       "tables.txt" >&2
  exit 1
fi
ids=$(python3 tools/levels/make_levels.py --out content/sample --seeds-out tools/levels/seeds.json "$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo $ids | tr ' ' '\n' | split -n r/4 - "$work/ids."
# each solver says 1 when a scene of its share is left unsolved: those are listed at the end
for chunk in "$work"/ids.*; do
  "$solver" --budget "${BUDGET:-2500}" --out "$chunk.out" $(cat "$chunk") >/dev/null 2>&1 &
done
wait
cat "$work"/*.out > "$work/tables.txt"
python3 tools/levels/write_tables.py --out content/sample "$work/tables.txt" || true
# the cells every level's table takes the explorer through, and the props laid out again off them
# (only props and decorations move, so every table stays); a level still without a table has no
# route, which the solver names on its standard error
all=$(python3 tools/levels/make_levels.py --out content/sample --seeds-out tools/levels/seeds.json)
"$solver" --routes tools/levels/routes.txt $all >/dev/null 2>&1 || true
python3 tools/levels/make_levels.py --out content/sample --seeds-out tools/levels/seeds.json >/dev/null
# the scenes without a table: unsolved, or with no line at all (a solver that did not finish)
for id in $ids; do grep -q "^$id controls:" "$work/tables.txt" || printf '%s ' "$id"; done
echo
