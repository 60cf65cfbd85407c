"""The command line of the tools' scripts, read as argparse reads it but for one thing: an option
the script does not know is named before any argument left out, so that a mistyped option is not
answered with "--out is required".

    from toolargs import parse_args, out_folder
    args = parse_args(parser, argv)    # argv None: the program's own arguments
    out_folder("font.py", args.out)    # the folder --out names made, or the program ended

Also the folder a script writes into: a file standing where it is named is one line, not a
traceback.
"""

import os
import sys


def parse_args(parser, argv=None):
    """parser.parse_args(argv), after refusing (exit status 2, with the usage) the options and
    arguments the parser does not know, whatever is missing besides them."""
    argv = sys.argv[1:] if argv is None else list(argv)
    required = [action for action in parser._actions if action.required]
    for action in required:
        action.required = False
    try:
        _, unknown = parser.parse_known_args(argv)
    finally:
        for action in required:
            action.required = True
    if unknown:
        parser.error(f"unrecognized arguments: {' '.join(unknown)}")
    return parser.parse_args(argv)


def out_folder(tool, path):
    """Makes the folder `path` (and those above it) unless it is there. A file there, or a folder
    that cannot be made, ends the program: one line naming it on standard error, exit status 1."""
    if os.path.exists(path) and not os.path.isdir(path):
        sys.exit(f"{tool}: {path}: a file, not a folder")
    try:
        os.makedirs(path, exist_ok=True)
    except OSError as e:
        sys.exit(f"{tool}: {path}: cannot be made a folder ({e.strerror or e})")


if __name__ == "__main__":
    usage = "toolargs.py is a part of the tools' scripts (their command line), not a program.\n"
    if sys.argv[1:] in (["--help"], ["-h"]):
        sys.stdout.write("usage: " + usage)
        sys.exit(0)
    sys.stderr.write("usage: " + usage)
    sys.exit(2)
