#!/usr/bin/env python3
"""Checks that the engine's folders include only their own floor and the floors beneath it.

    tools/ci/check_layers.py [SRC]       SRC defaults to the repository's src/
    tools/ci/check_layers.py --self-test plants an upward include in a copy and expects a failure

The floors of src/virelon, bottom to top (a folder may include its own floor and any below):

    1  event                   notifications from outside services
    2  utils                   utilities, tweens, easing, colour matrices, the engine's shared state
    3  io physics input models graphics, and the top-level Config and Data
                               the scene world: data readers, the physics layer, controls, the
                               models and their drawing; they build on each other, so they share
                               a floor (the readers make models, a model draws through graphics'
                               bitmaps, the drawing context draws actors)
    4  behavior engine app     the scripts' bases, the engine and the application

Only the pairs in ALLOWED below may reach up, each with its reason. Prints every include that
breaks the order and exits 1 when there is one; exits 2 for wrong usage, a SRC that is missing or
not a folder, or one without sources under virelon/.
"""

import argparse
import os
import re
import shutil
import sys
import tempfile

FLOORS = [
    {"event"},
    {"utils"},
    {"io", "physics", "input", "models", "graphics", "(top)"},
    {"behavior", "engine", "app"},
]

# (including file, included header): an actor owns its behaviours and starts and pauses them. The
# manager and its behaviour records depend only on core and io.
ALLOWED = {
    ("models/actor/Actor.cpp", "behavior/BehaviorManager.h"),
    ("models/actor/ActorDisplay.cpp", "behavior/BehaviorManager.h"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"virelon/([^"]+)"', re.M)


def floor_of(path):
    folder = path.split("/", 1)[0] if "/" in path else "(top)"
    for i, floor in enumerate(FLOORS):
        if folder in floor:
            return i
    return None


def check(src):
    root = os.path.join(src, "virelon")
    broken = []
    for dirpath, _, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp", ".inc")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            own = floor_of(rel)
            if own is None:
                broken.append(f"{rel}: folder is on no floor")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target = floor_of(included)
                if target is None:
                    broken.append(f"{rel}: includes {included}, which is on no floor")
                elif target > own and (rel, included) not in ALLOWED:
                    broken.append(f"{rel}: includes {included} from a floor above its own")
    return broken


def refusal(src):
    """Why `src` is no source folder to check (a check of nothing would pass), or None."""
    if not os.path.isdir(src):
        return f"{src}: {'not a folder' if os.path.exists(src) else 'no such folder'} (the source folder, src/)"
    root = os.path.join(src, "virelon")
    if not any(name.endswith((".h", ".cpp")) for _, _, files in os.walk(root) for name in files):
        return f"{src}: no virelon/ folder with sources in it (the source folder, src/)"
    return None


def self_test(src):
    with tempfile.TemporaryDirectory() as tmp:
        copy = os.path.join(tmp, "src")
        shutil.copytree(os.path.join(src, "virelon"), os.path.join(copy, "virelon"))
        planted = os.path.join(copy, "virelon", "models", "Planted.h")
        with open(planted, "w") as f:
            f.write('#pragma once\n#include "virelon/engine/Engine.h"\n')
        broken = check(copy)
        if broken != ["models/Planted.h: includes engine/Engine.h from a floor above its own"]:
            print("self-test: the planted upward include was not reported alone:", broken)
            return 1
        # a folder with nothing to check is refused, not passed: missing, a file, or no sources
        os.makedirs(os.path.join(tmp, "empty", "virelon"))
        with open(os.path.join(tmp, "file"), "w") as f:
            f.write("x\n")
        for wrong in ("missing", "file", "empty"):
            if refusal(os.path.join(tmp, wrong)) is None:
                print(f"self-test: a folder that is {wrong} was not refused")
                return 1
        if refusal(copy) is not None:
            print("self-test: the copied source folder was refused:", refusal(copy))
            return 1
    print("self-test: the planted upward include is reported, and a missing, empty or file SRC refused")
    return 0


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", metavar="SRC", nargs="?", default=os.path.join(here, "..", "..", "src"),
                        help="the source folder (default: the repository's src/)")
    parser.add_argument("--self-test", action="store_true",
                        help="plants an upward include in a copy of SRC and expects it reported")
    args = parser.parse_args(argv)
    src = args.src
    refused = refusal(src)
    if refused:
        print(f"check_layers: {refused}", file=sys.stderr)
        return 2
    if args.self_test:
        return self_test(src)
    broken = check(src)
    for line in broken:
        print(line)
    if broken:
        print(f"{len(broken)} include(s) break the floors of src/virelon")
        return 1
    print("every include of src/virelon keeps to its floor")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
