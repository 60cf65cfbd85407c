#!/usr/bin/env bash
# Installs what the build needs, builds the project and starts the game on its bundled content
# (the configuration and data files the build lays next to the program). Close the window to end.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/ci/install-deps.sh
cmake --preset default
cmake --build --preset default -j "$(nproc)"
exec build/default/game/vosk
