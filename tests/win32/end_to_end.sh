#!/usr/bin/env bash
# End-to-end tests: QuilloLLK.exe playing the practice game under Wine, driven
# by real key presses and mouse clicks on an X display.
#
#   end_to_end.sh CASE
#
# CASE is one of the functions named case_* below. Needs DISPLAY (a private
# one: this presses keys), a booted WINEPREFIX, xdotool and ImageMagick; reads
# LLK_BIN (where QuilloLLK.exe and practice-game.exe are), SOLVE_BOARD (the
# Linux solve-board, the reference order of play) and LLK_SHOTS (where
# screenshots go).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_tests.sh"
needs xdotool import convert compare
LLK_SHOTS=${LLK_SHOTS:-$LLK_SESSION_DIR/screenshots}

shot() { mkdir -p "$LLK_SHOTS"; import -window "${2:-root}" "$LLK_SHOTS/$1.png" 2>/dev/null; }

# ---- the cases

# End clears the board in solve-board's order: a full dealt board, a half
# one, and a hand-made board that ends with tiles no path joins.
case_end_clears() {
  start_program || return 1
  local board options
  for board in "--seed 7" "--seed 11 --pairs 52" "--board stuck.txt"; do
    read -ra options <<<"$board"
    # A board file goes by its Windows path, one argument whatever it holds.
    [ "${options[0]}" != --board ] || options[1]=$(windows_path "$here/boards/${options[1]}")
    start_game "$work/game.log" "${options[@]}" || return 1
    focus "$GAME_WINDOW"
    press End
    expect_whole_run "$work/game.log" "End on '$board'"
    stop_game
  done
}

# Home takes one pair a press, with the game or the program in front, and
# the two buttons do what their keys do.
case_home_and_buttons() {
  start_game "$work/game.log" --seed 5 || return 1
  start_program || return 1
  focus "$GAME_WINDOW"
  press Home; expect_removed "$work/game.log" 1 "Home with the game in front" || return 1
  press Home; expect_removed "$work/game.log" 2 "a second Home" || return 1
  focus "$PROGRAM_WINDOW"
  press Home; expect_removed "$work/game.log" 3 "Home with QuilloLLK in front" || return 1
  click_button_one; expect_removed "$work/game.log" 4 "a click on 消一个" || return 1
  pass "Home and 消一个 removed one pair each"
  click_button_all
  expect_whole_run "$work/game.log" "Home, Home, Home, 消一个, then 全消"
}

# Closing the program's window ends it and lets go of its keys.
case_close_frees_keys() {
  start_game "$work/game.log" --seed 9 || return 1
  start_program || return 1
  focus "$PROGRAM_WINDOW"
  press alt+F4
  wait_until 30 gone "$PROGRAM_PID" || { fail "alt+F4 did not end QuilloLLK"; return 1; }
  focus "$GAME_WINDOW"
  press End
  if quiet_for 1.5 "$work/game.log" && [ "$(count_events "$work/game.log" click)" -eq 0 ]; then
    pass "End did nothing once QuilloLLK was closed"
  else
    fail "clicks arrived after QuilloLLK was closed"
  fi
  # Another program can take the key now: a new QuilloLLK gets it.
  start_program || return 1
  focus "$GAME_WINDOW"
  press End
  expect_whole_run "$work/game.log" "End in a new QuilloLLK"
}

# No game, and a game closed between two commands: nothing is clicked and the
# program goes on working.
case_no_game() {
  start_program || return 1
  focus "$PROGRAM_WINDOW"
  press Home; press End; click_button_one; click_button_all
  sleep 1
  program_alive || { fail "QuilloLLK ended without a game"; return 1; }
  pass "with no game both commands did nothing and QuilloLLK runs on"

  start_game "$work/game.log" --seed 3 || return 1
  quiet_for 1 "$work/game.log"
  [ "$(count_events "$work/game.log" click)" -eq 0 ] || { fail "a command left over clicked the new game"; return 1; }
  focus "$GAME_WINDOW"
  press Home; expect_removed "$work/game.log" 1 "Home once the game runs" || return 1

  # The game goes away between two commands.
  quietly "closing the game" "$WINE" "$LLK_BIN/practice-game.exe" --send close || { fail "the game could not be told to close"; return 1; }
  wait_until 30 gone "$GAME_PID" || { fail "the practice game did not close"; return 1; }
  focus "$PROGRAM_WINDOW"
  press End
  sleep 1
  running "$PROGRAM_PID" || { fail "QuilloLLK ended when the game had gone"; return 1; }
  start_game "$work/second.log" --seed 4 || return 1
  quiet_for 1 "$work/second.log"
  [ "$(count_events "$work/second.log" click)" -eq 0 ] || { fail "clicks reached the second game unasked"; return 1; }
  focus "$GAME_WINDOW"
  press End
  expect_whole_run "$work/second.log" "End on a game started after the first closed"
}

# A game whose board cannot be read: nothing is clicked.
case_unreadable_board() {
  start_game "$work/game.log" --seed 7 --no-access || return 1
  start_program || return 1
  focus "$GAME_WINDOW"
  press End; press Home
  focus "$PROGRAM_WINDOW"
  click_button_one; click_button_all
  if quiet_for 1.5 "$work/game.log" && [ "$(count_events "$work/game.log" click)" -eq 0 ] && running "$PROGRAM_PID"; then
    pass "an unreadable board got no clicks, and QuilloLLK runs on"
  else
    fail "clicks on a game whose board cannot be read: $(count_events "$work/game.log" click)"
  fi
}

# Under Wine's code page 1252 (C.UTF-8) and 936 (zh_CN.UTF-8) alike the
# program finds the game and clears it, and draws its Chinese texts.
case_locales() {
  local locale
  for locale in C.UTF-8 zh_CN.UTF-8; do
    LC_ALL=$locale start_game "$work/$locale.log" --seed 21 || return 1
    LC_ALL=$locale start_program || return 1
    grep -q ' start .*codepage=' "$work/$locale.log" && echo "$locale: $(grep -o 'codepage=[0-9]*' "$work/$locale.log")"
    focus "$GAME_WINDOW"
    press End
    expect_whole_run "$work/$locale.log" "End under $locale"
    shot "program-$locale" "$PROGRAM_WINDOW"
    stop_started
  done
  # The same fonts draw the texts in both: below the caption (whose buttons
  # Wine draws a little differently each time) the two pictures are alike.
  local differing
  convert "$LLK_SHOTS/program-C.UTF-8.png" -crop +0+24 +repage "$work/c.png"
  convert "$LLK_SHOTS/program-zh_CN.UTF-8.png" -crop +0+24 +repage "$work/zh.png"
  differing=$(compare -metric AE "$work/c.png" "$work/zh.png" null: 2>&1 || true)
  if [ "${differing%% *}" = 0 ]; then
    pass "QuilloLLK's window looks the same under both code pages (screenshots in $LLK_SHOTS)"
  else
    fail "QuilloLLK's window differs between code pages by $differing pixels (see $LLK_SHOTS)"
  fi
}

# Enter on the link, once Tab has taken the keyboard focus from the window
# to its first control, the link, opens the address the program was built
# with (the build option LLK_BLOG_ADDRESS; LLK_LINK_ADDRESS_FILE holds it),
# and so does a click on it; each through the system's own handler of http
# and https addresses. Under Wine that is winebrowser, which hands the
# address to the first browser of the prefix's list
# (HKCU\Software\Wine\WineBrowser, Browsers): for this case a script of ours
# that writes down what it is given. The list goes when the case ends,
# however it ends.
browsers_key='HKCU\Software\Wine\WineBrowser'
case_link_opens_address() {
  local expected
  expected=$(cat "${LLK_LINK_ADDRESS_FILE:?the file holding the address QuilloLLK.exe was built with}") || return 1
  if "$WINE" reg query "$browsers_key" /v Browsers >/dev/null 2>&1; then
    fail "the prefix has a list of browsers of its own already: not ours to replace"
    return 1
  fi
  # shellcheck disable=SC2016 # the "$1" is the browser script's own
  printf '#!/bin/sh\nprintf %%s "$1" >"%s.part" && mv "%s.part" "%s"\n' "$work/opened" "$work/opened" "$work/opened" >"$work/browser"
  chmod +x "$work/browser"
  trap 'remove_browser; stop_started; rm -rf "$work"' EXIT
  # One entry, quoted: winebrowser splits the list at commas, an entry at spaces.
  quietly "setting the prefix's browser" "$WINE" reg add "$browsers_key" /v Browsers /d "\"$work/browser\"" /f || return 1
  start_program || return 1
  focus "$PROGRAM_WINDOW" || return 1
  press Tab
  press Return
  link_opened "Tab, then Enter on the link," "$expected" || return 1
  rm -f "$work/opened"
  # The link's text starts at the left of its line, client (0, 72).
  click_program 30 80
  link_opened "a click on the link" "$expected"
}
remove_browser() { "$WINE" reg delete "$browsers_key" /v Browsers /f >/dev/null 2>&1; }
# link_opened HOW ADDRESS: HOW started the browser, with ADDRESS.
link_opened() {
  if ! wait_until 30 test -e "$work/opened"; then
    fail "$1 opened nothing (no browser was started)"
    return 1
  fi
  if [ "$(cat "$work/opened")" = "$2" ]; then
    pass "$1 opened $2"
  else
    fail "$1 opened '$(cat "$work/opened")', not the address it was built with, '$2'"
    return 1
  fi
}

run_case "$@"
