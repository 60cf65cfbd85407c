#!/usr/bin/env python3
"""tools/levels/write_tables.py on scene files laid out by hand: the tables go into the scenes'
descriptions and every other character of the files stays as it was (their layout, key order and
spacing), where the scene had a description and where it had none.

    test_write_tables.py SRC    SRC the source tree
"""

import os
import sys
import tempfile

# A hand-made level: a scene of its own with a description, kept on few lines.
OWN = """{ "id": 250, "name": "My Level", "description": "controls: 1+Right 9-Right",
  "width": 320, "height": 180, "tileWidth": 20, "tileHeight": 20,
  "layers": [ { "name": "Middle", "rows": [ "................" ] } ],
  "actors": [ { "type": "Vosk", "x": 24, "y": 91 },   { "type": "Level Goal", "x": 280, "y": 120 } ],
  "events": "SceneEvents 250" }
"""
# Two stamps of a layout, one without a description, in a tabbed layout of the author's own.
STAMPS = """[
\t{ "layout": { "width": 320 },
\t  "stamps": [
\t\t{ "id": 251,
\t\t  "name": "Stamp A",
\t\t  "set": { } },
\t\t{ "id": 252, "name": "Stamp B", "description": "controls: 1+Up 2-Up" } ] } ]
"""


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    sys.dont_write_bytecode = True
    sys.path.insert(0, os.path.join(argv[0], "tools", "levels"))
    import write_tables
    faults = []
    with tempfile.TemporaryDirectory() as work:
        scenes = os.path.join(work, "scenes")
        os.makedirs(scenes)
        for name, text in (("my-level.json", OWN), ("stamps.json", STAMPS)):
            with open(os.path.join(scenes, name), "w") as f:
                f.write(text)
        tables = os.path.join(work, "tables.txt")
        with open(tables, "w") as f:
            f.write("250 controls: 4+Right 40-Right\n251 controls: 7+Left 8-Left\n252 after 200: 230+Up 231-Up\n")
        write_tables.SCENES = scenes
        out = os.path.join(work, "out")
        status = write_tables.main(["--out", out, tables])
        if status != 0:
            faults.append(f"exit status {status}")
        wanted = {
            "my-level.json": OWN.replace("controls: 1+Right 9-Right", "controls: 4+Right 40-Right"),
            "stamps.json": STAMPS.replace('"name": "Stamp A",', '"name": "Stamp A",\n\t\t  "description": '
                                          '"controls: 7+Left 8-Left",')
                                 .replace('"controls: 1+Up 2-Up"', '"controls: 1+Up 2-Up | after 200: 230+Up 231-Up"'),
        }
        for name, text in wanted.items():
            try:
                with open(os.path.join(out, "scenes", name)) as f:
                    got = f.read()
            except OSError as e:
                faults.append(f"{name}: not written ({e.strerror})")
                continue
            if got != text:
                faults.append(f"{name}: written as\n{got}\nnot as\n{text}")
    for fault in faults:
        print(fault)
    print(f"{len(wanted)} hand-made scene files, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
