#!/usr/bin/env bash
# The interpreter's cost per executed statement, in instructions, counted by
# callgrind on the real program: a counting loop of `add` and `if ... goto`
# runs headless under --autoplay for two loop counts, and the difference of
# the instruction totals over the difference of the statements run is the
# figure. Start-up, loading and shutdown cancel out in the difference.
#
# One loop iteration runs two lines: `add %0,1` and `if %0 < N goto *loop`.
# The figure counts those two lines as two statements; the instructions per
# iteration and the program's own count (`goto` is a statement of its own
# there) are printed beside it.
#
# Usage: bench/statement_cost.sh [build dir] [low N] [high N]
set -euo pipefail

build=${1:-build}
low=${2:-100000}
high=${3:-200000}
binary="$build/tavrel"
[[ -x $binary ]] || { echo "no $binary: build the tavrel target first" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/tavrel-statement-cost-XXXXXX)
trap 'rm -rf "$work"' EXIT

# The movie libraries load a SIMD library whose start-up code times itself
# with `rdtscp`, an instruction this valgrind cannot decode (the run dies
# with SIGILL before main). The runs get a copy of that library where each
# `rdtscp` is `rdtsc; nop`: the same three bytes, and the code after it
# reads only the counter.
libs="$work/lib"
mkdir -p "$libs"
hwy=$(ldd "$binary" | awk '/libhwy/ && !found { print $3; found = 1 }')
if [[ -n $hwy ]]; then
    perl -0777 -pe 's/\x0f\x01\xf9/\x0f\x31\x90/g' "$hwy" >"$libs/$(basename "$hwy")"
fi

# Prints "<instructions> <statements counted by the program>" for a loop of n.
measure() {
    local n=$1 game="$work/game$1"
    mkdir -p "$game"
    printf '*define\ngame\n*start\nmov %%0,0\n*loop\nadd %%0,1\nif %%0 < %d goto *loop\nend\n' "$n" >"$game/0.utf"
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$work" XDG_DATA_HOME="$work/data" \
        LD_LIBRARY_PATH="$libs${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$n" \
        "$binary" --headless --autoplay --root "$game" >"$work/out.$n" 2>"$work/err.$n" || {
        cat "$work/err.$n" >&2
        exit 1
    }
    local ir statements
    ir=$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/err.$n")
    statements=$(sed -n 's/^autoplay: \([0-9]*\) statements executed.*/\1/p' "$work/out.$n")
    [[ -n $ir && -n $statements ]] || { echo "no figures in the run of $n" >&2; cat "$work/err.$n" "$work/out.$n" >&2; exit 1; }
    echo "$ir $statements"
}

read -r ir_low counted_low < <(measure "$low")
read -r ir_high counted_high < <(measure "$high")
iterations=$((high - low))
awk -v a="$ir_low" -v b="$ir_high" -v n="$iterations" -v cl="$counted_low" -v ch="$counted_high" 'BEGIN {
    d = b - a
    printf "instructions: %d (N=%s), %d (N=%s)\n", a, "'"$low"'", b, "'"$high"'"
    printf "per loop iteration: %.1f\n", d / n
    printf "per statement (add, if/goto): %.1f\n", d / (2 * n)
    printf "per statement as the program counts them (%d more): %.1f\n", ch - cl, d / (ch - cl)
}'
