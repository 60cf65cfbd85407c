#!/bin/sh
# The game starts on its bundled content: it opens its window (on SDL's offscreen driver, and
# under Xvfb when xvfb-run is there), sets the screen up as its configuration asks, runs frames
# and ends with exit code 0 when asked to close (SIGINT is SDL's quit request). With a broken
# configuration or data file it shows "Error" and ends with exit code -1 (255).
set -u
vosk="$1"
status=0
out=$(mktemp)
work=$(mktemp -d)
trap 'rm -rf "$out" "$work"' EXIT

fail() {
  echo "FAIL: $1"
  cat "$out"
  status=1
}

expect_start() {  # $1: how it was started
  for line in "Asset Scale: 3x" "Logical Width: 320" "Logical Height: 180"; do
    grep -q "$line" "$out" || fail "$1: missing trace '$line'"
  done
  # The window's renderer tells the engine its real texture size limit.
  grep -Eq "GL value of MAX_TEXTURE_SIZE: [1-9][0-9]*$" "$out" || fail "$1: no real MAX_TEXTURE_SIZE traced"
}

# Runs the program (the rest of the arguments) with its output in $1 until the output holds the
# line $2, then asks it to close (SIGINT, SDL's quit request) and ends with its exit code. Waits
# on the trace, not on a guess of how long a loaded machine takes to start (at most 120 s).
cat >"$work/until_started.sh" <<'SCRIPT'
out=$1; line=$2; shift 2
: >"$out"  # emptied here, not in the child, so that no earlier run's line is found
# A command started in the background of a script ignores SIGINT unless told otherwise.
env --default-signal=INT "$@" >"$out" 2>&1 &
pid=$!
i=0
while [ "$i" -lt 1200 ] && ! grep -q "$line" "$out"; do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
  i=$((i + 1))
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
SCRIPT

# Under the offscreen driver the program gets as far as switching to its first scene.
SDL_VIDEODRIVER=offscreen sh "$work/until_started.sh" "$out" "Switching to scene" "$vosk"
code=$?
[ "$code" -eq 0 ] || fail "offscreen: exit code $code"
expect_start offscreen
grep -q "Switching to scene" "$out" || fail "offscreen: the first scene was never switched to"

if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a sh "$work/until_started.sh" "$out" "Switching to scene" "$vosk"
  code=$?
  [ "$code" -eq 0 ] || fail "xvfb: exit code $code"
  expect_start xvfb
fi

# A copy of the game with one file damaged at a time (the program resolves its files against
# its own folder). The "Error" box falls back to standard error where no box can open.
broken() {  # $1: what, $2: file to damage, $3: text to put there
  rm -rf "$work/game" && cp -r "$(dirname "$vosk")" "$work/game"
  printf '%s' "$3" >"$work/game/$2"
  SDL_VIDEODRIVER=offscreen timeout 20 "$work/game/$(basename "$vosk")" >"$out" 2>&1
  code=$?
  [ "$code" -eq 255 ] || fail "$1: exit code $code, not -1"
  grep -q "Error" "$out" || fail "$1: no Error message"
}
broken "broken configuration" config/game-config.json '{"stageWidth": 568,'
broken "damaged game data" assets/data/game.mbs 'MBS?'

if command -v xvfb-run >/dev/null 2>&1; then
  # With a display present the offscreen driver still shows no box that waits for a click.
  xvfb-run -a sh -c "SDL_VIDEODRIVER=offscreen timeout 20 '$work/game/$(basename "$vosk")'" >"$out" 2>&1
  code=$?
  [ "$code" -eq 255 ] || fail "offscreen with a display: exit code $code, not -1"
  # On a display the box waits; a termination request closes it and ends the program with -1.
  # The box may take a while to appear: ask again every second, for at most 20 seconds.
  xvfb-run -a sh -c "'$work/game/$(basename "$vosk")' & pid=\$!; sleep 3;
    for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do kill -TERM \$pid 2>/dev/null || break; sleep 1; done;
    kill -KILL \$pid 2>/dev/null; wait \$pid" >"$out" 2>&1
  code=$?
  [ "$code" -eq 255 ] || fail "terminated while the Error box waits: exit code $code, not -1"
  # The box ends with the program: no process of the program's copy is left (the box may run in a
  # child process of its own).
  left=1
  for i in 1 2 3 4 5 6 7 8 9 10; do
    pgrep -f "$work/game/$(basename "$vosk")" >/dev/null 2>&1 || { left=0; break; }
    sleep 1
  done
  if [ "$left" -eq 1 ]; then
    pkill -KILL -f "$work/game/$(basename "$vosk")"
    fail "the Error box outlived the program"
  fi
fi
exit "$status"
