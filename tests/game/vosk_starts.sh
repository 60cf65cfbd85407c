#!/bin/sh
# The game starts on its bundled content: it opens its window (on SDL's offscreen driver, and
# under Xvfb when xvfb-run is there), sets the screen up as its configuration asks, runs frames
# and ends with exit code 0 when asked to close (SIGINT is SDL's quit request). With a broken
# start-up file (the configuration, a data file, the first scene) it shows "Error", writes the
# file and why on standard error and ends with exit code -1 (255); a later scene that cannot be
# loaded stops the game where it is and says so on standard error; with no display to open its
# window on it says so and ends the same way.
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
# The scene the first one leads to (damaged below).
next_scene=$(sed -n 's/.*Switching to scene \([0-9][0-9]*\)$/\1/p' "$out" | head -n 1)

if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a sh "$work/until_started.sh" "$out" "Switching to scene" "$vosk"
  code=$?
  [ "$code" -eq 0 ] || fail "xvfb: exit code $code"
  expect_start xvfb
fi

# With no display SDL falls back to its offscreen driver, where the game would run unseen and
# silent: unless that driver was asked for, the program ends at once, naming what is missing and
# how to run without a window. With the X11 driver asked for by name SDL does not fall back but
# fails to start; the program names the display variable the same way. An empty runtime folder
# keeps a desktop's default Wayland socket out of reach.
mkdir "$work/runtime" && chmod 700 "$work/runtime"
no_display() {  # $1: what, $2: what standard error must say of the display, then variables to set
  what=$1
  said=$2
  shift 2
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" "$@" \
    timeout 20 "$vosk" >"$out" 2>"$work/err"
  code=$?
  cat "$work/err" >>"$out"
  [ "$code" -eq 255 ] || fail "$what: exit code $code, not -1"
  for word in "No X11 or Wayland display" "$said" "SDL_VIDEODRIVER=offscreen"; do
    grep -qF "$word" "$work/err" || fail "$what: standard error does not say '$word'"
  done
  # The program's one line, and none of the sound and display libraries' own (ALSA's and OpenAL
  # Soft's without a sound card, libwayland's without a runtime folder).
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$what: standard error holds more than the program's line"
}
no_display "no display" "DISPLAY is unset, WAYLAND_DISPLAY is unset"
no_display "unreachable display" "DISPLAY=:4242 cannot be reached" DISPLAY=:4242 WAYLAND_DISPLAY=vosk-test-nowhere
no_display "no display, X11 asked for" "SDL_VIDEODRIVER=x11, DISPLAY is unset" SDL_VIDEODRIVER=x11
no_display "no display, no runtime folder" "DISPLAY is unset, WAYLAND_DISPLAY is unset" env -u XDG_RUNTIME_DIR
# Asked for a trace, the libraries' lines show (libwayland's here, which every machine without a
# runtime folder gets; the sound libraries' only where there is no sound card).
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR WAYLAND_DEBUG=1 timeout 20 "$vosk" \
  >"$out" 2>"$work/err"
grep -qF "XDG_RUNTIME_DIR is invalid" "$work/err" || fail "trace asked for: libwayland's line is hidden"

# A copy of the game with one file damaged at a time (the program resolves its files against
# its own folder, $game). The "Error" message goes to standard error, where no box can open and
# beside the box where one does; the line names the file and what is wrong with it, followed by
# the box's text when that says something else.
damaged_copy() {  # $1: file to damage, then the text to put there (none: the file is removed)
  rm -rf "$work/game" && cp -r "$(dirname "$vosk")" "$work/game"
  game=$(cd "$work/game" && pwd -P)
  rm -f "$game/$1"
  [ "$#" -lt 2 ] || printf '%s' "$2" >"$game/$1"
}
broken() {  # $1: what, $2: the line standard error must hold after "Error: $game/"
  SDL_VIDEODRIVER=offscreen timeout 20 "$game/$(basename "$vosk")" >"$out" 2>"$work/err"
  code=$?
  cat "$work/err" >>"$out"
  [ "$code" -eq 255 ] || fail "$1: exit code $code, not -1"
  grep -qxF "Error: $game/$2" "$work/err" || fail "$1: standard error does not say 'Error: $game/$2'"
}
damaged_copy config/game-config.json '{"stageWidth": 568,'
broken "broken configuration" "config/game-config.json: Invalid char 0 at position 19"
damaged_copy config/game-config.json
broken "missing configuration" "config/game-config.json: no such file"
damaged_copy assets/data/game.mbs 'MBS?'
broken "damaged game data" "assets/data/game.mbs: Can't read mbs. Wrong version."
damaged_copy assets/data/resources.mbs
broken "missing resource list" "assets/data/resources.mbs: no such file"

# A configuration value of a type its key does not take is named on standard error, and the game
# starts with it converted as the configuration's conversions say, or with the key's fallback
# where the converted value is outside the key's range.
damaged_copy config/game-config.json "$(sed 's/"stageWidth": *[0-9]*/"stageWidth": "wide"/' "$(dirname "$vosk")/config/game-config.json")"
SDL_VIDEODRIVER=offscreen sh "$work/until_started.sh" "$out" "Switching to scene" "$game/$(basename "$vosk")"
code=$?
[ "$code" -eq 0 ] || fail "wrong type: exit code $code"
warning="Warning: $game/config/game-config.json: stageWidth: expected an integer from 1 to 8192, not text \"wide\" (taken as 320)"
grep -qxF "$warning" "$out" || fail "wrong type: no '$warning'"
grep -q "Logical Width: 320$" "$out" || fail "wrong type: the fallback 320 was not taken"

# A missing or broken image and a first scene without its tile file are named on standard error,
# each once with its file, why and what it is for, and the game runs on.
damaged_copy assets/graphics/3x/background-212-0.png
first_scene=$(sed -n 's/.*"initSceneID": *\([0-9]*\).*/\1/p' "$game/config/game-config.json")
rm -f "$game/assets/data/scene-$first_scene.scn"
head -c 100 "$(dirname "$vosk")/assets/graphics/3x/background-213-0.png" >"$game/assets/graphics/3x/background-213-0.png"
# The loading screen's background, cut short, comes in the second scene.
SDL_VIDEODRIVER=offscreen sh "$work/until_started.sh" "$out" "background 213" "$game/$(basename "$vosk")"
code=$?
[ "$code" -eq 0 ] || fail "missing images: exit code $code"
for line in "Warning: $game/assets/graphics/3x/background-212-0.png: no such file (background 212 \"Boot Screen\")" \
  "Warning: $game/assets/data/scene-$first_scene.scn: no such file (the tile layers of scene $first_scene, left empty)"; do
  [ "$(grep -cxF "$line" "$out")" -eq 1 ] || fail "missing images: not once '$line'"
done
line="Warning: $game/assets/graphics/3x/background-213-0.png: a damaged PNG image (cut short) (background 213 \"Loading Screen\")"
grep -qxF "$line" "$out" || fail "missing images: no '$line'"

# A later scene that cannot be loaded stops the game on its last picture: the program goes on
# until it is closed (exit code 0), and standard error names the file, tracing on or not.
if [ -z "$next_scene" ]; then
  fail "no scene after the first to damage"
else
  damaged_copy "assets/data/scene-$next_scene.mbs" 'MBS?'
  SDL_VIDEODRIVER=offscreen sh "$work/until_started.sh" "$out" "Could not load scene: $next_scene" \
    "$game/$(basename "$vosk")"
  code=$?
  [ "$code" -eq 0 ] || fail "damaged later scene: exit code $code"
  line="Error: $game/assets/data/scene-$next_scene.mbs: Can't read mbs. Wrong version. (Could not load scene: $next_scene)"
  grep -qxF "$line" "$out" || fail "damaged later scene: no '$line'"
fi

# Where a box does open (here the desktop's dialog tool, a stand-in that notes what standard
# error held when it was asked and the text it was to show, and is then "clicked"), the message is
# on standard error before the box waits, the box shows the failure's own message, and the
# program still ends with -1.
mkdir "$work/bin"
cat >"$work/bin/zenity" <<TOOL
#!/bin/sh
cp "$work/err" "$work/err-at-box"
for arg in "\$@"; do printf '%s\n' "\$arg"; done >"$work/box-arguments"
TOOL
chmod +x "$work/bin/zenity"
damaged_copy config/game-config.json '{"stageWidth": 568,'
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER XDG_RUNTIME_DIR="$work/runtime" PATH="$work/bin:$PATH" \
  timeout 20 "$work/game/$(basename "$vosk")" >"$out" 2>"$work/err"
code=$?
cat "$work/err" >>"$out"
[ "$code" -eq 255 ] || fail "the Error box: exit code $code, not -1"
if [ ! -f "$work/err-at-box" ]; then
  fail "the Error box: the dialog tool was never asked"
else
  grep -qxF "Error: $game/config/game-config.json: Invalid char 0 at position 19" "$work/err-at-box" ||
    fail "the Error box: its message was not on standard error when the box opened"
  grep -A1 -xF -- "--text" "$work/box-arguments" | tail -n 1 | grep -qxF "Invalid char 0 at position 19" ||
    fail "the Error box: it did not show the failure's message alone"
fi

damaged_copy assets/data/game.mbs 'MBS?'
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
