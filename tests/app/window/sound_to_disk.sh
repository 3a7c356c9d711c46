#!/bin/sh
# The menu's music reaches the sound device: SDL's disk driver writes the
# mixed output of a windowed run to a file, which must hold sound (bytes
# other than silence), not just its length of zeros.
set -eu
bin=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$tmp/out.raw" \
  "$bin" --data-dir "$tmp/data" --scene Menu --screenshot "$tmp/menu.png" --after 1.5 --commands "audio" >"$tmp/stdout.txt" 2>"$tmp/stderr.txt" || {
  echo "furrow failed"; cat "$tmp/stderr.txt"; exit 1; }
grep -q "^backend sdl_mixer" "$tmp/stdout.txt" || { echo "not the SDL mixer:"; cat "$tmp/stdout.txt"; exit 1; }
grep -q "^source AudioSource clip music .* loop" "$tmp/stdout.txt" || { echo "no music playing:"; cat "$tmp/stdout.txt"; exit 1; }
size=$(wc -c <"$tmp/out.raw")
loud=$(tr -d '\000' <"$tmp/out.raw" | wc -c)
echo "wrote $size bytes, $loud of them not silence"
[ "$size" -gt 10000 ] || { echo "too little written"; exit 1; }
[ "$loud" -gt $((size / 10)) ] || { echo "silence"; exit 1; }
