#!/usr/bin/env bash
# Screenshots of the system menus in a virtual X display, in English and in
# Japanese: the right-click menu, the save menu with two used slots, the
# text log viewer and the quit question. Played from the mouse and the
# keyboard as a player would. Not part of the test suite: it looks at
# pictures. Usage: tools/sysmenu-screenshots.sh [build-dir] [out-dir]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/build/screenshots}
mkdir -p "$out"

display=
for n in $(seq 141 200); do
  [[ -e /tmp/.X$n-lock ]] || { display=:$n; break; }
done
[[ -n "$display" ]] || { echo "no free X display number" >&2; exit 1; }
Xvfb "$display" -screen 0 800x600x24 >/dev/null 2>&1 &
xvfb_pid=$!
game_pid=
work=$(mktemp -d)
cleanup() {
  [[ -n "$game_pid" ]] && kill "$game_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
export SDL_AUDIODRIVER=dummy
sleep 1

english='*define
caption "Menu Shots"
rmenu "Save",save,"Load",load,"Log",lookback,"Hide",windowerase,"Title",reset,"Quit",end
game
*start
bg "#305070"
savegame 2
savegame 5
^The first page of the story.\
^The second page, a little later.\
^The page being written now.@
end
'
japanese='*define
caption "Menu Shots"
rmenu "セーブ",save,"ロード",load,"履歴",lookback,"消す",windowerase,"タイトル",reset,"終了",end
savename "セーブ","ロード","記録"
localestring message_yes "はい"
localestring message_no "いいえ"
localestring message_end_confirm "終了しますか？"
localestring message_save_confirm "%s%nにセーブしますか？"
game
*start
bg "#305070"
savegame 2
savegame 5
^物語の最初のページ。\
^少し後の二ページ目。\
^いま書かれているページ。@
end
'

play() {
  local lang=$1 script=$2
  local game=$work/$lang save=$work/$lang-save
  mkdir -p "$game" "$save"
  printf '%s' "$script" >"$game/0.utf"
  # A face with Japanese glyphs for both games.
  cp "$(fc-match -f '%{file}' :lang=ja)" "$game/default.ttf"
  "$build/tavrel" --window --save "$save" --root "$game" >"$out/$lang-stdout.txt" 2>"$out/$lang-stderr.txt" &
  game_pid=$!
  local window=
  for _ in $(seq 1 50); do
    window=$(xdotool search --name "Menu Shots" 2>/dev/null | head -1 || true)
    [[ -n "$window" ]] && break
    sleep 0.2
  done
  [[ -n "$window" ]] || { echo "the window did not open" >&2; exit 1; }
  shot() { import -window "$window" "$out/sysmenu-$lang-$1.png"; echo "$out/sysmenu-$lang-$1.png"; }
  key() { xdotool key --window "$window" "$@"; sleep 0.5; }
  sleep 2
  key Return; sleep 1; key Return; sleep 2   # to the third page's wait
  xdotool mousemove --window "$window" 10 10
  xdotool click --window "$window" 3; sleep 1
  shot menu
  key Down; key Return; sleep 1              # Save
  shot save-menu
  key Escape; sleep 1
  xdotool click --window "$window" 4; sleep 1
  shot log
  key Escape; sleep 1
  xdotool click --window "$window" 3; sleep 1
  # The last entry (Quit), where the centred menu shows it in a 640x480 window.
  xdotool mousemove --window "$window" 320 303 click 1; sleep 1
  shot quit-question
  key Escape; sleep 1                        # no: back to the game
  key Return; sleep 1
  wait "$game_pid" 2>/dev/null || true
  game_pid=
}

play en "$english"
play ja "$japanese"
echo "screenshots in $out"
