#!/usr/bin/env bash
# Fault tests: QuilloLLK.exe under Wine against a practice game that dies,
# hangs, or gets keys while a command runs; QuilloLLK closed during a
# command, or started with its window refused; and a soak of many commands.
#
#   faults.sh CASE
#
# CASE is one of the functions named case_* below. Needs DISPLAY (a private
# one: this presses keys), a booted WINEPREFIX and xdotool; reads LLK_BIN
# (QuilloLLK.exe, practice-game.exe, send-click.exe, refuse-window.exe and
# process-stats.exe), SOLVE_BOARD (the Linux solve-board, the reference order
# of play) and, for the soak, LLK_SOAK_PRESSES (how many key presses in all,
# 2 or more; scripts/soak sets it).
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine_tests.sh"
needs xdotool

# "handles=N private=BYTES" of the running QuilloLLK.
program_stats() { "$WINE" "$LLK_BIN/process-stats.exe" --title "$PROGRAM_TITLE" 2>&1 | tr -d '\r'; }
stat_of() { sed -n "s/.*$1=\([0-9]*\).*/\1/p" <<<"$2"; }
# has_events LOG EVENT N: LOG has N EVENT lines or more.
has_events() { [ "$(count_events "$1" "$2")" -ge "$3" ]; }

# ---- the cases

# The game goes away in the middle of an End run, while the program waits on
# a click: the game holds on click 20 until the test lets it go, and meanwhile
# the next game, with the same title, is started. Then the first game is
# killed outright while it holds, or closes its window as the hold ends,
# before it takes another message: either way it took exactly 20 of the run's
# clicks. The rest of the run goes to a window that is no more, while the
# next game is up to be found by the same title: none of it may reach that
# game. QuilloLLK must survive, and clear the next game on the next End.
case_game_gone_mid_run() {
  start_program || return 1
  local how release n=0 whole first_pid first_window
  for how in kill close; do
    n=$((n + 1))
    release=$work/release-$how
    start_game "$work/$how.log" --seed 7 --hold-file "$(windows_path "$release")" --hold-on-click 20 || return 1
    first_pid=$GAME_PID first_window=$GAME_WINDOW
    # The keys go to QuilloLLK's window, so that the next game's coming
    # deactivates no window of the hung game.
    focus "$PROGRAM_WINDOW" || return 1
    press End
    wait_on_game "$work/$how.log" grep -q ' stall ' "$work/$how.log" || { fail "$how: End never reached click 20"; return 1; }
    start_game "$work/after-$how.log" --seed $((10 + n)) --position 340,60 || return 1
    [ "$(xdotool search --onlyvisible --name "$(title_pattern "$GAME_TITLE")" | grep -cvxF "$first_window")" -eq 1 ] ||
      { fail "$how: the next game's window is not up beside the first"; return 1; }
    case $how in
      kill) kill -KILL "$first_pid"; wait "$first_pid" 2>/dev/null ;;
      close) echo close >"$release.new" && mv "$release.new" "$release" ;;
    esac
    wait_until 30 gone "$first_pid" || { fail "$how: the first practice game did not end"; return 1; }
    whole=$((2 * $(pairs_expected "$work/$how.log")))
    [ "$(count_events "$work/$how.log" click)" -eq 20 ] && ((whole > 20)) ||
      { fail "$how: $(count_events "$work/$how.log" click) clicks of a run of $whole, not the 20 before the game went"; return 1; }
    check_broken_off "$work/$how.log" "$how: before the game went" || return 1
    quiet_for 1 "$work/after-$how.log"
    [ "$(count_events "$work/after-$how.log" click)" -eq 0 ] ||
      { fail "$how: the broken-off run clicked the next game ($(count_events "$work/after-$how.log" click) clicks)"; return 1; }
    program_alive || { fail "$how: QuilloLLK did not survive the game going mid-run"; return 1; }
    GAME_WINDOW=$(wait_for_window "$(title_pattern "$GAME_TITLE")") || return 1
    focus "$GAME_WINDOW" || return 1
    press End
    expect_whole_run "$work/after-$how.log" "$how: End on the next game" || return 1
    stop_game
  done
}

# The game's window stops answering for a while: on the first click of End,
# between the two clicks of a pair, late in the run, and before End is pressed
# at all (a hold the game is sent, which lasts until the test ends it). The
# program waits for each click to be taken and goes on; the whole board goes
# in solve-board's order. The keys go to QuilloLLK's window, since a hung game
# passes no keys on; it gets the focus before the game hangs, so that no
# notice of the focus moving is what reaches the hung game.
#
# Waiting means sending each click and no other until the game has taken it.
# A program that gave up on a click (SendMessageTimeout) would send the next
# one while the game still hangs: the game logs "sent" when a message waits on
# it while it hangs inside a click. A hold the game is sent lets the first such
# message, the program's first click, in at once and holds inside it, so that
# its one "sent" is that click and a second one shows too.
case_game_hangs() {
  start_program || return 1
  local stall log release n=0 sent_expected
  local -a options
  for stall in "--stall-on-click 1:1500" "--stall-on-click 2:1500" "--stall-on-click 151:3000" "--send hold"; do
    n=$((n + 1))
    log=$work/hang-$n.log
    release=$work/release-$n
    case $stall in
      --send*) options=(--seed 5 --hold-file "$(windows_path "$release")") sent_expected=1 ;;
      *) read -ra options <<<"--seed 5 $stall"; sent_expected=0 ;;
    esac
    start_game "$log" "${options[@]}" || return 1
    focus "$PROGRAM_WINDOW" || return 1
    if [[ $stall == --send* ]]; then
      quietly "holding the game" "$WINE" "$LLK_BIN/practice-game.exe" --send hold ||
        { fail "'$stall': the game could not be told to hold"; return 1; }
      wait_until 30 grep -q ' stall ' "$log" || { fail "'$stall': the game did not hold"; return 1; }
      # Nothing is sent to the hung game before End: its "sent" line is then
      # the program's click.
      quiet_for 0.5 "$log" && [ "$(count_events "$log" sent)" -eq 0 ] ||
        { fail "'$stall': a message reached the hung game before End was pressed: $(tail -n 2 "$log" | tr '\n' ';')"; return 1; }
    fi
    press End
    if [[ $stall == --send* ]]; then
      # The click is let in and holds ("stall hold" again); a second click
      # sent within the next second would show.
      wait_until 30 has_event "$log" sent || { fail "'$stall': no click reached the hung game"; return 1; }
      wait_until 30 has_events "$log" stall 2 ||
        { fail "'$stall': the click that reached the hung game did not hold"; return 1; }
      quiet_for 1 "$log"
      touch "$release"
      wait_until 30 has_event "$log" release || { fail "'$stall': the hold did not end"; return 1; }
    else
      wait_until 30 has_event "$log" resume || { fail "'$stall': the stall did not end"; return 1; }
    fi
    [ "$(count_events "$log" sent)" -eq "$sent_expected" ] ||
      { fail "'$stall': a second click was sent while the game had not taken the first (the program gave up waiting): $(grep -E ' (stall|sent|resume|release)' "$log" | tr '\n' ';')"; return 1; }
    expect_removed "$log" "$(pairs_expected "$log")" "End with '$stall'" || return 1
    # Every click was sent, not posted: the program waited for the game to
    # take each one.
    local posted
    posted=$(awk '$2 == "click" && $5 != "via=sent"' "$log" | wc -l)
    [ "$posted" -eq 0 ] || { fail "'$stall': $posted clicks were not sent but posted"; return 1; }
    check_run "$log" "End with '$stall'" || return 1
    stop_game
  done
}

# A command asked for while another runs is run after it, whole. The game
# hangs on the first click of a Home until the test lets it go, and meanwhile
# a button's WM_COMMAND or BM_CLICK is sent to QuilloLLK's window by another
# process. A sent message is handled while Home waits on its click, so the
# command gate decides: had the second command run inside Home, its click
# would reach the hung game (the game logs "sent"); had it been dropped, the
# run would not be whole.
#
# The rows of a key and of a click on 全消 test no gate: keys and mouse clicks
# are posted, and wait in QuilloLLK's queue until Home's click returns
# whatever the program does. They check that the keys and buttons still work
# after a hold, and that the command they ask for runs whole.
case_command_during_command() {
  start_program || return 1
  local row second pairs log release n=0
  for row in "Home 2" "End all" "全消 all" "WM_COMMAND all" "BM_CLICK all"; do
    n=$((n + 1))
    read -r second pairs <<<"$row"
    log=$work/queued-$n.log
    release=$work/release-$n
    start_game "$log" --seed $((30 + n)) --hold-file "$(windows_path "$release")" --hold-on-click 1 || return 1
    focus "$PROGRAM_WINDOW" || return 1
    press Home
    wait_until 30 grep -q ' stall ' "$log" || { fail "$second: Home never clicked"; return 1; }
    case $second in
      全消) click_button_all ;;
      WM_COMMAND) program_sent "command to button 1004" "$log" 1004 command || return 1 ;;
      BM_CLICK) program_sent "bm_click to button 1004" "$log" 1004 bm_click || return 1 ;;
      *) press "$second" ;;
    esac
    has_event "$log" release && { fail "$second: the game's hold ended before the test let it go"; return 1; }
    touch "$release"
    if [ "$pairs" = all ]; then
      expect_whole_run "$log" "$second during a hung Home" || return 1
    else
      expect_removed "$log" "$pairs" "$second during a hung Home" &&
        check_run "$log" "$second during a hung Home" "$pairs" || return 1
    fi
    stop_game
  done
}

# QuilloLLK's window is closed while a command waits on the game. The game
# hangs on the first click of a Home until the test lets it go; meanwhile
# another process sends the window a button's WM_COMMAND for 全消, which waits
# behind Home, and then another sends it WM_CLOSE. Both are handled during
# Home's wait, so the window is gone before Home goes on. Once the game is let
# go, Home clicks the rest of its pair and QuilloLLK ends: 全消 must never run,
# or it would clear the board after the program was closed.
case_close_during_command() {
  start_program || return 1
  local log=$work/closed.log release=$work/release-closed status=0
  start_game "$log" --seed 41 --hold-file "$(windows_path "$release")" --hold-on-click 1 || return 1
  focus "$PROGRAM_WINDOW" || return 1
  press Home
  wait_until 30 grep -q ' stall ' "$log" || { fail "Home never clicked"; return 1; }
  program_sent "WM_COMMAND to 全消" "$log" 1004 command || return 1
  program_sent "WM_CLOSE" "$log" --close || return 1
  grep -q ' release' "$log" && { fail "the game's hold ended before the test let it go"; return 1; }
  touch "$release"
  wait_until 30 gone "$PROGRAM_PID" || { fail "QuilloLLK did not end once Home was over"; return 1; }
  wait "$PROGRAM_PID" || status=$?
  ((status == 0)) || { fail "QuilloLLK ended with exit $status: $(tr -d '\r' <"$work/program.out")"; return 1; }
  # Every click waits until the game has taken it, so with QuilloLLK gone the
  # log holds all it will ever get.
  check_run "$log" "closed during Home, 全消 waiting" 1
}

# QuilloLLK's window is closed in the middle of an End run. The game holds on
# click N until the test lets it go; meanwhile another process sends the
# window WM_CLOSE, which is handled during that click's wait. Once the game is
# let go, End finishes the pair it is clicking, and no more: the game gets the
# clicks of whole pairs up to and including that one, then QuilloLLK ends
# with status 0. One row per place in a pair: the first click of the first
# pair, its second click, and the first click of the second pair.
case_close_during_end() {
  local row hold_on clicks log release status n=0
  for row in "1 2" "2 2" "3 4"; do
    n=$((n + 1))
    read -r hold_on clicks <<<"$row"
    log=$work/closed-end-$n.log
    release=$work/release-closed-end-$n
    start_program || return 1
    start_game "$log" --seed $((50 + n)) --hold-file "$(windows_path "$release")" --hold-on-click "$hold_on" ||
      return 1
    focus "$PROGRAM_WINDOW" || return 1
    press End
    wait_on_game "$log" grep -q ' stall ' "$log" || { fail "click $hold_on: End never got there"; return 1; }
    program_sent "WM_CLOSE on click $hold_on" "$log" --close || return 1
    has_event "$log" release && { fail "click $hold_on: the game's hold ended before the test let it go"; return 1; }
    touch "$release"
    wait_until 30 gone "$PROGRAM_PID" || { fail "click $hold_on: QuilloLLK did not end once the pair was over"; return 1; }
    status=0
    wait "$PROGRAM_PID" || status=$?
    ((status == 0)) || { fail "click $hold_on: QuilloLLK ended with exit $status: $(tr -d '\r' <"$work/program.out")"; return 1; }
    # Every click waits until the game has taken it, so with QuilloLLK gone
    # the log holds all it will ever get.
    [ "$(count_events "$log" click)" -eq "$clicks" ] ||
      { fail "closed on click $hold_on of End: the game got $(count_events "$log" click) clicks, not $clicks"; return 1; }
    check_run "$log" "End closed on click $hold_on" $((clicks / 2)) || return 1
    stop_game
  done
}

# QuilloLLK started with its main window refused, as by a system out of
# window handles: refuse-window.exe starts it with a WH_CBT hook of its own
# loaded into it that refuses to make the window. With no window the program
# could never be closed, so it must end at once, by itself, with status 1.
# refuse-window counts the windows its hook refused: exactly the one.
case_window_refused() {
  local out=$work/refuse-window.out pid status=0 said
  "$WINE" "$LLK_BIN/refuse-window.exe" QuilloLLKMainWindow "$(windows_path "$LLK_BIN/QuilloLLK.exe")" \
    >"$out" 2>&1 &
  pid=$!
  started_pids+=("$pid")
  # refuse-window itself ends the program after 60 s.
  wait_until 90 gone "$pid" || { fail "refuse-window still waits after 90 s"; return 1; }
  wait "$pid" || status=$?
  said=$(tr -d '\r' <"$out")
  ((status == 0)) ||
    { fail "QuilloLLK did not end by itself with its window refused (refuse-window exit $status): $said"; return 1; }
  [ "$(grep -c '^refused 1; exit 1$' <<<"$said")" -eq 1 ] ||
    { fail "with its window refused, QuilloLLK was expected to end with exit 1 (refused 1; exit 1), but: $said"; return 1; }
  pass "window refused: $said"
}

# Another program sends or posts QuilloLLK's window, and its hot-key label,
# what neither its controls nor the system would (send-click.exe --send or
# --post, one process per row): a WM_NOTIFY with no header, with an address in
# the sender's memory or one nobody's; a WM_COMMAND of other ids and codes, or
# naming no button or the wrong one; WM_HOTKEY of ids not QuilloLLK's; the
# label's own notification with QuilloLLK's ids; WM_USER+n and WM_APP+n. A
# message the system will not carry to another process counts as sent. After
# each row QuilloLLK still runs; once all have come, and a moment more, the
# game has had no click; then End, queued behind everything posted, clears
# the board as usual.
case_others_messages() {
  start_program || return 1
  start_game "$work/others.log" --seed 61 || return 1
  local row status out=$work/send-click.out
  while read -r row; do
    status=0
    # shellcheck disable=SC2086
    WINEDEBUG=fixme-all,err+all "$WINE" "$LLK_BIN/send-click.exe" 'Quillo连连看辅助1.0' $row >"$out" 2>&1 || status=$?
    if ((status != 0 && status != 3)); then
      fail "'$row' was not handled (send-click exit $status): $(tr -d '\r' <"$out"); QuilloLLK said: $(tr -d '\r' <"$work/program.out" | tail -n 3)"
      return 1
    fi
    ((status == 0)) || echo "'$row': $(tr -d '\r' <"$out")"
    program_alive || { fail "QuilloLLK did not survive '$row': $(tr -d '\r' <"$work/program.out")"; return 1; }
  done <<'ROWS'
--send 0 0x4E 1001 0
--send 0 0x4E 1001 header
--send 0 0x4E 1001 0x10
--post 0 0x4E 1001 0
--post 0 0x4E 1001 header
--post 0 0x4E 1001 0x10
--send 0 0x111 1003 0
--send 0 0x111 1003 @1004
--send 0 0x111 0x503EC @1004
--send 0 0x111 0x103EC 0
--send 0 0x111 1 0
--post 0 0x111 1004 0
--send 0 0x312 3 0x230000
--send 0 0x312 0 0x230000
--post 0 0x312 0xBFFF 0x230000
--send 1005 0x8001 1 0
--post 1005 0x8001 2 0x230000
--send 0 0x8001 2 0
--send 0 0x400 2 0
--send 0 0x401 2 header
--post 0 0x8000 1 0x10
--send 1005 0x401 1 0x10
ROWS
  quiet_for 1 "$work/others.log"
  [ "$(count_events "$work/others.log" click)" -eq 0 ] ||
    { fail "other programs' messages clicked the game: $(grep -c ' click ' "$work/others.log") clicks"; return 1; }
  program_alive || { fail "QuilloLLK did not survive the messages: $(tr -d '\r' <"$work/program.out")"; return 1; }
  focus "$GAME_WINDOW" || return 1
  press End
  expect_whole_run "$work/others.log" "End after other programs' messages" || return 1
  program_alive || { fail "QuilloLLK is gone after End"; return 1; }
}

# program_sent WHAT LOG ARGS...: another process sends QuilloLLK's window a
# message (send-click.exe with ARGS after the window's title) while the game
# of LOG holds on a click, and this returns once QuilloLLK has handled it: at
# once, since a command asked for meanwhile is held back and a close only
# stops the running one. Fails when a click reaches the held game meanwhile
# (the game logs "sent": a command run inside the held one), and with
# send-click's output when the message was not handled.
program_sent() {
  local what=$1 log=$2 out pid status=0
  shift 2
  out=$(mktemp "$work/send-click.XXXXXX")
  "$WINE" "$LLK_BIN/send-click.exe" "$PROGRAM_TITLE" "$@" >"$out" 2>&1 &
  pid=$!
  started_pids+=("$pid")
  # send-click itself gives up after 60 s without an answer.
  wait_until 90 handled_or_nested "$pid" "$log" || { fail "$what: send-click still waits after 90 s"; return 1; }
  if has_event "$log" sent; then
    fail "$what: a command ran inside the hung one: its click reached the game"
    return 1
  fi
  wait "$pid" || status=$?
  ((status == 0)) || { fail "$what was not handled (send-click exit $status): $(tr -d '\r' <"$out")"; return 1; }
}
handled_or_nested() { gone "$1" || has_event "$2" sent; }

# Many rounds of Home then End on a board the game deals again each time its
# last tile goes (so no further process is started per round), the keys going
# alternately through the game's window and QuilloLLK's. Nothing
# may crash, every round must play solve-board's pairs, and QuilloLLK's
# handles and private bytes must not grow.
case_soak() {
  local presses=${LLK_SOAK_PRESSES:-200}
  ((presses >= 2)) || { echo "soak: give 2 presses or more, not $presses"; return 2; }
  # The first rounds fill the heap and Wine's caches: the handles and private
  # bytes are first read after 10 of them, or after half the rounds of a
  # shorter soak (before the first, for a soak of one round).
  local rounds=$(((presses + 1) / 2)) warm_up
  warm_up=$((rounds / 2 < 10 ? rounds / 2 : 10))
  start_game "$work/soak.log" --seed 7 --refill || return 1
  start_program || return 1
  local per_round round before="" after
  per_round=$(pairs_expected "$work/soak.log")
  echo "soak: $rounds rounds of Home and End, $per_round pairs each"
  if ((warm_up == 0)); then
    before=$(program_stats)
    echo "soak: before the first round: $before"
  fi
  for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then focus "$GAME_WINDOW"; else focus "$PROGRAM_WINDOW"; fi ||
      { fail "round $round: the keyboard focus did not come"; break; }
    press Home
    press End
    if ! wait_on_game "$work/soak.log" has_removed "$work/soak.log" $((round * per_round)); then
      fail "round $round: $(count_events "$work/soak.log" remove) pairs removed, $((round * per_round)) expected, and nothing more for 30 s"
      break
    fi
    program_alive || { fail "round $round: QuilloLLK is gone"; break; }
    if ((round == warm_up)); then
      before=$(program_stats)
      echo "soak: after $round rounds: $before"
    fi
  done
  quiet_for 0.7 "$work/soak.log"
  after=$(program_stats)
  echo "soak: after $((round - 1)) rounds: $after"
  [ "$failures" -eq 0 ] || return 1

  # Every round played the same pairs, solve-board's, and nothing else.
  for ((round = 1; round <= rounds; round++)); do expected_pairs "$work/soak.log"; done >"$work/expected"
  removed_pairs "$work/soak.log" >"$work/removed"
  diff -q "$work/expected" "$work/removed" >/dev/null || { fail "soak: pairs differ from solve-board's order"; return 1; }
  [ "$(count_events "$work/soak.log" click)" -eq $((2 * rounds * per_round)) ] &&
    [ "$(awk '$2 ~ /^reject/' "$work/soak.log" | wc -l)" -eq 0 ] || { fail "soak: extra or rejected clicks"; return 1; }
  pass "soak: $((2 * rounds)) presses, $((rounds * per_round)) pairs in solve-board's order"

  # Tolerances: a handle or two that Wine opens late, and 512 KiB of private
  # memory, for the heap's growth in steps. A handle kept per command, or a
  # leak of 3 KB per press (a candidate list is 1.7 KB, and a run makes a
  # hundred), goes beyond them within the default 200 presses.
  local handles_before handles_after private_before private_after
  handles_before=$(stat_of handles "$before"); handles_after=$(stat_of handles "$after")
  private_before=$(stat_of private "$before"); private_after=$(stat_of private "$after")
  [ -n "$handles_before" ] && [ -n "$handles_after" ] && [ -n "$private_before" ] && [ -n "$private_after" ] ||
    { fail "soak: process-stats said '$before' and '$after'"; return 1; }
  if ((handles_after > handles_before + 2)); then
    fail "soak: QuilloLLK's handles grew from $handles_before to $handles_after"
  elif ((private_after > private_before + 512 * 1024)); then
    fail "soak: QuilloLLK's private bytes grew from $private_before to $private_after"
  else
    pass "soak: handles $handles_before -> $handles_after, private bytes $private_before -> $private_after"
  fi
}

run_case "$@"
