#!/bin/bash
# A preference set through the console is on disk: a second run of the game
# with the same data folder still reads it.
set -u
furrow=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

out=$(printf 'prefs set FirstTime int 1\nprefs get FirstTime\nquit\n' | "$furrow" --headless --console --data-dir "$dir/data")
rc=$?
[ $rc -eq 0 ] || fail "first run exited $rc"
[ "$out" = $'ok\n1\nok\nok' ] || fail "first run printed: $out"

out=$(printf 'prefs get FirstTime\nprefs has Nope\nquit\n' | "$furrow" --headless --console --data-dir "$dir/data")
rc=$?
[ $rc -eq 0 ] || fail "second run exited $rc"
[ "$out" = $'1\nok\nfalse\nok\nok' ] || fail "second run printed: $out"

# End of input without quit ends the run too.
out=$(printf 'prefs get FirstTime\nbogus\n' | "$furrow" --headless --console --data-dir "$dir/data")
[ $? -eq 0 ] || fail "run without quit failed"
[ "$out" = $'1\nok\nerror: unknown command \x27bogus\x27 (try help)' ] || fail "third run printed: $out"
echo "prefs persist: ok"
