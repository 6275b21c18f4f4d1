#!/usr/bin/env bash
# MainWindow at the display's scale: the prefix set to a DPI (LogPixels) and
# a title bar height (WindowMetrics' CaptionHeight), which Wine reads as each
# program starts; then main_window_dpi_test.exe checks the window in its own
# process, QuilloLLK.exe comes up at the size that test saw, and a
# screenshot of it is kept. And End at 144 DPI clicks the game where it does
# at 96.
#
#   dpi.sh CASE DPI_TEST_EXE
#
# Run in a Wine session of its own (LLK_WINE_SESSION, see
# tests/win32/CMakeLists.txt): the cases change the prefix's settings, and
# every case sets both as it starts, so that none depends on what an earlier
# one left. Needs xdotool and ImageMagick; reads LLK_BIN, SOLVE_BOARD and
# LLK_SHOTS (where screenshots go).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_tests.sh"
needs xdotool import
dpi_test=${2:?the path of main_window_dpi_test.exe}
LLK_SHOTS=${LLK_SHOTS:-$LLK_SESSION_DIR/screenshots}

# Wine's own title bar is 18 pixels at 96 DPI; the taller one 30, which
# leaves the controls too little of 120 outer pixels. Both in the registry's
# form: twips, negative.
standard_title_bar=-270
tall_title_bar=-450

# set_scale DPI TITLE_BAR: the settings the programs started next are shown
# with. A program that crashes ends at once, its fault in the log, instead of
# waiting on Wine's crash dialog until the case's timeout.
set_scale() {
  quietly "turning Wine's crash dialog off" \
    "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
  quietly "setting the prefix's DPI to $1" \
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f || return 1
  quietly "setting the title bar's height to $2" \
    "$WINE" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v CaptionHeight /t REG_SZ /d "$2" /f
}

# The outer size of the program's window, "WIDTHxHEIGHT": with no window
# manager Wine draws the frame itself, inside the X window.
program_size() {
  local WIDTH="" HEIGHT=""
  eval "$(xdotool getwindowgeometry --shell "$PROGRAM_WINDOW" | grep -E '^(WIDTH|HEIGHT)=[0-9]+$')"
  echo "${WIDTH}x${HEIGHT}"
}

# check_scale NAME DPI standard|tall: the window checked in the test's
# process, then QuilloLLK.exe at the same size, and its screenshot
# (dpi-NAME.png).
check_scale() {
  local name=$1 dpi=$2 bar=$3 height output size status ran
  height=$standard_title_bar
  [ "$bar" = tall ] && height=$tall_title_bar
  set_scale "$dpi" "$height" || { fail "the prefix could not be set to $dpi DPI"; return 1; }
  output=$work/dpi-test.out
  LLK_DPI=$dpi LLK_TITLE_BAR=$bar "$WINE" "$dpi_test" >"$work/dpi-test.crlf" 2>&1
  status=$?
  tr -d '\r' <"$work/dpi-test.crlf" >"$output"
  # All it ran passed: a test program that crashed (under Wine, even with
  # exit status 0) has no such summary.
  ran=$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$output")
  if [ "$status" -ne 0 ] || [ -z "$ran" ] || ! grep -qx "\[  PASSED  \] $ran tests\{0,1\}\." "$output"; then
    cat "$output"
    fail "MainWindow at $dpi DPI, $bar title bar (exit status $status)"
    return 1
  fi
  grep -E '^\[ +(OK|PASSED) +\]|^window-size' "$output"
  size=$(tr -d '\r' <"$output" | sed -n 's/^window-size \([0-9]*x[0-9]*\) .*/\1/p' | head -n1)
  [ -n "$size" ] || { fail "the test said nothing of the window's size"; return 1; }
  pass "MainWindow at $dpi DPI, $bar title bar: $size, everything inside"

  start_program || return 1
  mkdir -p "$LLK_SHOTS"
  import -window "$PROGRAM_WINDOW" "$LLK_SHOTS/dpi-$name.png" 2>/dev/null ||
    fail "no screenshot of QuilloLLK at $dpi DPI"
  [ "$(program_size)" = "$size" ] ||
    { fail "QuilloLLK.exe at $dpi DPI is $(program_size), the test's window $size"; return 1; }
  pass "QuilloLLK.exe comes up at $size too (screenshot: $LLK_SHOTS/dpi-$name.png)"
}

# ---- the cases

case_scale_96() { check_scale 96 96 standard; }
case_scale_120() { check_scale 120 120 standard; }
case_scale_144() { check_scale 144 144 standard; }
case_scale_192() { check_scale 192 192 standard; }
case_tall_title_bar_96() { check_scale 96-tall-title-bar 96 tall; }
case_tall_title_bar_144() { check_scale 144-tall-title-bar 144 tall; }

# At 144 DPI the program's window is half as large again, and the game (which
# declares no awareness of the scale) is not: Home and End clear the board in
# solve-board's order with the clicks at the very pixels they have at 96 DPI
# (check_run compares each with the tile's centre).
case_end_to_end_144() {
  set_scale 144 "$standard_title_bar" || { fail "the prefix could not be set to 144 DPI"; return 1; }
  start_game "$work/game.log" --seed 7 || return 1
  start_program || return 1
  [ "$(program_size)" = 348x180 ] || { fail "QuilloLLK is $(program_size) at 144 DPI, not 348x180"; return 1; }
  focus "$PROGRAM_WINDOW" || return 1
  press Home
  expect_removed "$work/game.log" 1 "Home at 144 DPI" || return 1
  check_run "$work/game.log" "Home at 144 DPI" 1 || return 1
  focus "$GAME_WINDOW" || return 1
  press End
  expect_whole_run "$work/game.log" "Home, then End at 144 DPI" || return 1
  mkdir -p "$LLK_SHOTS"
  import -window root "$LLK_SHOTS/dpi-144-end-to-end.png" 2>/dev/null
}

run_case "$1"
