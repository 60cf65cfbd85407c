#!/usr/bin/env python3
"""Compiles the project's headers and sources each on its own, syntax only.

    tools/ci/check_standalone.py [-j N] [--since REV] BUILD_DIR...
    tools/ci/check_standalone.py --self-test [--compiler CXX]

The builds put sixteen sources in one translation unit, where a source can use a name that only
a neighbour's includes declared; it then fails to compile on its own, as in a build without
unity batches. This compiles files alone with the flags their build gives them and
-fsyntax-only:

- every header of src/, tests/, tools/, bench/ and fuzz/, included twice into an otherwise empty
  translation unit (so that a missing include guard shows as well), with the flags of a source
  beside it: of the source of the same name if there is one, otherwise of the first source in its
  folder or under it, looking upwards from the header's folder;
- every source listed in a build's compile_commands.json (the sources of its unity batches
  included), once: a source that several builds compile is checked with the first build's flags.

With --since REV only the files that may have stopped compiling on their own since REV are
compiled. REV is a revision at which every file compiled on its own (the last run that passed):
a file that is as it was then, with everything of the project it includes, compiles as it did.
So the files changed since REV (committed or not, new ones included) are compiled, and the
headers that include a changed file, directly or through other headers of the project. A
source is compiled when it changed or includes a changed file whose preprocessor lines
(includes, macros, conditions) changed too: a header changed only in its declarations and
code, compiled alone itself, still brings each source the same includes, and what a source
then uses of the header itself the builds compile. What that leaves out, and a change to the
build's flags, which no file shows, the whole tree catches: it is checked without --since on a
schedule (see the README). Compiling every source alone takes about five times as long as the
headers.

The builds must have been built first: their generated headers are included. Prints the
compiler's messages for each file that does not compile alone and exits 1 if there is one.
--self-test runs the check on a small planted tree (a source that uses its unity neighbour's
include, a header missing an include, a header without a guard, and the same tree repaired) and
exits 1 unless exactly the planted faults are reported.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

REPO = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
HEADER_FOLDERS = ["src", "tests", "tools", "bench", "fuzz"]
SOURCE_SUFFIXES = (".cpp", ".cc", ".cxx")
UNITY_INCLUDE = re.compile(r'^#include "([^"]+)"$', re.M)
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
# Flags that name an output: the check writes nothing, least of all the build's dependency files.
DROPPED_WITH_VALUE = {"-o", "-MF", "-MT", "-MQ"}
DROPPED = {"-c", "-MD", "-MMD", "-M", "-MM", "-MP"}


def compile_entries(build):
    """(source, directory, arguments without the outputs or the input) for each source a build
    compiles, its unity batches opened up into their sources."""
    path = os.path.join(build, "compile_commands.json")
    try:
        with open(path, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError) as error:
        raise SystemExit(f"check_standalone: cannot read {path}: {error} (configure and build it first)")
    found = []
    for entry in entries:
        args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        unit = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        kept = []
        skip = False
        for arg in args:
            if skip:
                skip = False
            elif arg in DROPPED_WITH_VALUE:
                skip = True
            elif arg in DROPPED or os.path.normpath(os.path.join(entry["directory"], arg)) == unit:
                continue
            else:
                kept.append(arg)
        if unit.endswith(".cxx") and os.sep + "Unity" + os.sep in unit:
            with open(unit, encoding="utf-8") as f:
                sources = UNITY_INCLUDE.findall(f.read())
        else:
            sources = [unit]
        for source in sources:
            found.append((os.path.normpath(source), entry["directory"], kept))
    return found


def headers(root):
    found = []
    for folder in HEADER_FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            found += [os.path.join(dirpath, n) for n in sorted(files) if n.endswith(".h")]
    return sorted(found)


def flags_for_header(header, by_source, root):
    """The compile entry of the source nearest to a header (see the module's description)."""
    stem = os.path.splitext(header)[0]
    for ext in SOURCE_SUFFIXES:
        if stem + ext in by_source:
            return by_source[stem + ext]
    folder = os.path.dirname(header)
    while True:
        beside = sorted(s for s in by_source if os.path.dirname(s) == folder)
        under = sorted(s for s in by_source if s.startswith(folder + os.sep))
        if beside or under:
            return by_source[(beside or under)[0]]
        if folder == root or os.path.dirname(folder) == folder:
            return None
        folder = os.path.dirname(folder)


def include_dirs(directory, args):
    found = []
    for i, arg in enumerate(args):
        for flag in ("-I", "-isystem", "-iquote"):
            if arg == flag and i + 1 < len(args):
                found.append(args[i + 1])
            elif arg.startswith(flag) and len(arg) > len(flag):
                found.append(arg[len(flag):])
    return [os.path.normpath(os.path.join(directory, d)) for d in found]


def affected_sources(by_source, changed):
    """The files of `by_source` (a file: its directory and compile arguments) that are in
    `changed` or that include a header in it, directly or through other headers. Every quoted
    include that resolves to a file counts, inside an #if or not, so the set can only come out
    larger than the compiler's."""
    changed = {os.path.normpath(p) for p in changed}
    includes = {}

    def included(path, dirs):
        key = (path, tuple(dirs))
        if key not in includes:
            try:
                with open(path, encoding="utf-8", errors="replace") as f:
                    names = QUOTED_INCLUDE.findall(f.read())
            except OSError:
                names = []
            found = []
            for name in names:
                for folder in [os.path.dirname(path)] + dirs:
                    candidate = os.path.normpath(os.path.join(folder, name))
                    if os.path.isfile(candidate):
                        found.append(candidate)
                        break
            includes[key] = found
        return includes[key]

    result = set()
    for source, (directory, args) in by_source.items():
        dirs = include_dirs(directory, args)
        seen = {source}
        pending = [source]
        while pending:
            path = pending.pop()
            if path in changed:
                result.add(source)
                break
            for header in included(path, dirs):
                if header not in seen:
                    seen.add(header)
                    pending.append(header)
    return result


def preprocessor_lines(text):
    """The directives of a file, each with the lines it continues onto."""
    found = []
    continued = False
    for line in text.splitlines():
        if continued:
            found[-1] += "\n" + line.strip()
        elif line.lstrip().startswith("#"):
            found.append(line.strip())
        else:
            continue
        continued = line.endswith("\\")
    return found


def reaching_sources(changed, old_text):
    """The changed files that may change what a source including them sees of other files: all
    but the headers whose preprocessor lines are as they were. `old_text(path)` gives a file's
    text at the revision compared with, or None where it had none."""
    reaching = []
    for path in changed:
        if not path.endswith((".h", ".hpp")):
            reaching.append(path)
            continue
        before = old_text(path)
        try:
            with open(path, encoding="utf-8", errors="replace") as f:
                now = f.read()
        except OSError:
            now = None
        if before is None or now is None or preprocessor_lines(before) != preprocessor_lines(now):
            reaching.append(path)
    return reaching


def text_at(rev, root):
    """A function giving a file's text at REV, or None where it had none."""
    def old_text(path):
        name = os.path.relpath(path, root)
        done = subprocess.run(["git", "-C", root, "show", f"{rev}:{name}"], capture_output=True, text=True,
                              errors="replace")
        return done.stdout if done.returncode == 0 else None
    return old_text


def changed_since(rev, root, builds):
    """The files changed between REV and the working tree, new untracked ones included, but for
    those inside the build trees."""
    def git(*args):
        done = subprocess.run(["git", "-C", root, *args], capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"check_standalone: git {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout.splitlines()
    names = git("diff", "--name-only", "--no-renames", rev, "--")
    names += git("ls-files", "--others", "--exclude-standard")
    trees = [os.path.realpath(b) + os.sep for b in builds]
    paths = [os.path.join(root, n) for n in names]
    return [p for p in paths if not any(os.path.realpath(p).startswith(t) for t in trees)]


def run(job):
    name, directory, args, stdin = job
    done = subprocess.run(args, cwd=directory, input=stdin, capture_output=True, text=True)
    return name, done.returncode, done.stdout + done.stderr


def check(builds, root, jobs, since=None, out=sys.stdout, changed=None, old_text=None):
    """Runs the check; returns the files that do not compile on their own. With `since` (or the
    list of files `changed`, named `since` in the summary, and `old_text`, their texts before)
    only the files those changes reach."""
    by_source = {}
    for build in builds:
        for source, directory, args in compile_entries(build):
            by_source.setdefault(source, (directory, args))

    sources = sorted(by_source)
    if since is not None and changed is None:
        changed = changed_since(since, root, builds)
        old_text = text_at(since, root)
    if changed is not None:
        reaching = changed if old_text is None else reaching_sources(changed, old_text)
        chosen = affected_sources(by_source, reaching)
        sources = [s for s in sources if s in chosen]
    all_headers = headers(root)
    by_header = {h: flags_for_header(h, by_source, root) for h in all_headers}
    chosen_headers = all_headers
    if changed is not None:
        known = {h: found for h, found in by_header.items() if found is not None}
        reached = affected_sources(known, changed)
        chosen_headers = [h for h in all_headers if h in reached or by_header[h] is None]
    work = []
    for source in sources:
        directory, args = by_source[source]
        work.append((source, directory, args + ["-fsyntax-only", source], None))
    header_count = 0
    for header in chosen_headers:
        found = by_header[header]
        if found is None:
            work.append((header, root, ["false"], None))
            continue
        directory, args = found
        stub = f'#include "{header}"\n#include "{header}"\n'
        work.append((header, directory, args + ["-fsyntax-only", "-x", "c++", "-"], stub))
        header_count += 1

    started = time.monotonic()
    failed = []
    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        for name, status, output in pool.map(run, work):
            if status != 0:
                failed.append(name)
                print(f"== {os.path.relpath(name, root)} does not compile on its own", file=out)
                print(output.rstrip() or "(no compile flags found for it)", file=out)
    seconds = time.monotonic() - started
    which = f" (those the changes since {since} may have broken)" if changed is not None else ""
    print(f"{len(sources)} of {len(by_source)} sources and {header_count} of {len(all_headers)} headers{which} "
          f"compiled on their own in {seconds:.0f} s, {len(failed)} failed", file=out)
    for name in failed:
        print(f"   {os.path.relpath(name, root)}", file=out)
    return failed


def self_test(compiler):
    """Plants the faults the check is for in a small tree and expects exactly them reported."""
    compiler = compiler or shutil.which("c++") or shutil.which("g++") or shutil.which("clang++")
    if compiler is None:
        print("self-test: no C++ compiler found")
        return 1
    files = {
        "src/lib/Thing.h": "#ifndef LIB_THING_H\n#define LIB_THING_H\n#include <string>\n"
                           "struct Thing { std::string name; };\n#endif\n",
        "src/lib/Thing.cpp": '#include "lib/Thing.h"\nThing makeThing() { return {"a"}; }\n',
        # Compiles in its unity batch after Thing.cpp, not on its own.
        "src/lib/Borrower.cpp": "int nameLength(const Thing& t) { return int(t.name.size()); }\n",
        # Uses Thing without including it.
        "src/lib/User.h": "#ifndef LIB_USER_H\n#define LIB_USER_H\n"
                          "inline int userName(const Thing& t) { return int(t.name.size()); }\n#endif\n",
        # Defines a type but has no guard.
        "src/lib/Unguarded.h": "struct Unguarded { int n; };\n",
    }
    repairs = {
        "src/lib/Borrower.cpp": '#include "lib/Thing.h"\n' + files["src/lib/Borrower.cpp"],
        "src/lib/User.h": files["src/lib/User.h"].replace(
            "#define LIB_USER_H\n", '#define LIB_USER_H\n#include "lib/Thing.h"\n'),
        "src/lib/Unguarded.h": "#pragma once\n" + files["src/lib/Unguarded.h"],
    }
    planted = ["src/lib/Borrower.cpp", "src/lib/Unguarded.h", "src/lib/User.h"]
    with tempfile.TemporaryDirectory() as tree:
        root = os.path.join(tree, "root")
        build = os.path.join(tree, "build")
        unity = os.path.join(build, "CMakeFiles", "lib.dir", "Unity", "unity_0_cxx.cxx")
        os.makedirs(os.path.dirname(unity))

        def write(name, text):
            path = os.path.join(root, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)

        for name, text in files.items():
            write(name, text)
        with open(unity, "w", encoding="utf-8") as f:
            f.write("/* generated by CMake */\n\n")
            for name in ("src/lib/Thing.cpp", "src/lib/Borrower.cpp"):
                f.write(f'#include "{os.path.join(root, name)}"\n\n')
        command = [compiler, "-I" + os.path.join(root, "src"), "-std=c++20", "-Wall",
                   "-MD", "-MT", "x.o", "-MF", "x.o.d", "-o", "x.o", "-c", unity]
        with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as f:
            json.dump([{"directory": build, "command": shlex.join(command), "file": unity}], f)

        ok = True
        # The batch compiles as a whole, so only the check can see the borrowed include.
        whole = subprocess.run([compiler, "-I" + os.path.join(root, "src"), "-std=c++20",
                                "-fsyntax-only", unity], capture_output=True, text=True)
        if whole.returncode != 0:
            print("self-test: the planted unity batch does not compile as a whole:\n" + whole.stderr)
            ok = False
        log = open(os.devnull, "w")
        failed = sorted(os.path.relpath(p, root) for p in check([build], root, 2, out=log))
        if failed != planted:
            print(f"self-test: the planted tree reported {failed}, expected {planted}")
            ok = False
        # Given the changes, only the files they reach are compiled: the unguarded header, which
        # nothing changed reaches, is left out.
        reached = [os.path.join(root, n) for n in ("src/lib/User.h", "src/lib/Borrower.cpp")]
        failed = sorted(os.path.relpath(p, root)
                        for p in check([build], root, 2, since="a change", out=log, changed=reached))
        if failed != ["src/lib/Borrower.cpp", "src/lib/User.h"]:
            print(f"self-test: the changes to User.h and Borrower.cpp reported {failed}, expected just those")
            ok = False
        if os.path.exists(os.path.join(build, "x.o.d")):
            print("self-test: the check wrote the build's dependency file")
            ok = False
        # A header change reaches the sources that include it, through another header too.
        thing = os.path.join(root, "src/lib/Thing.h")
        by_source = {os.path.join(root, n): (build, command) for n in ("src/lib/Thing.cpp",
                                                                       "src/lib/Borrower.cpp")}
        reached = sorted(os.path.relpath(p, root) for p in affected_sources(by_source, [thing]))
        if reached != ["src/lib/Thing.cpp"]:
            print(f"self-test: a change to Thing.h reached {reached}, expected only Thing.cpp")
            ok = False
        for name, text in repairs.items():
            write(name, text)
        write("src/lib/Both.h", '#pragma once\n#include "lib/User.h"\n')
        write("src/lib/Borrower.cpp", '#include "lib/Both.h"\n' + files["src/lib/Borrower.cpp"])
        reached = sorted(os.path.relpath(p, root) for p in affected_sources(by_source, [thing]))
        if reached != ["src/lib/Borrower.cpp", "src/lib/Thing.cpp"]:
            print(f"self-test: a change to Thing.h reached {reached}, expected both sources")
            ok = False
        failed = check([build], root, 2, out=log)
        if failed:
            print(f"self-test: the repaired tree reported {failed}")
            ok = False
        # A header changed only in its declarations reaches no source; with an include fewer it
        # reaches those that include it.
        before = files["src/lib/Thing.h"]
        old_text = {thing: before}.get
        write("src/lib/Thing.h", before.replace("std::string name;", "std::string name; int count = 0;"))
        if reaching_sources([thing], old_text):
            print("self-test: Thing.h with a member more was taken to change what its includers see")
            ok = False
        write("src/lib/Thing.h", before.replace("#include <string>\n", ""))
        if reaching_sources([thing], old_text) != [thing]:
            print("self-test: Thing.h without its include was not taken to reach its includers")
            ok = False
        log.close()
    print("self-test passed" if ok else "self-test FAILED")
    return 0 if ok else 1


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("builds", nargs="*", metavar="BUILD_DIR")
    parser.add_argument("-j", type=int, default=os.cpu_count() or 1, help="compilers at a time")
    parser.add_argument("--since", metavar="REV",
                        help="compile only the sources the changes since REV may have broken")
    parser.add_argument("--self-test", action="store_true", help="check the check on a planted tree")
    parser.add_argument("--compiler", help="the self-test's compiler (default: c++ on PATH)")
    options = parser.parse_args(argv)
    if options.self_test:
        return self_test(options.compiler)
    if not options.builds:
        parser.error("name at least one build directory")
    return 1 if check(options.builds, REPO, options.j, options.since) else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
