#!/bin/sh
# The game starts on its bundled content: with no display attached it opens its window on SDL's
# offscreen driver, sets the screen up as its configuration asks, runs frames, and ends with
# exit code 0 when asked to close (SIGINT is SDL's quit request).
set -u
vosk="$1"
out=$(mktemp)
SDL_VIDEODRIVER=offscreen timeout --preserve-status -s INT 3 "$vosk" >"$out" 2>&1
code=$?
status=0
if [ "$code" -ne 0 ]; then
  echo "vosk exited with $code"
  status=1
fi
for line in "Asset Scale: 2x" "Logical Width: 568" "Logical Height: 320"; do
  grep -q "$line" "$out" || { echo "missing trace: $line"; status=1; }
done
[ "$status" -eq 0 ] || cat "$out"
rm -f "$out"
exit "$status"
