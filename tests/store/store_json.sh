#!/bin/sh
# store-json writes a store file from JSON, prints it back, and refuses a damaged file.
set -eu
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '%s' '{"Best":12.5,"Done":true,"Levels Completed List":[1,2,null,null],"Name":"a b","Half":{"x":0.5}}' |
  "$tool" --write "$dir/mySave.sol"
expected='oy4:Bestd12.5y4:Donety25:Levels%20Completed%20Listai1i2u2hy4:Namey5:a%20by4:Halfby1:xd0.5hg'
[ "$(cat "$dir/mySave.sol")" = "$expected" ] || { echo "written: $(cat "$dir/mySave.sol")"; exit 1; }
printed=$("$tool" "$dir/mySave.sol")
[ "$printed" = '{"Best":12.5,"Done":true,"Levels Completed List":[1,2,null,null],"Name":"a b","Half":{"x":0.5}}' ] ||
  { echo "printed: $printed"; exit 1; }
printf 'oy4:Besti' > "$dir/bad.sol"
if "$tool" "$dir/bad.sol" 2> "$dir/err"; then echo "a damaged file was printed"; exit 1; fi
grep -q 'Invalid save text at' "$dir/err"
if printf '[1]' | "$tool" --write "$dir/list.sol" 2> /dev/null; then echo "a JSON list was written"; exit 1; fi
[ ! -e "$dir/list.sol" ]
echo ok
