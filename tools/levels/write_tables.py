#!/usr/bin/env python3
"""Writes the control tables the level solver found into the level scenes' descriptions.

    build/default/tools/levels/level-solver --out tables.txt 14 15 16 ...
    python3 tools/levels/write_tables.py tables.txt

Each line of the tables file is "<scene id> controls: ..." (lines saying "unsolved" or anything
else are reported and left out). The table goes into the "description" of the scene, or of the
stamp that makes the scene, in content/sample/scenes/; the files are written back as the level
scripts write them (indent 1). Standard library only.
"""

import glob
import json
import os
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(REPO, "content", "sample", "scenes")


def read_tables(path):
    tables = {}
    with open(path) as f:
        for line in f:
            parts = line.strip().split(" ", 1)
            if len(parts) != 2:
                continue
            if parts[1].startswith("controls:"):
                tables[int(parts[0])] = parts[1]
            else:
                print(f"scene {parts[0]}: {parts[1]}", file=sys.stderr)
    return tables


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    tables = read_tables(sys.argv[1])
    written = set()
    for path in sorted(glob.glob(os.path.join(SCENES, "*.json"))):
        with open(path) as f:
            doc = json.load(f)
        items = doc if isinstance(doc, list) else [doc]
        changed = False
        for item in items:
            targets = item["stamps"] if "stamps" in item else [item]
            for scene in targets:
                table = tables.get(scene.get("id"))
                if table is not None and scene.get("description") != table:
                    scene["description"] = table
                    changed = True
                if table is not None:
                    written.add(scene["id"])
        if changed:
            with open(path, "w") as f:
                json.dump(doc, f, indent=1)
                f.write("\n")
    missing = sorted(set(tables) - written)
    if missing:
        sys.exit(f"no scene for the tables of {missing}")


if __name__ == "__main__":
    main()
