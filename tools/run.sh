#!/usr/bin/env bash
# Installs what the build needs, builds the project and runs its main program on the bundled
# example data: until the game itself starts, that is mbs-dump on the example data file.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ci/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
build/default/tools/mbs-dump/mbs-dump build/default/content/examples/example.mbs
