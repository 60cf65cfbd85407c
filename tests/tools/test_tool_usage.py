#!/usr/bin/env python3
"""Every built tool, every script of tools/ and every module of tools/art/ answers --help with its usage on standard output,
exit status 0, and a wrong call with its usage on standard error, exit status 2 (a script naming
an option it does not know first); neither writes anything: each call runs in an empty folder that
must stay empty, and the source tree's files must stay as they were.

And each tool refuses an input it cannot use (INPUTS: an empty file, a file where a folder is
wanted, a folder that is missing or holds nothing to work on, a file too long to read whole) with
one line on standard error that says what is wrong, a non-zero exit status and nothing written:
the folder it runs in keeps only the inputs laid there, as they were.

    test_tool_usage.py SRC NAME=PATH ...    SRC the source tree, NAME=PATH each built program

The scripts are found under SRC; the built programs are given by the build (their NAME is the
table's).
"""

import os
import subprocess
import sys
import tempfile

# name: (how it is started, relative to SRC for scripts; the wrong calls it is given)
SCRIPTS = {
    "make_art.py": ("python3 tools/art/make_art.py", [[], ["--no-such-option"]]),
    "font.py": ("python3 tools/art/font.py", [[], ["--no-such-option"], ["fonts"]]),
    "preview_scene.py": ("python3 tools/art/preview_scene.py", [[], ["--no-such-option"]]),
    "make_levels.py": ("python3 tools/levels/make_levels.py",
                       [[], ["--no-such-option"], ["--out", "out", "5"], ["--out", "out", "x"]]),
    "write_tables.py": ("python3 tools/levels/write_tables.py", [[], ["--no-such-option"], ["tables.txt"]]),
    "play_in_window.py": ("python3 tools/levels/play_in_window.py",
                          [[], ["--no-such-option"], ["game", "x", "controls:"], ["game", "14", "controls: 5+Jump"]]),
    "make_rooms.py": ("python3 tools/rooms/make_rooms.py", [[], ["--no-such-option"], ["classes.txt"]]),
    "check_layers.py": ("python3 tools/ci/check_layers.py", [["--no-such-option"], ["a", "b"]]),
    "check_standalone.py": ("python3 tools/ci/check_standalone.py", [["--no-such-option"]]),
    "check_generated.py": ("python3 tools/ci/check_generated.py", [[], ["--no-such-option"]]),
    "solve_all.sh": ("bash tools/levels/solve_all.sh", [["--no-such-option"], ["x"]]),
    "run.sh": ("bash tools/run.sh", [["--no-such-option"]]),
    "test.sh": ("bash tools/test.sh", [["--no-such-option"]]),
    "install-deps.sh": ("bash tools/ci/install-deps.sh", [["--no-such-option"]]),
    "toolargs.py": ("python3 tools/toolargs.py", [[], ["--no-such-option"]]),
}
# The scripts whose command line argparse reads (through toolargs.py where they need it): an
# option they do not know is named first, whatever else is missing.
ARGPARSE = ["make_art.py", "font.py", "preview_scene.py", "make_levels.py", "write_tables.py", "make_rooms.py",
            "check_layers.py", "check_standalone.py", "check_generated.py", "play_in_window.py"]
# The inputs laid in the folder a call of INPUTS runs in: a name ending in "/" is a folder; BIG is
# a sparse file of 1 GiB (it takes no room on the disk).
FILES = {"EMPTY": "", "BLANK": "  \n\n", "FILE": "x\n", "DIR/": None, "BIG": None,
         "NOACTORS": "scripts.Design_1_1_Walking: 47\n",
         "CLASSES": "scripts.ActorEvents_1001: 47\n", "sample/": None}
# (tool, its arguments ({src}: the source tree), standard input, exit status, the words its one
# line on standard error holds)
INPUTS = [
    ("make_rooms.py", ["--out", "sample", "EMPTY"], "", 1, "EMPTY: an empty class table"),
    ("make_rooms.py", ["--out", "sample", "NOACTORS"], "", 1, "NOACTORS: no actor script class"),
    ("make_rooms.py", ["--out", "sample", "{src}/tools/rooms/make_rooms.py"], "", 1, "is no \"<class>: <scene id>"),
    ("make_rooms.py", ["--out", "FILE", "CLASSES"], "", 1, "FILE: a file, not a folder"),
    ("write_tables.py", ["--out", "sample", "EMPTY"], "", 1, "EMPTY: an empty file"),
    ("write_tables.py", ["--out", "sample", "BLANK"], "", 1, "BLANK: holds no table"),
    ("play_in_window.py", ["DIR", "14", "controls:"], "", 1, "DIR: no built game"),
    ("check_layers.py", ["MISSING"], "", 2, "MISSING: no such folder"),
    ("check_layers.py", ["DIR"], "", 2, "DIR: no virelon/ folder with sources"),
    ("check_layers.py", ["FILE"], "", 2, "FILE: not a folder"),
    ("check_generated.py", ["MISSING"], "", 2, "MISSING: no such folder"),
    ("check_generated.py", ["DIR"], "", 2, "DIR: no tools/packer/vosk-pack"),
    ("font.py", ["--out", "FILE"], "", 1, "FILE: a file, not a folder"),
    ("make_levels.py", ["--out", "FILE"], "", 1, "FILE: a file, not a folder"),
    ("make_levels.py", ["--out", "sample", "--seeds-out", "DIR"], "", 1, "DIR: a folder, not a file"),
    ("make_art.py", ["--out", "FILE"], "", 1, "FILE: a file, not a folder"),
    ("make_art.py", ["--check", "MISSING"], "", 1, "MISSING: no such folder"),
    ("preview_scene.py", ["{src}/content/sample", "{src}/content/sample/scenes", "out.png"], "", 1,
     "{src}/content/sample/scenes: a folder, not a scene file"),
    ("preview_scene.py", ["{src}/content/sample", "{src}/no-such.json", "out.png"], "", 1,
     "{src}/no-such.json: no such scene file"),
    ("solve_all.sh", ["250"], "", 1, "level-solver --out tables.txt 250"),
    ("mbs-samples", ["FILE"], "", 1, "FILE/seeds"),
    ("mbs-dump", ["EMPTY"], "", 1, "EMPTY: an empty file"),
    ("mbs-dump", ["BIG"], "", 1, "1073741824 bytes, more than the 64 MiB"),
    ("store-json", ["EMPTY"], "", 1, "EMPTY: an empty file"),
    ("store-json", ["BIG"], "", 1, "1073741824 bytes, more than the 64 MiB"),
    ("store-json", ["--write", "out.sol"], "", 1, "the input is empty"),
    ("store-json", ["--write", "out.sol"], " \n", 1, "the input is empty"),
    ("schema-gen", ["EMPTY", "out"], "", 1, "EMPTY: an empty table"),
    ("schema-gen", ["DIR", "out"], "", 1, "DIR: a folder, not a schema table"),
    ("vosk-contact-sheet", ["MISSING", "out"], "", 1, "MISSING: no such folder"),
    ("vosk-pack", ["DIR", "out"], "", 1, "game.json: missing from DIR"),
]
PROGRAMS = {
    "vosk": [["--no-such-option"], ["content"]],
    "vosk-pack": [["--no-such-option"], ["src"], ["--fast", "out"]],
    "mbs-dump": [[], ["--no-such-option"], ["a", "b"]],
    "store-json": [[], ["--no-such-option"], ["--write"]],
    "mbs-samples": [[], ["--no-such-option"], ["a", "b"]],
    "schema-gen": [[], ["--no-such-option"], ["table"]],
    "sfxgen": [[], ["--no-such-option"], ["a", "b"]],
    "vosk-contact-sheet": [[], ["--no-such-option"], ["game"]],
    "level-solver": [[], ["--no-such-option"], ["9999"], ["x"], ["--budget", "x", "14"],
                     ["--try", "no table", "14"], ["--limit"]],
}


def snapshot(src):
    """Every file of the source tree but the build folders and Python's caches: size and time."""
    files = {}
    for folder, dirs, names in os.walk(src):
        dirs[:] = [d for d in dirs if d not in (".git", "build", "__pycache__")]
        for name in names:
            path = os.path.join(folder, name)
            st = os.lstat(path)
            files[os.path.relpath(path, src)] = (st.st_size, st.st_mtime_ns)
    return files


def lay(folder):
    """Lays FILES in the folder; their names and sizes, as the folder must keep them."""
    for name, text in FILES.items():
        path = os.path.join(folder, name)
        if name.endswith("/"):
            os.mkdir(path)
        elif name == "BIG":
            with open(path, "wb") as f:
                f.truncate(1 << 30)
        else:
            with open(path, "w") as f:
                f.write(text)
    return held(folder)


def held(folder):
    return sorted((os.path.relpath(os.path.join(d, n), folder), os.path.getsize(os.path.join(d, n)))
                  for d, dirs, names in os.walk(folder) for n in names + [x + "/" for x in dirs])


def call(command, args, home, inputs=False, stdin=""):
    with tempfile.TemporaryDirectory() as empty:
        laid = lay(empty) if inputs else []
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), SDL_VIDEODRIVER="offscreen",
                   PYTHONDONTWRITEBYTECODE="1")
        try:
            done = subprocess.run(command + args, cwd=empty, env=env, capture_output=True, text=True, timeout=60,
                                  input=stdin)
            status, out, err = done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired:
            status, out, err = "timed out", "", ""
        left = [f for f in held(empty) if f not in laid] if inputs else sorted(os.listdir(empty))
    return status, out, err, left


def main(argv):
    if len(argv) < 1:
        print(__doc__, file=sys.stderr)
        return 2
    src = os.path.abspath(argv[0])
    built = dict(a.split("=", 1) for a in argv[1:])
    table = [(name, command.split()[:1] + [os.path.join(src, command.split()[1])], wrong)
             for name, (command, wrong) in SCRIPTS.items()]
    # the modules make_art.py draws with: not programs, which they say when run on their own
    art = os.path.join(src, "tools", "art")
    table += [(module, ["python3", os.path.join(art, module)], [[], ["--no-such-option"]])
              for module in sorted(os.listdir(art))
              if module.endswith(".py") and module not in SCRIPTS]
    missing = sorted(set(PROGRAMS) - set(built))
    if missing:
        print(f"no path given for {missing}", file=sys.stderr)
        return 2
    table += [(name, [built[name]], wrong) for name, wrong in PROGRAMS.items()]
    before = snapshot(src)
    faults = []
    with tempfile.TemporaryDirectory() as home:
        def judge(name, command, args, status_wanted, usage_on, quiet_on):
            status, out, err, left = call(command, args, home)
            streams = {"standard output": out, "standard error": err}
            shown = f"{name} {' '.join(args)}".rstrip()
            if status != status_wanted:
                faults.append(f"{shown}: exit status {status}, not {status_wanted}")
            if "usage" not in streams[usage_on].lower():
                faults.append(f"{shown}: no usage on {usage_on}")
            if streams[quiet_on]:
                faults.append(f"{shown}: wrote to {quiet_on}: {streams[quiet_on].strip()[:200]}")
            if left:
                faults.append(f"{shown}: wrote {left} into the current folder")

        for name, command, wrong_calls in table:
            judge(name, command, ["--help"], 0, "standard output", "standard error")
            for args in wrong_calls:
                judge(name, command, args, 2, "standard error", "standard output")
            if name in ARGPARSE:
                # the option it does not know is named, whatever else is missing
                status, out, err, left = call(command, ["--out", "x", "--frobnicate"], home)
                last = err.strip().splitlines()[-1] if err.strip() else ""
                if status != 2 or "--frobnicate" not in last:
                    faults.append(f"{name} --out x --frobnicate: exit status {status}, last line \"{last}\"")

        commands = {name: command for name, command, _ in table}
        for name, args, stdin, status_wanted, words in INPUTS:
            args = [a.replace("{src}", src) for a in args]
            words = words.replace("{src}", src)
            status, out, err, left = call(commands[name], args, home, inputs=True, stdin=stdin)
            shown = f"{name} {' '.join(args)}"
            if status != status_wanted:
                faults.append(f"{shown}: exit status {status}, not {status_wanted}")
            lines = err.splitlines()
            if len(lines) != 1 or words not in lines[0]:
                faults.append(f"{shown}: standard error is not one line saying \"{words}\": {err.strip()[:300]}")
            if "commit" in err + out:
                faults.append(f"{shown}: tells the author to commit: {(err + out).strip()[:200]}")
            if out:
                faults.append(f"{shown}: wrote to standard output: {out.strip()[:200]}")
            if left:
                faults.append(f"{shown}: wrote or changed {left} in the folder it ran in")
        if os.listdir(home):
            faults.append(f"the home folder given to the tools holds {sorted(os.listdir(home))}")
    after = snapshot(src)
    changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
    if changed:
        faults.append(f"the source tree changed: {changed[:20]}")
    for fault in faults:
        print(fault)
    print(f"{len(table)} tools, {len(INPUTS)} refused inputs, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
