#!/bin/bash
# The data folder and the waits on the command line: an empty --data-dir and
# absurd waits are usage errors; a --data-dir that is a file is an error
# naming it; a folder that exists keeps its mode; a folder the game creates
# is owner-only; a store that cannot be written makes `prefs set` fail and
# `prefs status` say why, while the value is kept.
set -u
furrow=$1
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

for args in '--data-dir ""' '--seconds inf' '--seconds nan' '--seconds -1' '--seconds 1e9' '--after inf'; do
  err=$(eval "\"$furrow\" --headless $args" 2>&1 >/dev/null)
  rc=$?
  [ $rc -eq 2 ] || fail "$args exited $rc"
  case "$err" in *"usage: furrow"*) ;; *) fail "$args: no usage in: $err" ;; esac
done

echo "a file" > "$dir/file"
err=$("$furrow" --headless --seconds 0 --data-dir "$dir/file" 2>&1 >/dev/null)
rc=$?
[ $rc -ne 0 ] || fail "a --data-dir that is a file exited 0"
case "$err" in *"$dir/file"*"not a folder"*) ;; *) fail "the error does not name the path: $err" ;; esac
[ "$(cat "$dir/file")" = "a file" ] || fail "the file was changed"

mkdir "$dir/shared" && chmod 1777 "$dir/shared"
ln -s "$dir/shared" "$dir/link"
for d in shared link; do
  "$furrow" --headless --seconds 0 --data-dir "$dir/$d" >/dev/null 2>&1 || fail "--data-dir $d failed"
  [ "$(stat -c %a "$dir/shared")" = 1777 ] || fail "--data-dir $d changed the folder's mode to $(stat -c %a "$dir/shared")"
done

"$furrow" --headless --seconds 0 --data-dir "$dir/new/deeper" >/dev/null 2>&1 || fail "a new data folder failed"
[ "$(stat -c %a "$dir/new/deeper")" = 700 ] || fail "a created folder is $(stat -c %a "$dir/new/deeper")"
[ "$(stat -c %a "$dir/new/deeper/prefs.sqlite")" = 600 ] || fail "the store is $(stat -c %a "$dir/new/deeper/prefs.sqlite")"

long=$(printf 'x%.0s' $(seq 5000))
for opt in --data-dir --content; do
  "$furrow" --headless --seconds 0 $opt "$dir/$long" >/dev/null 2>&1
  rc=$?
  [ $rc -le 2 ] || fail "$opt of 5000 characters ended with $rc"
done

# Saving not possible: the console says so and keeps the value.
out=$(printf 'prefs status\nprefs set TotalScore int 5\nprefs get TotalScore\n' |
  "$furrow" --headless --console --data-dir "$dir/file/sub" 2>/dev/null)
case "$out" in "saving not possible: "*"ok"*"error: "*"5"*) ;; *) fail "unsavable store answered: $out" ;; esac
echo "data dir: ok"
