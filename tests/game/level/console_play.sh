#!/bin/sh
# Runs console_play.txt through the game binary and compares every answer
# line that is not "ok" (and not a log echo) with console_play.expected.
set -e
bin="$1"; here="$2"; data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
"$bin" --headless --console --data-dir "$data" < "$here/console_play.txt" > "$data/out.txt"
if grep -q '^error:' "$data/out.txt"; then grep '^error:' "$data/out.txt"; exit 1; fi
grep -v '^ok$' "$data/out.txt" > "$data/answers.txt" || true
diff "$here/console_play.expected" "$data/answers.txt"
