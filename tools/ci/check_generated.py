#!/usr/bin/env python3
"""Checks that the generators reproduce what is committed: each runs into a temporary folder of
its own, and every file it writes must equal the committed file it stands for.

    tools/ci/check_generated.py [-j N] BUILD     BUILD: a build folder with the tools and tests
    tools/ci/check_generated.py --self-test      the comparison reports a planted difference

The generators, and where what they write is committed (the files each owns there, OWNED below):

    make_art.py, font.py, make_rooms.py, write_tables.py    content/sample/
    make_levels.py                                          content/sample/, tools/levels/seeds.json
    sfxgen                                                  content/sample/sounds/
    level-solver --routes                                   tools/levels/routes.txt

make_rooms.py is given the class table the scripts' class test writes (the test is run for it),
write_tables.py the tables the committed level scenes carry. A committed file a generator owns
must be among those it writes: one it no longer writes (or a generator that writes nothing) is a
difference too. Prints one line per difference, naming the generator and the committed file, and
each generator's time; exit status 0 when every file is reproduced, 1 when one is not (or a
generator fails), 2 for wrong usage or a BUILD that holds no built tools.
"""

import argparse
import concurrent.futures
import filecmp
import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(REPO, "content", "sample")


# The committed files each generator writes, as patterns under the repository: every file they
# match is one the generator must write (the hand-written descriptions beside them match none).
OWNED = {
    "make_art.py": ["content/sample/sprites/*.png", "content/sample/tilesets/*.png", "content/sample/backgrounds/*.png"],
    "font.py": ["content/sample/fonts/*.png"],
    "make_levels.py": ["content/sample/scenes/temple*-levels.json", "tools/levels/seeds.json"],
    "write_tables.py": [],  # it rewrites make_levels.py's files, only those holding a table
    "make_rooms.py": ["content/sample/" + f for f in (
        "actors/gallery.json", "actors/lab.json", "backgrounds/lab.json", "behaviors/lab-events.json",
        "behaviors/lab-kit.json", "behaviors/type-events.json", "scenes/gallery-047.json", "scenes/lab-013.json",
        "scenes/spare-157.json", "sprites/lab.json")],
    "sfxgen": ["content/sample/sounds/*.ogg"],
    "level-solver --routes": ["tools/levels/routes.txt"],
}


def owned_files(patterns, root=None):
    """The committed files the patterns (under `root`, the repository by default) match."""
    root = root or REPO
    return sorted({os.path.normpath(f) for p in patterns for f in glob.glob(os.path.join(root, p))})


def shown(path):
    """A path as the lines show it: from the repository's root when it lies inside."""
    return os.path.relpath(path, REPO) if path.startswith(REPO + os.sep) else path


def compare(generator, written, committed_of, owned=()):
    """The differences between the files under `written` and the committed files they stand for
    (`committed_of` maps a path under `written` to the committed path), one line each; and each
    committed file of `owned` that is not written."""
    lines = []
    seen = set()
    for folder, dirs, files in os.walk(written):
        dirs.sort()
        for name in sorted(files):
            relative = os.path.relpath(os.path.join(folder, name), written)
            committed = committed_of(relative)
            seen.add(os.path.normpath(committed))
            if not os.path.isfile(committed):
                lines.append(f"{generator}: {shown(committed)}: written but not committed")
            elif not filecmp.cmp(os.path.join(folder, name), committed, shallow=False):
                lines.append(f"{generator}: {shown(committed)}: differs from what the generator writes")
    if not seen:
        lines.append(f"{generator}: wrote no file")
    for committed in owned:
        if committed not in seen:
            lines.append(f"{generator}: {shown(committed)}: committed but no longer written")
    return lines


def level_tables(path):
    """Writes the tables the committed level scenes carry, as the level solver writes them."""
    lines = []
    for scene_file in sorted(glob.glob(os.path.join(CONTENT, "scenes", "*.json"))):
        with open(scene_file) as f:
            doc = json.load(f)
        for item in doc if isinstance(doc, list) else [doc]:
            for scene in item.get("stamps", [item]):
                description = scene.get("description", "")
                if isinstance(description, str) and description.startswith("controls:"):
                    lines.append(f"{scene['id']} {description}\n")
    with open(path, "w") as f:
        f.writelines(lines)


def level_ids():
    """The level scenes' ids, as make_levels.py names them (every level, in play order)."""
    out = subprocess.run([sys.executable, os.path.join(REPO, "tools/levels/make_levels.py"), "--out",
                          tempfile.mkdtemp(prefix="levels-", dir=WORK)],
                         capture_output=True, text=True, check=True)
    return out.stdout.split()


def generators(build):
    """(name, run(out) -> None, committed_of) for every generator; run raises on failure."""
    py = sys.executable
    # The class test and the solver pack the sample game as the build's tests do, so that a pack
    # the tests left in the build's cache is used again instead of made anew.
    packs = {"VIRELON_PACK_CACHE": os.path.join(build, "pack-cache"),
             "VIRELON_PACKER": os.path.join(build, "tools/packer/vosk-pack")}

    def run(*command, env=None):
        result = subprocess.run([str(c) for c in command], capture_output=True, text=True,
                                env=dict(os.environ, **packs, **(env or {})))
        if result.returncode != 0:
            raise RuntimeError(f"exit status {result.returncode}: {result.stderr.strip()[-2000:]}")

    def in_content(relative):
        return os.path.join(CONTENT, relative)

    def make_rooms(out):
        classes = os.path.join(WORK, "classes.txt")
        run(os.path.join(build, "tests/scripts/scripts_tests"), "--gtest_filter=EveryClassInPlay*",
            env={"VOSK_CLASS_SCENES": classes})
        run(py, os.path.join(REPO, "tools/rooms/make_rooms.py"), "--out", out, classes)

    def write_tables(out):
        tables = os.path.join(WORK, "tables.txt")
        level_tables(tables)
        run(py, os.path.join(REPO, "tools/levels/write_tables.py"), "--out", out, tables)

    def make_levels(out):
        run(py, os.path.join(REPO, "tools/levels/make_levels.py"), "--out", os.path.join(out, "content"),
            "--seeds-out", os.path.join(out, "seeds.json"))

    def levels_committed(relative):
        if relative == "seeds.json":
            return os.path.join(REPO, "tools/levels/seeds.json")
        return os.path.join(CONTENT, os.path.relpath(relative, "content"))

    def routes(out):
        run(os.path.join(build, "tools/levels/level-solver"), "--routes", os.path.join(out, "routes.txt"),
            *level_ids())

    return [
        ("make_art.py", lambda out: run(py, os.path.join(REPO, "tools/art/make_art.py"), "--out", out), in_content),
        ("font.py", lambda out: run(py, os.path.join(REPO, "tools/art/font.py"), "--out", out), in_content),
        ("make_levels.py", make_levels, levels_committed),
        ("write_tables.py", write_tables, in_content),
        ("make_rooms.py", make_rooms, in_content),
        ("sfxgen", lambda out: run(os.path.join(build, "tools/sfxgen/sfxgen"), out),
         lambda relative: os.path.join(CONTENT, "sounds", relative)),
        ("level-solver --routes", routes, lambda relative: os.path.join(REPO, "tools/levels", relative)),
    ]


def check_one(name, run, committed_of):
    out = tempfile.mkdtemp(prefix="out-", dir=WORK)
    started = time.monotonic()
    try:
        run(out)
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        return name, time.monotonic() - started, [f"{name}: failed: {e}"]
    return name, time.monotonic() - started, compare(name, out, committed_of, owned_files(OWNED[name]))


# What a build folder holds for the generators to run: the programs they run.
BUILT = ["tools/packer/vosk-pack", "tests/scripts/scripts_tests", "tools/sfxgen/sfxgen", "tools/levels/level-solver"]


def refusal(build):
    """Why `build` is no build folder the generators can run from, or None."""
    if not os.path.isdir(build):
        return f"{build}: {'not a folder' if os.path.exists(build) else 'no such folder'} (a build folder, build/default)"
    missing = [p for p in BUILT if not os.path.isfile(os.path.join(build, p))]
    if missing:
        return f"{build}: no {', '.join(missing)} (a build folder with the tools and tests built, build/default)"
    return None


def self_test():
    """A generator whose output differs from the committed file in one byte, one that writes a
    file nobody committed, one that no longer writes a committed file it owns and one that writes
    nothing are each reported by name; an equal file is not. A missing, empty or file BUILD is
    refused."""
    committed = tempfile.mkdtemp(prefix="committed-", dir=WORK)
    written = tempfile.mkdtemp(prefix="written-", dir=WORK)
    for name, text in (("same.txt", "a\n"), ("changed.txt", "b\n")):
        with open(os.path.join(committed, name), "w") as f:
            f.write(text)
    os.makedirs(os.path.join(written, "sub"))
    for name, text in (("same.txt", "a\n"), ("changed.txt", "c\n"), ("sub/new.txt", "d\n")):
        with open(os.path.join(written, name), "w") as f:
            f.write(text)
    with open(os.path.join(committed, "dropped.txt"), "w") as f:
        f.write("e\n")
    lines = compare("planted", written, lambda relative: os.path.join(committed, relative),
                    owned_files(["*.txt"], committed))
    expected = [f"planted: {committed}/changed.txt: differs from what the generator writes",
                f"planted: {committed}/sub/new.txt: written but not committed",
                f"planted: {committed}/dropped.txt: committed but no longer written"]
    nothing = compare("planted", tempfile.mkdtemp(prefix="nothing-", dir=WORK),
                      lambda relative: os.path.join(committed, relative))
    if lines != expected or nothing != ["planted: wrote no file"]:
        print("self-test: expected", expected, "and a generator that wrote no file, got", lines, nothing)
        return 1
    with open(os.path.join(WORK, "file"), "w") as f:
        f.write("x\n")
    for wrong in ("missing", "file", os.path.basename(committed)):
        if refusal(os.path.join(WORK, wrong)) is None:
            print(f"self-test: the build folder {wrong} was not refused")
            return 1
    print("self-test: a changed file, a file not committed, one no longer written and no file written are "
          "reported; a build folder without the tools is refused")
    return 0


def main(argv):
    global WORK
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", metavar="BUILD", nargs="?", help="the build folder (build/default)")
    parser.add_argument("-j", type=int, default=4, help="generators run at once (default 4)")
    parser.add_argument("--self-test", action="store_true", help="only check that a planted difference is reported")
    args = parser.parse_args(argv)
    if not args.self_test and args.build is None:
        parser.error("BUILD is needed (a build folder with the tools and the tests, build/default)")
    if args.j < 1:
        parser.error("-j must be 1 or more")
    WORK = tempfile.mkdtemp(prefix="check-generated-")
    try:
        if args.self_test:
            return self_test()
        refused = refusal(args.build)
        if refused:
            print(f"check_generated: {refused}", file=sys.stderr)
            return 2
        build = os.path.abspath(args.build)
        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.j) as pool:
            for name, seconds, lines in pool.map(lambda g: check_one(*g), generators(build)):
                print(f"{name}: {'reproduced' if not lines else f'{len(lines)} difference(s)'} ({seconds:.1f} s)")
                failures += lines
        for line in failures:
            print(line)
        if failures:
            print("a generator does not reproduce what is committed: run it into the tree (its --out) and "
                  "commit the result (removing the files it no longer writes), or move the hand edit into the "
                  "generator")
            return 1
        return 0
    finally:
        shutil.rmtree(WORK, ignore_errors=True)


WORK = None

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
