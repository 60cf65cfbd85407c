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
# The longest text the game reads is written; a byte more is refused, worded as reading it is.
big() { printf '{"Big":"'; head -c "$1" /dev/zero | tr '\0' a; printf '"}'; }
big 8388591 | "$tool" --write "$dir/most.sol"
[ "$(wc -c < "$dir/most.sol")" -eq 8388608 ] || { echo "the longest store was not written whole"; exit 1; }
if big 8388592 | "$tool" --write "$dir/big.sol" 2> "$dir/write-err"; then echo "an over-long store was written"; exit 1; fi
[ ! -e "$dir/big.sol" ]
{ printf 'oy3:Big'; big 8388592 | sed 's/^{"Big":"\(a*\)"}$/y8388592:\1g/'; } > "$dir/big.sol"
if "$tool" "$dir/big.sol" 2> "$dir/read-err"; then echo "an over-long store was read"; exit 1; fi
grep -q 'longer than 8388608 bytes' "$dir/read-err"
cmp "$dir/write-err" "$dir/read-err" || { echo "written: $(cat "$dir/write-err") read: $(cat "$dir/read-err")"; exit 1; }
# So is a store of more elements than the reader takes, though its text is short.
awk 'BEGIN { printf "{\"L\":[0"; for (i = 0; i < 1048576; i++) printf ",0"; printf "]}" }' |
  { if "$tool" --write "$dir/many.sol" 2> "$dir/err"; then echo "a store of too many elements was written"; exit 1; fi; }
grep -q 'too many elements' "$dir/err"
[ ! -e "$dir/many.sol" ]
echo ok
