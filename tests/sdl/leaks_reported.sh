#!/bin/sh
# The leak checker, given the project's suppressions ($2), still reports the leaks a program
# ($1) makes through frames of its own: a block it allocates itself, and a surface it has SDL
# make (a suppression naming SDL would hide that one).
set -u
probe="$1"
suppressions="$2"
err=$(mktemp)
trap 'rm -f "$err"' EXIT
status=0
fail() {
  echo "FAIL: $1"
  status=1
}

LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0" "$probe" 2>"$err"
code=$?
[ "$code" -ne 0 ] || fail "the program's leaks did not fail it"
grep -q "ERROR: LeakSanitizer: detected memory leaks" "$err" || fail "no leak report"
grep -q "leak of 4321 byte(s)" "$err" || fail "the block the program allocated itself is not reported"
# A reported leak whose stack passes through SDL.
awk '/^(Direct|Indirect) leak/ { inLeak = 1; next } inLeak && /libSDL2/ { found = 1 } /^$/ { inLeak = 0 }
     END { exit found ? 0 : 1 }' "$err" || fail "the surface SDL made for the program is not reported"
[ "$status" -eq 0 ] || cat "$err"
exit "$status"
