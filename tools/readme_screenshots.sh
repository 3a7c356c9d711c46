#!/bin/sh
# Makes the README's screenshots (docs/screenshots/*.png) with build/furrow
# --screenshot, in a window under Xvfb when there is no display (or SDL's
# offscreen driver), then re-encodes them with real compression
# (tools/png_squash.py, needs python3) so they stay small.
#   tools/readme_screenshots.sh [path/to/furrow]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$here/build/furrow}
out=$here/docs/screenshots
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"
export SDL_AUDIODRIVER=dummy
run() {
  name=$1
  shift
  if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x720x24" "$bin" --data-dir "$tmp/data-$name" --screenshot "$tmp/$name.png" "$@" >/dev/null
  else
    SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "$bin" --data-dir "$tmp/data-$name" --screenshot "$tmp/$name.png" "$@" >/dev/null
  fi
}
run splash --scene Splash --after 1.2
run menu --scene Menu --after 1
run garage --scene Menu --after 1 --commands "frames 5" "click Canvas/MainMenu/GarageButton" "frames 40"
run levels --scene Menu --after 1 --commands "frames 5" "click Canvas/MainMenu/PlayButton" "frames 30" \
  "click Canvas/Garage/NextButton" "frames 40" "click Canvas/MissionSelection/StartButton" "frames 30" \
  "click Canvas/MissionSelection/DayNightPanel/Card/Day" "frames 30" \
  "click Canvas/MissionSelection/ChallengePanel/Card/Offroad" "frames 30"
run farming-day --scene GamePlay --after 2.5 --commands "static set General.CurrentLevel 1" \
  "static set General.dayNightSkyBoxIndex 0" "prefs set SelectedVehicle int 1" "prefs set Env int 0" "load GamePlay" \
  "frames 1" "call @TractorEntry TractorEntry EnterVehicle" "seconds 1.5" "call Controller UIScript BtnOk" \
  "click LevelsParent/Level01/LevelHUD/BtnDown" "drive 0.7 0.2 0"
run transport-night --scene GamePlay --after 2 --commands "static set General.CurrentLevel 4" \
  "static set General.dayNightSkyBoxIndex 1" "prefs set SelectedVehicle int 2" "prefs set Env int 0" "load GamePlay" \
  "frames 1" "call @TractorEntry TractorEntry EnterVehicle" "seconds 1.5" "call Controller UIScript BtnOk" "drive -0.6 0 0"
for n in splash menu garage levels farming-day transport-night; do
  if command -v python3 >/dev/null 2>&1; then
    python3 "$here/tools/png_squash.py" "$tmp/$n.png" "$out/$n.png"
  else
    cp "$tmp/$n.png" "$out/$n.png"
  fi
  echo "$out/$n.png"
done
