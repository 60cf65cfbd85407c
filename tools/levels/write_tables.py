#!/usr/bin/env python3
"""Writes the control tables the level solver found into the level scenes' descriptions.

    build/default/tools/levels/level-solver --out tables.txt 14 15 16 ...
    python3 tools/levels/write_tables.py --out content/sample tables.txt

Each line of the tables file is "<scene id> controls: ...", the level's own table, or "<scene id>
after <steps>: ...", its table for a person who stands still that long at the start (level-solver
--wait), or both and more parts joined by " | " as a description holds them (lines saying
"unsolved" or anything else are reported on standard error and left out). The tables go into the
"description" of the scene, or of the stamp that makes the scene, as the scene files of
content/sample/scenes/ hold them: a table given takes the place of the description's table of
the same kind, the others stay, the own table first and the waiting ones after it by their wait; every scene file that holds a scene of the tables is written, as the level scripts write
them (indent 1), into the scenes/ folder of the description folder --out names. Exit status 0;
1 when a table names no scene or the tables file cannot be read; 2 for wrong usage. Standard
library only.
"""

import argparse
import glob
import json
import os
import sys

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCENES = os.path.join(REPO, "content", "sample", "scenes")


def table_parts(text):
    """The tables of a description or a line, by kind: "controls" for the own table, the wait in
    steps for a waiting one; None when a part is neither."""
    parts = {}
    for part in text.split(" | "):
        head, _, _ = part.partition(":")
        if head == "controls":
            parts["controls"] = part
        elif head.startswith("after ") and head[6:].isdigit():
            parts[int(head[6:])] = part
        else:
            return None
    return parts


def description_of(parts):
    waits = sorted(k for k in parts if k != "controls")
    return " | ".join(([parts["controls"]] if "controls" in parts else []) + [parts[w] for w in waits])


def read_tables(path):
    tables = {}
    with open(path) as f:
        for line in f:
            parts = line.strip().split(" ", 1)
            if len(parts) != 2:
                continue
            found = table_parts(parts[1]) if parts[0].isdigit() else None
            if found:
                tables.setdefault(int(parts[0]), {}).update(found)
            else:
                print(f"scene {parts[0]}: {parts[1]}", file=sys.stderr)
    return tables


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR", required=True,
                        help="the description folder whose scenes/ receives the scene files (content/sample)")
    parser.add_argument("tables", metavar="TABLES", help="the solver's tables file")
    args = parser.parse_args(argv)
    try:
        tables = read_tables(args.tables)
    except OSError as e:
        print(f"write_tables: {args.tables}: cannot be read ({e.strerror})", file=sys.stderr)
        return 1
    written = set()
    out_scenes = os.path.join(args.out, "scenes")
    for path in sorted(glob.glob(os.path.join(SCENES, "*.json"))):
        with open(path) as f:
            doc = json.load(f)
        items = doc if isinstance(doc, list) else [doc]
        holds = False
        for item in items:
            targets = item["stamps"] if "stamps" in item else [item]
            for scene in targets:
                table = tables.get(scene.get("id"))
                if table is not None:
                    old = table_parts(scene.get("description", "")) or {}
                    scene["description"] = description_of(old | table)
                    written.add(scene["id"])
                    holds = True
        if holds:
            os.makedirs(out_scenes, exist_ok=True)
            with open(os.path.join(out_scenes, os.path.basename(path)), "w") as f:
                json.dump(doc, f, indent=1)
                f.write("\n")
    missing = sorted(set(tables) - written)
    if missing:
        print(f"write_tables: no scene for the tables of {missing}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
