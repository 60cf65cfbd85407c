#!/usr/bin/env python3
"""Every built tool, every script of tools/ and every module of tools/art/ answers --help with its usage on standard output,
exit status 0, and a wrong call with its usage on standard error, exit status 2; neither writes
anything: each call runs in an empty folder that must stay empty, and the source tree's files
must stay as they were.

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
    "make_rooms.py": ("python3 tools/rooms/make_rooms.py", [[], ["--no-such-option"], ["classes.txt"]]),
    "check_layers.py": ("python3 tools/ci/check_layers.py", [["--no-such-option"], ["a", "b"]]),
    "check_standalone.py": ("python3 tools/ci/check_standalone.py", [["--no-such-option"]]),
    "check_generated.py": ("python3 tools/ci/check_generated.py", [[], ["--no-such-option"]]),
    "solve_all.sh": ("bash tools/levels/solve_all.sh", [["--no-such-option"], ["x"]]),
    "run.sh": ("bash tools/run.sh", [["--no-such-option"]]),
    "test.sh": ("bash tools/test.sh", [["--no-such-option"]]),
    "install-deps.sh": ("bash tools/ci/install-deps.sh", [["--no-such-option"]]),
}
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


def call(command, args, home):
    with tempfile.TemporaryDirectory() as empty:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"), SDL_VIDEODRIVER="offscreen",
                   PYTHONDONTWRITEBYTECODE="1")
        try:
            done = subprocess.run(command + args, cwd=empty, env=env, capture_output=True, text=True, timeout=60)
            status, out, err = done.returncode, done.stdout, done.stderr
        except subprocess.TimeoutExpired:
            status, out, err = "timed out", "", ""
        left = sorted(os.listdir(empty))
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
        if os.listdir(home):
            faults.append(f"the home folder given to the tools holds {sorted(os.listdir(home))}")
    after = snapshot(src)
    changed = sorted(p for p in set(before) | set(after) if before.get(p) != after.get(p))
    if changed:
        faults.append(f"the source tree changed: {changed[:20]}")
    for fault in faults:
        print(fault)
    print(f"{len(table)} tools, {len(faults)} fault(s)")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
