#!/bin/bash
# An unknown option exits 2 with the usage on stderr and nothing on stdout.
set -u
furrow=$1
fail() { echo "FAIL: $*"; exit 1; }
err=$("$furrow" --no-such-option 2>&1 >/dev/null)
rc=$?
[ $rc -eq 2 ] || fail "exit code $rc"
case "$err" in *"unknown option --no-such-option"*) ;; *) fail "no reason in: $err" ;; esac
case "$err" in *"usage: furrow"*) ;; *) fail "no usage in: $err" ;; esac
out=$("$furrow" --no-such-option 2>/dev/null)
[ -z "$out" ] || fail "printed on stdout: $out"
"$furrow" --data-dir >/dev/null 2>&1
rc=$?
[ $rc -eq 2 ] || fail "--data-dir without a value exited $rc"
echo "bad option: ok"
