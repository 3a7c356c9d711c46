#!/usr/bin/env bash
# Memory of a screenshot run (`furrow --screenshot FILE --after N`) over its
# length: the peak resident size after a short and a long run in the busiest
# city level, and the growth per frame between them. Flat is right: every
# frame of the run is swapped like a shown window's, so the driver keeps no
# frame's buffers.
#
#   xvfb-run -a -s "-screen 0 1280x720x24" bench/render_game/screenshot_memory.sh build/furrow
#   SDL_VIDEODRIVER=offscreen bench/render_game/screenshot_memory.sh build/furrow [SHORT LONG]
set -euo pipefail
furrow=${1:?usage: screenshot_memory.sh FURROW [SHORT_SECONDS LONG_SECONDS]}
short=${2:-2} long=${3:-12}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
peak() {
  /usr/bin/time -f "%M" -o "$tmp/rss" "$furrow" --data-dir "$tmp/data" --screenshot "$tmp/shot.png" --after "$1" \
    --commands "prefs set Env int 1" "static set General.CurrentLevel 23" "load GamePlay" >/dev/null 2>&1
  cat "$tmp/rss"
}
a=$(peak "$short")
b=$(peak "$long")
frames=$(( (long - short) * 60 ))
echo "after ${short} s: ${a} KiB peak; after ${long} s: ${b} KiB peak"
awk -v a="$a" -v b="$b" -v n="$frames" 'BEGIN { printf "growth: %.1f KiB a frame over %d frames\n", (b - a) / n, n }'
