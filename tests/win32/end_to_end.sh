#!/bin/sh
# End to end under Wine and X: Home and End are pressed while the fake game (or
# QuilloLLK itself) has the focus, and QuilloLLK.exe clears the fake game's
# board through its hot keys.
#   end_to_end.sh QuilloLLK.exe fake_game.exe
# Needs DISPLAY (a private Xvfb: this presses keys), xdotool and a Wine prefix.
set -u
program=$1
game=$2
log=$(mktemp /tmp/llk-e2e.XXXXXX)
pids=""
cleanup() {
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  rm -f "$log"
}
trap cleanup EXIT

# Waits up to 20 s for the fake game's log to read "tiles $1".
wait_tiles() {
  for _ in $(seq 200); do
    grep -qx "tiles $1" "$log" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "end_to_end: expected 'tiles $1', the fake game says '$(cat "$log")'"
  return 1
}

# Waits for an X window whose name matches $1 and prints its id.
wait_window() {
  for _ in $(seq 200); do
    id=$(xdotool search --name "$1" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "end_to_end: no window named '$1'" >&2
  return 1
}

wine "$game" "$(winepath -w "$log")" >/dev/null 2>&1 &
pids="$pids $!"
wait_tiles 198 || exit 1
game_window=$(wait_window '连连看角色版') || exit 1

wine "$program" >/dev/null 2>&1 &
pids="$pids $!"
main_window=$(wait_window 'Quillo连连看辅助') || exit 1
sleep 1

# With no window manager a hot key reaches Wine only while one of its windows
# has the focus: give it to the game, as the user would.
xdotool windowfocus --sync "$game_window"
xdotool key Home
wait_tiles 196 || exit 1
echo "end_to_end: Home removed one pair"
# The keys work whichever window has the focus, QuilloLLK's own included.
xdotool windowfocus --sync "$main_window"
xdotool key Home
wait_tiles 194 || exit 1
echo "end_to_end: Home removed one more pair with QuilloLLK in front"
xdotool windowfocus --sync "$game_window"
xdotool key End
wait_tiles 0 || exit 1
echo "end_to_end: End cleared the board"
