#!/usr/bin/env python3
"""level-solver as a command: --try says how a table ends with the exit status to match (won at
step N: 0; lost, or lost with the step of the death: 1), traces the explorer's position and speed
on standard error, and puts its result line on standard output or, with --out, into that file
alone; a level left alone for a second of game time is lost; the search finds a table for a
level that has one and prints it; --plays writes the level check's ten plays of the level's own
table (with --wait, of the table for a person who stands still first), each a table of its own
that --try ends as the line says; --routes renews the played scenes' lines of its file and keeps
the rest.

    test_level_solver.py SRC LEVEL_SOLVER
"""

import json
import os
import re
import subprocess
import sys
import tempfile

SCENE = 14


def own_table(src):
    """The table the first level's description carries."""
    with open(os.path.join(src, "content/sample/scenes/temple1-levels.json")) as f:
        for scene in json.load(f):
            if scene.get("id") == SCENE:
                return scene["description"]
    raise SystemExit(f"no scene {SCENE} in temple1-levels.json")


def main(argv):
    src, solver = argv
    table = own_table(src)
    faults = []

    def run(*args, cwd):
        done = subprocess.run([solver, *args], cwd=cwd, capture_output=True, text=True, timeout=300)
        return done.returncode, done.stdout, done.stderr

    with tempfile.TemporaryDirectory() as work:
        # (what is played, extra arguments, the result line, the exit status)
        cases = [
            ("its own table", ["--try", table], rf"{SCENE} won at step \d+", 0),
            ("nothing for a second", ["--try", "controls:", "--limit", "1"], rf"{SCENE} lost", 1),
            ("a dash to the right", ["--try", "controls: 5+Right 7-Right"],
             rf"{SCENE} (won at step \d+|lost \(died at step \d+\)|lost)", None),
        ]
        for what, args, line, status in cases:
            code, out, err = run(*args, str(SCENE), cwd=work)
            if not re.fullmatch(line + "\n", out):
                faults.append(f"{what}: the result line is {out!r}, not /{line}/")
            expected = status if status is not None else (0 if " won at " in out else 1)
            if code != expected:
                faults.append(f"{what}: exit status {code}, not {expected} for {out.strip()!r}")
            traced = [l for l in err.splitlines() if re.fullmatch(r"\d+: -?[\d.]+ -?[\d.]+ v -?[\d.]+ -?[\d.]+", l)]
            if not traced:
                faults.append(f"{what}: no trace of the explorer's position and speed on standard error")
            died = re.search(r"died at step (\d+)", out)
            if died and traced and int(traced[-1].split(":")[0]) >= int(died.group(1)):
                faults.append(f"{what}: traced past the death at step {died.group(1)}")
        # --out: the line goes there, nothing to standard output, nothing else in the folder
        code, out, err = run("--try", table, "--out", "result.txt", str(SCENE), cwd=work)
        with open(os.path.join(work, "result.txt")) as f:
            written = f.read()
        if code != 0 or out or not re.fullmatch(rf"{SCENE} won at step \d+\n", written):
            faults.append(f"--out: status {code}, standard output {out!r}, file {written!r}")
        # the search starts from the level's own table, which wins: a table found, status 0
        code, out, err = run(str(SCENE), cwd=work)
        if code != 0 or not re.fullmatch(rf"{SCENE} controls:( \d+[+-]\w+)+\n", out):
            faults.append(f"the search: status {code}, {out!r}, not a table for scene {SCENE}")
        # --plays: ten lines, one a play, each a person's play (not the own table) ending as --try says
        code, out, err = run("--plays", str(SCENE), cwd=work)
        plays = [re.fullmatch(rf"{SCENE} play (\d+) (won at step \d+|lost \(died at step \d+\)|lost): (controls:.*)", l)
                 for l in out.splitlines()]
        if not all(plays) or [int(p.group(1)) for p in plays] != list(range(10)):
            faults.append(f"--plays: not ten play lines in order: {out!r}")
        else:
            if code != (0 if all(p.group(2).startswith("won") for p in plays) else 1):
                faults.append(f"--plays: exit status {code} for {[p.group(2) for p in plays]}")
            tables = {p.group(3) for p in plays}
            if len(tables) < 5 or table in tables:
                faults.append(f"--plays: the plays are not a person's plays of the table: {sorted(tables)}")
            for p in plays[:2]:
                code, tried, err = run("--try", p.group(3), str(SCENE), cwd=work)
                if tried != f"{SCENE} {p.group(2)}\n":
                    faults.append(f"--plays: play {p.group(1)} {p.group(2)}, but --try says {tried!r}")
        # --plays --wait: the plays of the table the check plays for a person who stands still first
        # (the level's own moved later when it holds none for the wait), each won as --try says
        code, out, err = run("--plays", "--wait", "2", str(SCENE), cwd=work)
        waited = [re.fullmatch(rf"{SCENE} play (\d+) (won at step \d+|lost \(died at step \d+\)|lost): controls: (\d+)\+.*", l)
                  for l in out.splitlines()]
        if not all(waited) or len(waited) != 10 or min(int(p.group(3)) for p in waited) < 200 - 5:
            faults.append(f"--plays --wait 2: not ten plays pressing first after the wait: {out!r}")
        else:
            play = waited[0].group(0).split(": ", 1)[1]
            code, tried, err = run("--try", play, str(SCENE), cwd=work)
            if tried != f"{SCENE} {waited[0].group(2)}\n":
                faults.append(f"--plays --wait 2: play 0 {waited[0].group(2)}, but --try says {tried!r}")
        # --routes renews the played scene's line and keeps every other scene's line in the file
        routes = os.path.join(work, "routes.txt")
        with open(routes, "w") as f:
            f.write(f"9 1,1 1,2\n{SCENE} 0,0\n99 3,3\n")
        code, out, err = run("--routes", "routes.txt", str(SCENE), cwd=work)
        with open(routes) as f:
            written = f.read().splitlines()
        ids = [line.split(" ")[0] for line in written]
        if code != 0 or ids != ["9", str(SCENE), "99"] or written[0] != "9 1,1 1,2" or written[2] != "99 3,3" \
                or not re.fullmatch(rf"{SCENE}( \d+,\d+){{5,}}", written[1]):
            faults.append(f"--routes: status {code}, the file holds {written}")
        # a file it cannot read as routes is left as it is
        with open(routes, "w") as f:
            f.write("not a route\n")
        code, out, err = run("--routes", "routes.txt", str(SCENE), cwd=work)
        with open(routes) as f:
            kept = f.read()
        if code != 1 or kept != "not a route\n" or "not a route line" not in err:
            faults.append(f"--routes over a file that is not one: status {code}, file {kept!r}, {err.strip()!r}")
        os.remove(routes)
        if sorted(os.listdir(work)) != ["result.txt"]:
            faults.append(f"the folder holds {sorted(os.listdir(work))}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
