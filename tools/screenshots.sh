#!/usr/bin/env bash
# Plays the demo game in a virtual X display and takes screenshots of the
# window as a player would see it: the title screen with a button lit by
# the pointer, full screen and back (`f` twice), then every wait, answered
# from the keyboard.
# Usage: tools/screenshots.sh [build-dir] [out-dir]
# Installs Xvfb, xdotool and ImageMagick when they are missing. Not part of
# the test suite: it needs an X server and looks at pictures, not results.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/build/screenshots}
mkdir -p "$out"

need=()
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
[[ -x /usr/bin/import ]] || need+=(imagemagick)
if [[ ${#need[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
fi

# A display of our own: others on this machine may be running one too.
display=
for n in $(seq 77 140); do
  [[ -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb_pid=$!
game_pid=
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=$display
export SDL_AUDIODRIVER=dummy
sleep 1

save=$(mktemp -d)
"$build/tavrel" --window --save "$save" --root "$root/demo" >"$out/stdout.txt" 2>"$out/stderr.txt" &
game_pid=$!

window=
for _ in $(seq 1 50); do
  window=$(xdotool search --name "Tavrel Demo" 2>/dev/null | head -1 || true)
  [[ -n "$window" ]] && break
  sleep 0.2
done
[[ -n "$window" ]] || { echo "the demo window did not open" >&2; exit 1; }

shot() { import -window root "$out/$1.png"; echo "$out/$1.png"; }
# Down moves the keyboard cursor onto the first line of a choice (it does
# nothing at a text wait); Enter then answers either.
step() { xdotool key --window "$window" Down; sleep 0.3; xdotool key --window "$window" Return; }

# The title screen: the pointer on the second button lights it up; then
# the first button (Begin) is clicked.
sleep 3
xdotool mousemove --window "$window" 320 316
sleep 1
shot "demo-00-title-hover"
# `f` twice: full screen (the whole picture, letterboxed in the display),
# then the window again at its old size and place.
xdotool key --window "$window" f
sleep 1.5
shot "demo-00-fullscreen"
xdotool key --window "$window" f
sleep 1.5
shot "demo-00-window-again"
xdotool mousemove --window "$window" 320 246 click 1
xdotool mousemove --window "$window" 630 470

# Each wait is reached within the pause: Enter shows a line being typed whole.
for step in $(seq -w 1 30); do
  sleep 2
  shot "demo-$step"
  step || break  # the game has ended
done
sleep 1
wait "$game_pid" 2>/dev/null || true
game_pid=
echo "screenshots in $out"
