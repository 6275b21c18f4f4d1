#!/usr/bin/env bash
# MainWindow at the display's scale: each case starts the session's Wine anew
# with the prefix set to a DPI (LogPixels) and a title bar height
# (WindowMetrics' CaptionHeight), and checks that the display came up at that
# DPI; then main_window_dpi_test.exe checks the window in its own process,
# QuilloLLK.exe comes up at the size that test saw, aware of the scale as its
# manifest declares, and a screenshot of it is kept. And End at 144 DPI
# clicks the game where it does at 96.
#
#   dpi.sh CASE DPI_TEST_EXE
#
# Wine reads the DPI as Windows does only once it is Wine 10: it tells a
# program unaware of the scale 96 DPI and stretches its windows, and the DPI
# a window is shown at (what GetDpiForWindow says to a program aware of each
# display's scale) is the display's, which Wine 10 takes as the session's
# desktop starts; the system's DPI it reads as each program starts, as Wine
# 8 reads both. So no case changes the settings under running programs: it
# ends everything of the session's Wine, sets them, and starts the desktop
# again (start_wine_at), then asks a program aware of the scale
# (window-dpi.exe) what the display came up at. A setting that Wine did not
# take fails the case, instead of letting it pass at 96 DPI.
#
# Run in a Wine session of its own (LLK_WINE_SESSION, see
# tests/win32/CMakeLists.txt), whose programs are all the cases': every case
# starts its Wine anew, so that none depends on what an earlier one left.
# Needs xdotool and ImageMagick; reads LLK_BIN, SOLVE_BOARD and LLK_SHOTS
# (where screenshots go).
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

# window_dpi ARG...: what window-dpi.exe says (one line), or its output on
# stderr when it fails.
window_dpi() {
  local status
  WINEDEBUG=fixme-all,err+all "$WINE" "$LLK_BIN/window-dpi.exe" "$@" >"$work/window-dpi.out" 2>"$work/window-dpi.err"
  status=$?
  if ((status != 0)); then
    echo "window-dpi.exe $* failed (exit $status):" >&2
    tr -d '\r' <"$work/window-dpi.out" | sed 's/^/  | /' >&2
    tr -d '\r' <"$work/window-dpi.err" | sed 's/^/  | /' >&2
    return 1
  fi
  tr -d '\r' <"$work/window-dpi.out"
}

# stop_wine: every program of the session's Wine ends, and its server.
# WINEPREFIX is the session's own prefix, whose server only the session's
# programs use: nobody else's Wine is touched.
stop_wine() {
  without_tmpdir wineserver -k >/dev/null 2>&1
  without_tmpdir timeout 30 wineserver -w
}

# start_wine_at DPI TITLE_BAR: the session's Wine ended, the prefix set to
# DPI and the title bar to TITLE_BAR, and Wine started again with its
# desktop (keep_desktop, which this case then owns); then the display must
# be at DPI, or the case fails.
start_wine_at() {
  local dpi=$1 bar=$2 said
  stop_wine
  start_wine_server || return 1
  quietly "setting the prefix's DPI to $dpi" \
    "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f || return 1
  quietly "setting the title bar's height to $bar" \
    "$WINE" reg add 'HKCU\Control Panel\Desktop\WindowMetrics' /v CaptionHeight /t REG_SZ /d "$bar" /f || return 1
  # The server and any desktop that reg started, before the settings.
  stop_wine
  start_wine_server || return 1
  keep_desktop || { fail "Wine's desktop did not start again at $dpi DPI"; return 1; }
  said=$(window_dpi display) || { fail "the display's DPI could not be asked"; return 1; }
  echo "the session started again at $dpi DPI, title bar $bar: $said"
  [[ $said == "display DPI $dpi, system DPI $dpi,"* ]] ||
    { fail "the session came up at '$said', not at $dpi DPI: Wine did not take the prefix's LogPixels, so the case would test nothing"; return 1; }
}

# program_aware DPI SIZE: QuilloLLK's window, as a program aware of the scale
# sees it, is at DPI, aware of each display's scale (its manifest) and SIZE
# large. Unaware, Windows and Wine 10 would tell it 96 DPI and stretch it.
program_aware() {
  local said expected="dpi $1, per-monitor, $2"
  said=$(window_dpi window "$PROGRAM_TITLE") || { fail "QuilloLLK's window could not be asked about"; return 1; }
  [ "$said" = "$expected" ] ||
    { fail "QuilloLLK's window is '$said', not '$expected': its manifest declares it aware of each display's scale"; return 1; }
  pass "QuilloLLK's window: $said"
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
  start_wine_at "$dpi" "$height" || return 1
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
  program_aware "$dpi" "$size"
}

# ---- the cases

case_scale_96() { check_scale 96 96 standard; }
case_scale_120() { check_scale 120 120 standard; }
case_scale_144() { check_scale 144 144 standard; }
case_scale_192() { check_scale 192 192 standard; }
case_tall_title_bar_96() { check_scale 96-tall-title-bar 96 tall; }
case_tall_title_bar_144() { check_scale 144-tall-title-bar 144 tall; }

# At 144 DPI the program's window is half as large again. The game declares
# no awareness of the scale: it keeps its own pixels, which Windows and Wine
# 10 stretch on the screen (Wine 8 shows them as they are), and the program's
# clicks are messages in those pixels. Home and End clear the board in
# solve-board's order with the clicks at the very pixels they have at 96 DPI
# (check_run compares each with the tile's centre).
case_end_to_end_144() {
  start_wine_at 144 "$standard_title_bar" || return 1
  start_game "$work/game.log" --seed 7 || return 1
  start_program || return 1
  [ "$(program_size)" = 348x180 ] || { fail "QuilloLLK is $(program_size) at 144 DPI, not 348x180"; return 1; }
  program_aware 144 348x180 || return 1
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

# The Wine the case started (its server and desktop) goes with it: the next
# case starts its own.
run_case "$1"
status=$?
stop_wine
exit "$status"
