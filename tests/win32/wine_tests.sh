# Shared by the Wine test scripts (end_to_end.sh, faults.sh), sourced first
# thing: what a test case needs inside the Wine session it runs in
# (scripts/wine-session run, as ctest runs each case, sets its environment;
# scripts/lib/wine-session.sh starts the programs), with a scratch folder in
# $work and a count of $failures; reading the practice game's log, checking a
# run against solve-board's order, the program's buttons, and run_case, which
# runs the case the script was asked for.

. "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/wine-session.sh"
# The cases press keys and click: only ever on a session's private display,
# never on whatever DISPLAY the caller has.
if [ "${LLK_PRIVATE_DISPLAY:-}" != 1 ] || [ -z "${LLK_SESSION_DIR:-}" ] || [ -z "${LLK_CASE_MARK:-}" ]; then
  echo "FAIL: not inside a Wine session with a private display: run it with ctest (ctest --preset win64 -R NAME),"
  echo "  or as scripts/wine-session run build/win64 bash $0 CASE once scripts/wine-session start build/win64 has run"
  exit 1
fi
# In the session's tmp/: it goes with the session, whatever ends this case.
work=$(scratch_dir case)
failures=0
trap 'stop_started; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# focus WINDOW: the keys pressed next go to WINDOW, or the case fails.
focus() { give_focus "$1" || { fail "the keyboard focus did not come to window $1"; return 1; }; }

# ---- reading the practice game's log

# The board the game started with, as solve-board reads it.
start_board() { awk '$2 == "row" { $1 = ""; $2 = ""; sub(/^  /, ""); print }' "$1"; }
# The pairs the game removed, "x1 y1 x2 y2" each, first click first.
removed_pairs() { awk '$2 == "remove" { print $3, $4, $5, $6 }' "$1"; }
# The pixels of every click the game received.
clicks() { awk '$2 == "click" { print $3, $4 }' "$1"; }
# The pairs solve-board takes, in its order, on the board the game started with.
expected_pairs() { start_board "$1" | "$SOLVE_BOARD" | grep -v '^end$'; }
pairs_expected() { expected_pairs "$1" | wc -l; }
# The pixels where the program clicks for those pairs, in the game window's
# client area.
pair_pixels() {
  awk -v left="$BOARD_LEFT" -v top="$BOARD_TOP" -v width="$TILE_WIDTH" -v height="$TILE_HEIGHT" \
    -v in_x="$CLICK_LEFT" -v in_y="$CLICK_UP" '
    function x(column) { return left + column * width - in_x }
    function y(row) { return top + row * height - in_y }
    { print x($1), y($2); print x($3), y($4) }'
}
# What is left after the last removal: "tiles=N joinable=M".
left_over() { awk '$2 == "remove" || $2 == "start" || $2 == "reset" { last = $0 } END { print last }' "$1" |
  grep -o 'tiles=[0-9]* joinable=[0-9]*'; }

# Waits SECONDS and succeeds when LOG did not change meanwhile.
quiet_for() {
  local before after
  before=$(wc -l <"$2")
  sleep "$1"
  after=$(wc -l <"$2")
  [ "$before" = "$after" ]
}

# wait_on_game LOG COMMAND...: COMMAND until it succeeds, for as long as the
# game's LOG gets a new line (a click, a pair) at least every 30 s.
wait_on_game() { wait_progressing 30 "${@:2}" -- log_lines "$1"; }

has_event() { [ "$(count_events "$1" "$2")" -gt 0 ]; }
has_removed() { [ "$(count_events "$1" remove)" -ge "$2" ]; }

# Waits until LOG has N remove lines, then a moment more to see that no
# further click arrives. Fails when the count is not met (the game's log got
# no line for 30 s before it was) or overshoots.
expect_removed() {
  local log=$1 n=$2 what=$3
  if ! wait_on_game "$log" has_removed "$log" "$n"; then
    fail "$what: $(count_events "$log" remove) pairs removed, $n expected, and nothing more for 30 s"
    return 1
  fi
  quiet_for 0.7 "$log"
  local got
  got=$(count_events "$log" remove)
  [ "$got" -eq "$n" ] || { fail "$what: $got pairs removed, $n expected"; return 1; }
}

# The game's log shows exactly solve-board's pairs in its order, clicked at
# their pixels, none rejected: all of them and nothing joinable left, or, with
# N, just the first N.
#
# solve-board runs the very pair search the program runs, so this checks the
# wiring (the board read from the game, the clicks, the keys and buttons, the
# commands run whole and one at a time), not the order of play itself. That
# order is pinned by tests that share no code with the search: the property
# tests, against the breadth-first reference paths of tests/reference_paths.h
# (tests/property_test.cpp), and boards worked out by hand
# (tools/testdata/hand_boards.txt, tools/solve_board_test.cpp); the practice
# game's own path check (practice_rules.cpp) also rejects any pair it could
# not join, which check_run counts.
check_run() {
  local log=$1 what=$2 n=${3:-}
  if [ -n "$n" ]; then expected_pairs "$log" | head -n "$n"; else expected_pairs "$log"; fi >"$work/expected"
  removed_pairs "$log" >"$work/removed"
  if ! diff -q "$work/expected" "$work/removed" >/dev/null; then
    fail "$what: pairs differ from solve-board's order"; diff "$work/expected" "$work/removed" | head -5
    return 1
  fi
  pair_pixels <"$work/expected" >"$work/pixels"
  clicks "$log" >"$work/clicks"
  diff -q "$work/pixels" "$work/clicks" >/dev/null || { fail "$what: clicks at other pixels or extra clicks"; return 1; }
  [ "$(awk '$2 ~ /^reject/' "$log" | wc -l)" -eq 0 ] || { fail "$what: the game rejected a click"; return 1; }
  if [ -z "$n" ]; then
    case "$(left_over "$log")" in
      *joinable=0) ;;
      *) fail "$what: pairs still joinable at the end: $(left_over "$log")"; return 1 ;;
    esac
  fi
  pass "$what: $(wc -l <"$work/removed") pairs in solve-board's order, $(left_over "$log")"
}

# A whole run: every pair solve-board takes is removed, then check_run.
expect_whole_run() { expect_removed "$1" "$(pairs_expected "$1")" "$2" && check_run "$1" "$2"; }

# A run the game's end broke off: what the game took is the start of
# solve-board's order, pairs and clicks alike, none rejected.
check_broken_off() {
  local log=$1 what=$2 pairs taken
  pairs=$(count_events "$log" remove)
  taken=$(count_events "$log" click)
  expected_pairs "$log" >"$work/expected"
  head -n "$pairs" "$work/expected" >"$work/expected-start"
  removed_pairs "$log" >"$work/removed"
  pair_pixels <"$work/expected" | head -n "$taken" >"$work/pixels"
  clicks "$log" >"$work/clicks"
  if diff -q "$work/expected-start" "$work/removed" >/dev/null && diff -q "$work/pixels" "$work/clicks" >/dev/null &&
    [ "$(awk '$2 ~ /^reject/' "$log" | wc -l)" -eq 0 ]; then
    pass "$what: $taken clicks and $pairs pairs, the start of solve-board's order"
  else
    fail "$what: the game took clicks out of solve-board's order"
    return 1
  fi
}

# Client pixel (x, y) of the program's window, clicked with the mouse. Wine
# draws a 3-pixel frame and a caption about 19 pixels high around the client
# area; the buttons are big enough that a few pixels either way do not matter.
click_program() { xdotool mousemove --window "$PROGRAM_WINDOW" $(($1 + 3)) $(($2 + 22)) click 1; }
click_button_one() { click_program 49 27; }   # 消一个
click_button_all() { click_program 177 27; }  # 全消

# The program still runs and still has its window.
program_alive() { running "$PROGRAM_PID" && [ -n "$(window_named "$(title_pattern "$PROGRAM_TITLE")")" ]; }

# Nothing started by this test may outlive it (stop_started has run).
check_nothing_left() {
  wait_until 30 nothing_left_running || fail "Wine processes left behind: $(processes_left)"
}

# needs TOOL...: the programs a script runs besides Wine. When one is
# missing the case fails and names it: a case left out would make a green
# summary that tested less.
needed_tools=()
needs() { needed_tools+=("$@"); }
missing_tools() {
  local tool
  for tool in "${needed_tools[@]}"; do command -v "$tool" >/dev/null 2>&1 || echo "$tool"; done
}

# run_case CASE: runs case_CASE of the calling script, ends what it started,
# and succeeds when nothing failed.
run_case() {
  local name=${1:?which case}
  type "case_$name" >/dev/null 2>&1 || { echo "no case $name"; exit 2; }
  [ -x "$SOLVE_BOARD" ] || { echo "FAIL: no solve-board at $SOLVE_BOARD (the tree's host-tools target builds it)"; exit 1; }
  local missing
  missing=$(missing_tools | tr '\n' ' ')
  [ -z "$missing" ] || { echo "FAIL: not installed: $missing(scripts/setup installs them)"; exit 1; }
  "case_$name" || failures=$((failures + 1))
  stop_started
  check_nothing_left
  [ "$failures" -eq 0 ]
}
