#!/usr/bin/env bash
# autoplay.sh FURROW all|L N [T]: `--autoplay all` (or level L) wins all N
# levels, one line each, exits 0, and leaves the player's data folder
# untouched; with T it drives tractor T (--tractor T).
# autoplay.sh FURROW saved 0: without --tractor the autopilot drives the
# tractor saved in the player's store, reads that store without changing it,
# and --tractor N out of 0-3 is refused with exit 2.
# autoplay.sh FURROW bad 0: level arguments out of range are refused with exit 2.
# autoplay.sh FURROW lost 0: a level that cannot be won (content without the
# tractor's door trigger) is reported lost with its reason, and the exit code
# is not 0.
set -u
furrow=$1 what=$2 want=$3 tractor=${4:-}
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data"
if [ "$what" = bad ]; then
  for arg in 25 -1 x 3x 007; do
    out=$("$furrow" --headless --autoplay "$arg" 2>&1)
    rc=$?
    if [ $rc -ne 2 ] || ! grep -q "autoplay" <<<"$out"; then
      echo "--autoplay '$arg': expected exit 2 with a message, got $rc: $out"
      exit 1
    fi
  done
  echo "1 passed, 0 failed"
  exit 0
fi
if [ "$what" = lost ]; then
  content=$(cd "$(dirname "$0")/../../../content" && pwd)
  cp -r "$content" "$home/content"
  sed -i 's/"tag": "DoorTrigger"/"tag": "Untagged"/' "$home/content/prefabs/tractors/Tractor0.json"
  out=$("$furrow" --headless --content "$home/content" --autoplay 2 2>&1)
  rc=$?
  if [ $rc -eq 0 ] || ! grep -q '^level 2: lost after [0-9.]* s (.*DoorTrigger' <<<"$out"; then
    echo "expected level 2 lost for want of a door trigger and a non-zero exit, got $rc: $out"
    echo "0 passed, 1 failed"
    exit 1
  fi
  echo "1 passed, 0 failed"
  exit 0
fi
if [ "$what" = saved ]; then
  fail=0
  printf 'prefs set SelectedVehicle int 2\nprefs set TotalScore int 77\n' | "$furrow" --headless --console >/dev/null
  store="$home/data/furrow/prefs.sqlite"
  before=$(ls "$home/data/furrow"; md5sum <"$store")
  out=$("$furrow" --headless --autoplay 4 2>&1)
  if ! grep -q '^autoplay: tractor 2$' <<<"$out" || ! grep -q '^level 4: won' <<<"$out"; then
    echo "expected level 4 won with the saved tractor 2, got: $out"
    fail=1
  fi
  out=$("$furrow" --headless --autoplay 4 --tractor 1 2>&1)
  if ! grep -q '^autoplay: tractor 1$' <<<"$out"; then
    echo "expected --tractor 1 to drive tractor 1, got: $out"
    fail=1
  fi
  if [ "$before" != "$(ls "$home/data/furrow"; md5sum <"$store")" ]; then
    echo "the autopilot changed the player's data folder"
    fail=1
  fi
  for arg in 4 -1 x 01 ""; do
    out=$("$furrow" --headless --autoplay 4 --tractor "$arg" 2>&1)
    rc=$?
    if [ $rc -ne 2 ] || ! grep -q -- "--tractor" <<<"$out"; then
      echo "--tractor '$arg': expected exit 2 with a message, got $rc: $out"
      fail=1
    fi
  done
  [ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
  exit $fail
fi
out=$("$furrow" --headless --autoplay "$what" ${tractor:+--tractor "$tractor"} 2>"$home/err")
rc=$?
echo "$out"
won=$(grep -c '^level [0-9]*: won in [0-9.]* s$' <<<"$out")
lost=$(grep -c '^level [0-9]*: lost' <<<"$out")
fail=0
if [ "$won" -ne "$want" ] || [ "$lost" -ne 0 ]; then
  echo "expected $want levels won and none lost, got $won won and $lost lost"
  cat "$home/err"
  fail=1
fi
if [ $rc -ne 0 ]; then
  echo "exit code $rc"
  fail=1
fi
if [ -e "$home/data/furrow" ]; then
  echo "the autopilot wrote into the player's data folder"
  fail=1
fi
[ $fail -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $fail
