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
the same kind, the others stay, the own table first and the waiting ones after it by their wait.
Every scene file that holds a scene of the tables is written into the scenes/ folder of the
description folder --out names, changed only there: the rest of its text (a hand-made level's own
layout among it) stays as it was. Exit status 0; 1, writing nothing, when a table names no scene,
the tables file cannot be read or holds no table; 2 for wrong usage. Standard library only.
"""

import argparse
import glob
import json
import os
import sys

# The tools' command line helper is imported from the source tree: no compiled copy is left beside it.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from toolargs import out_folder, parse_args  # noqa: E402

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


class Spans:
    """A JSON text read with the place of every object's values: `objects` maps id(obj) of each
    object of the document to its pairs in order, (key, start of the key, start and end of the
    value) in the text."""

    def __init__(self, text):
        self.text = text
        self.objects = {}
        self._decoder = json.JSONDecoder()
        self.doc, end = self._value(self._skip(0))
        if self._skip(end) != len(text):
            raise ValueError(f"extra data at character {end}")

    def _skip(self, i):
        while i < len(self.text) and self.text[i] in " \t\r\n":
            i += 1
        return i

    def _value(self, i):
        ch = self.text[i:i + 1]
        if ch == "{":
            obj, pairs = {}, []
            i = self._skip(i + 1)
            while self.text[i:i + 1] != "}":
                key_start = i
                key, i = self._decoder.raw_decode(self.text, i)
                i = self._skip(i)
                if self.text[i:i + 1] != ":" or not isinstance(key, str):
                    raise ValueError(f"expected a key and ':' at character {key_start}")
                start = self._skip(i + 1)
                obj[key], end = self._value(start)
                pairs.append((key, key_start, start, end))
                i = self._skip(end)
                if self.text[i:i + 1] == ",":
                    i = self._skip(i + 1)
            self.objects[id(obj)] = pairs
            return obj, i + 1
        if ch == "[":
            items = []
            i = self._skip(i + 1)
            while self.text[i:i + 1] != "]":
                item, i = self._value(i)
                items.append(item)
                i = self._skip(i)
                if self.text[i:i + 1] == ",":
                    i = self._skip(i + 1)
            return items, i + 1
        return self._decoder.raw_decode(self.text, i)

    def with_descriptions(self, changes):
        """The text with the "description" of each object of `changes` (pairs of an object of the
        document and its new description) replaced, or added after its "name" (else first),
        separated as the object's first two values are."""
        edits = []
        for obj, description in changes:
            pairs = self.objects[id(obj)]
            if not pairs:
                raise ValueError("a scene with no keys")
            value = '"description": ' + json.dumps(description)
            sep = self.text[pairs[0][3]:pairs[1][1]] if len(pairs) > 1 else ", "
            own = [p for p in pairs if p[0] == "description"]
            named = [p for p in pairs if p[0] == "name"]
            if own:
                edits.append((own[-1][2], own[-1][3], json.dumps(description)))
            elif named:
                edits.append((named[0][3], named[0][3], sep + value))
            else:
                edits.append((pairs[0][1], pairs[0][1], value + sep))
        text = self.text
        for start, end, value in sorted(edits, key=lambda e: e[0], reverse=True):
            text = text[:start] + value + text[end:]
        return text


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR", required=True,
                        help="the description folder whose scenes/ receives the scene files (content/sample)")
    parser.add_argument("tables", metavar="TABLES", help="the solver's tables file")
    args = parse_args(parser, argv)
    try:
        tables = read_tables(args.tables)
    except OSError as e:
        print(f"write_tables: {args.tables}: cannot be read ({e.strerror})", file=sys.stderr)
        return 1
    if not tables:
        what = "an empty file" if os.path.getsize(args.tables) == 0 else "holds no table"
        print(f"write_tables: {args.tables}: {what} (a table is a line \"<scene id> controls: ...\" or \"<scene id> after <steps>: ...\"); nothing written",
              file=sys.stderr)
        return 1
    written, files = set(), {}
    for path in sorted(glob.glob(os.path.join(SCENES, "*.json"))):
        with open(path) as f:
            spans = Spans(f.read())
        doc = spans.doc
        changes = []
        for item in doc if isinstance(doc, list) else [doc]:
            for scene in item["stamps"] if "stamps" in item else [item]:
                table = tables.get(scene.get("id"))
                if table is not None:
                    old = table_parts(scene.get("description", "")) or {}
                    changes.append((scene, description_of(old | table)))
                    written.add(scene["id"])
        if changes:
            files[os.path.basename(path)] = spans.with_descriptions(changes)
    missing = sorted(set(tables) - written)
    if missing:
        print(f"write_tables: no scene for the tables of {missing}; nothing written", file=sys.stderr)
        return 1
    out_scenes = os.path.join(args.out, "scenes")
    out_folder("write_tables", out_scenes)
    for name, text in files.items():
        with open(os.path.join(out_scenes, name), "w") as f:
            f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
