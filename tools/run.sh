#!/usr/bin/env bash
# Installs what the build needs, builds the game and starts it on its bundled content (the
# configuration and data files the build lays next to the program). Close the window to end.
# Only what starts the game is built: the program, the content packer and the packed content;
# the test programs, the other tools and the benchmarks are built by tools/test.sh.
set -euo pipefail
usage="usage: tools/run.sh   (no arguments: installs the packages, builds and starts the game)"
case ${1-} in
  -h|--help) echo "$usage"; exit 0 ;;
esac
if [ $# -ne 0 ]; then echo "$usage" >&2; exit 2; fi
cd "$(dirname "$0")/.."
tools/ci/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)" --target vosk
exec build/default/game/vosk
