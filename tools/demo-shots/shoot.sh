#!/bin/sh
# Plays the demo game on a virtual X display and saves what the window shows
# at fixed moments as PNGs, to look at the scene without a screen.
#
#   tools/demo-shots/shoot.sh [build-dir] [output-dir] [seconds...]
#
# Needs Xvfb and xwd (Debian: xvfb, x11-apps). The demo runs with its own
# timed waits, so the same moments show the same scene on every run (the
# window is the logical 640x480 screen, unscaled).
set -eu

BUILD=${1:-build}
OUT=${2:-demo-shots}
shift 2 2>/dev/null || true
MOMENTS=${*:-"1.5 4 6.5 9 11.5 14"}
HERE=$(cd "$(dirname "$0")" && pwd)
DISPLAY_NO=:57

mkdir -p "$OUT/save"
Xvfb $DISPLAY_NO -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $GAME 2>/dev/null || true; kill $XVFB 2>/dev/null || true' EXIT
sleep 1

SDL_AUDIODRIVER=dummy DISPLAY=$DISPLAY_NO "$BUILD/tavrel" --root demo --window --save "$OUT/save" >/dev/null 2>&1 &
GAME=$!

START=$(date +%s.%N)
n=0
for at in $MOMENTS; do
    now=$(date +%s.%N)
    wait_for=$(echo "$START + $at - $now" | bc)
    case $wait_for in -*) ;; *) sleep "$wait_for" ;; esac
    n=$((n + 1))
    DISPLAY=$DISPLAY_NO xwd -root -silent > "$OUT/shot$n.xwd"
    python3 "$HERE/xwd2png.py" "$OUT/shot$n.xwd" "$OUT/shot$n.png"
    rm "$OUT/shot$n.xwd"
    echo "$OUT/shot$n.png at ${at}s"
done
