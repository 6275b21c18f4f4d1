#!/usr/bin/env bash
# Checks of the test harness itself: what it leaves of a contributor's
# machine. Run by ctest --preset harness (tests/CMakeLists.txt), after the
# win64 tree is built (scripts/test builds it first).
#
#   tests/harness/checks.sh CASE
#
#   no_tests            every test preset fails when its filter matches no test
#   contributor_prefix  with WINEPREFIX and DISPLAY naming a contributor's own
#                       prefix and display, in which a Wine program of theirs
#                       runs, a Wine session and an end-to-end case in it leave
#                       that prefix unchanged and that program running, and no
#                       window of ours ever shows on that display
#   interrupted         a case killed as ctest's timeout kills it, then the
#                       session's owner killed as a Ctrl-C ends ctest: nothing
#                       of the run is left (no process, no file of ours in
#                       /tmp, nothing of its X display, no mount, no binfmt
#                       entry of ours)
#   stale_records       a process of someone else's, whose pid the records of
#                       an earlier session name, outlives a session's start,
#                       a command in it and its stop
#   second_run          a second run in a tree whose session is in use (a
#                       second ctest, the demo, the soak): its start fails at
#                       once, naming the first's owner, its run and stop touch
#                       nothing, and the first's session and case go on
#   owner_gone          a start that finds the session's lock held but its
#                       owner gone (ended, or its pid another process's now)
#                       waits for the session to go, then starts its own
#   guardian_ends       the guardian tears the session down however it ends:
#                       an error of its own after ready (its log in English),
#                       a TERM, its owner killed with kill -9
#   folder_with_space   a clone of HEAD under a folder named with a space and
#                       Chinese characters builds what an end-to-end case
#                       needs, and that case passes there, with the session's
#                       start and stop around it, as ctest --preset win64 runs
#                       them
#   waits               a wait bounded by progress lasts while the programs
#                       get on, however long, and fails soon after they stop
#   prefix_store        a booted prefix is made once for each Wine and boot
#                       recipe, and copied; two sessions starting at once
#                       take turns; a new Wine or recipe boots afresh
#   server_folders      the folder Debian's Wine keeps in /tmp for a prefix's
#                       server goes with the prefix: a prefix booted for the
#                       store, a session's prefix replaced, a prefix the checks
#                       remove; the contributor's own folders beside it stay
#   loader_layout       what $WINE starts (scripts/lib/wine) runs without
#                       address randomization, with its arguments and
#                       environment as given and no TMPDIR; and still starts
#                       where the system refuses that
#
# The sessions here are named ones of the win64 tree (LLK_WINE_SESSION), so
# that they never meet a session ctest --preset win64 may be running.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
. scripts/lib/wine-session.sh
tree=$root/build/win64
work=$tree/harness-checks
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

[ -f "$tree/wine-session.conf" ] && [ -f "$tree/bin/QuilloLLK.exe" ] ||
  { echo "FAIL: build the win64 preset first (cmake --preset win64 && cmake --build --preset win64)"; exit 1; }
read_session_conf "$tree/wine-session.conf" || exit 1

# ---- no_tests

case_no_tests() {
  local preset status
  mkdir -p "$work/no-tests"
  # A copy of the win64 tree's test list, so that the run touches none of the
  # tree's own logs; each preset with the same filter that matches nothing.
  cp "$tree/CTestTestfile.cmake" "$work/no-tests/"
  for preset in $(sed -n '/"testPresets"/,$ s/^ *"name": "\([^"]*\)".*/\1/p' CMakePresets.json); do
    status=0
    ctest --preset "$preset" --test-dir "$work/no-tests" -R '^no test has this name$' >"$work/no-tests/$preset.out" 2>&1 ||
      status=$?
    if ((status == 0)); then
      fail "ctest --preset $preset with a filter that matches no test exited 0: $(tr '\n' ' ' <"$work/no-tests/$preset.out")"
    else
      pass "ctest --preset $preset with a filter that matches no test fails (exit $status)"
    fi
  done
}

# ---- a contributor's own display and prefix

# user_display: an X display standing for the contributor's, USER_DISPLAY.
user_display() {
  Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp 5>"$1/display" >/dev/null 2>&1 &
  USER_XVFB=$!
  wait_until 10 test -s "$1/display" || { fail "no Xvfb for the contributor's display"; return 1; }
  USER_DISPLAY=":$(head -n1 "$1/display")"
}

# The contributor's Wine environment, as they would have it exported: their
# prefix and display, Wine's messages off (but where quietly keeps its error
# lines) and its menu builder off. their_environment exports it; theirs
# COMMAND... runs a Wine command of theirs in it, without TMPDIR as Wine runs
# in our sessions, so that it meets their own server.
their_environment() {
  export WINEPREFIX=$user_prefix DISPLAY=$USER_DISPLAY WINEDEBUG=${WINEDEBUG:--all}
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
}
theirs() { (their_environment && exec env -u TMPDIR "$@"); }

# Our windows, were any on the contributor's display.
ours_on() { DISPLAY=$1 xdotool search --name 'Quillo|连连看' 2>/dev/null | head -n 3; }

# Processes of a session of ours (they carry its mark) that use their prefix
# are looked for too. A session in their prefix also leaves our settings in
# it: in their server's registry, or, where its programs did not find their
# server (Debian's Wine looks for it under TMPDIR), in their files, written by
# a second server on their prefix as it ends, unseen by theirs.

case_contributor_prefix() {
  local dir=$work/contributor user_prefix their_server notepad watcher status=0
  forget_server_folder "$dir/their-prefix"
  rm -rf "$dir"
  mkdir -p "$dir"
  user_prefix=$dir/their-prefix
  trap 'end_theirs' RETURN
  user_display "$dir" || return 1
  # Their prefix (a fresh one, made by wineboot under their settings, not by
  # our session) and a program of theirs in it, on their display.
  quietly "booting the contributor's prefix" theirs "$LLK_WINE" wineboot -i ||
    { fail "the contributor's prefix could not be made"; return 1; }
  # Wine writes a prefix's registry files when its server ends, or at the
  # server's periodic save, 30 s or more after the boot; a program of theirs
  # started at once would keep the boot's server, and the files would then
  # come in the middle of our session, or after the check. So the boot's
  # server is let end first: their files are there before our session
  # starts, and what is in them at the end was written by their server or by
  # a second one.
  local waited=0
  theirs timeout 120 wineserver -w || waited=$?
  [ -s "$user_prefix/user.reg" ] && [ -s "$user_prefix/system.reg" ] ||
    { fail "their prefix has no registry files once its boot's server ended (wineserver -w: exit $waited): $(ls -A "$user_prefix" 2>&1 | tr '\n' ' ')"; return 1; }
  (their_environment && exec env -u TMPDIR "$LLK_WINE" notepad.exe >"$dir/notepad.out" 2>&1) &
  notepad=$!
  wait_until 120 eval '[ -n "$(DISPLAY=$USER_DISPLAY xdotool search --onlyvisible --name "Notepad|记事本" 2>/dev/null)" ]' ||
    { fail "their notepad did not come up: $(cat "$dir/notepad.out")"; return 1; }
  their_server=$(marked_processes --command '(^|/)wineserver' "WINEPREFIX=$user_prefix")
  [ -n "$their_server" ] || { fail "their prefix has no wineserver running"; return 1; }

  # Our session and a case in it, with their WINEPREFIX and DISPLAY exported;
  # meanwhile their display is watched for windows of ours.
  (while :; do
    ours_on "$USER_DISPLAY" >>"$dir/seen"
    marked_processes --lines LLK_SESSION_MARK= "WINEPREFIX=$user_prefix" >>"$dir/in-their-prefix"
    sleep 0.2
  done) &
  watcher=$!
  seed_prefix harness-contributor
  (
    their_environment
    export LLK_WINE_SESSION=harness-contributor
    scripts/wine-session start "$tree" >"$dir/session.out" 2>&1 &&
      scripts/wine-session run "$tree" bash tests/win32/end_to_end.sh home_and_buttons >"$dir/case.out" 2>&1
    status=$?
    scripts/wine-session stop "$tree" >>"$dir/session.out" 2>&1
    exit "$status"
  ) || status=$?
  kill "$watcher" 2>/dev/null
  wait "$watcher" 2>/dev/null
  ((status == 0)) || fail "the case in our session failed (exit $status): $(tail -n 5 "$dir/case.out" "$dir/session.out" | tr '\n' ' ')"

  if running "$notepad" && [ -n "$(DISPLAY=$USER_DISPLAY xdotool search --onlyvisible --name 'Notepad|记事本' 2>/dev/null)" ]; then
    pass "their Wine program still runs, its window still shown"
  else
    fail "their Wine program was ended"
  fi
  [ "$(marked_processes --command '(^|/)wineserver' "WINEPREFIX=$user_prefix")" = "$their_server" ] && pass "their wineserver ($their_server) still runs" ||
    fail "their wineserver $their_server was ended"
  [ ! -s "$dir/in-their-prefix" ] && pass "no program of our session used their prefix" ||
    fail "programs of our session used their prefix: $(sort -u "$dir/in-their-prefix" | head -n 5 | tr '\n' ';')"
  # What a session writes into the prefix it uses: the frames and font links,
  # asked of their server, and in their prefix's files, where a second
  # server on it would have written them as it ended. (Their own server
  # does not overwrite them: it writes out only keys it has changed.) Wine
  # puts its own links for Tahoma back whenever a program starts under
  # another code page, as these queries do; those for MS Shell Dlg stay.
  local ours='Decorated\|wqy-microhei\.ttc,WenQuanYi'
  if [ ! -s "$user_prefix/user.reg" ] || [ ! -s "$user_prefix/system.reg" ]; then
    fail "their prefix has no registry files: $(ls -A "$user_prefix" 2>&1 | tr '\n' ' ')"
  elif grep -H "$ours" "$user_prefix"/*.reg >"$dir/their-files.out" 2>&1; then
    fail "our settings are in their prefix's files: $(tr -d '\r' <"$dir/their-files.out" | tr '\n' ' ')"
  else
    pass "none of our settings is in their prefix's files"
  fi
  theirs "$LLK_WINE" reg query 'HKCU\Software\Wine\X11 Driver' >"$dir/their-x11.out" 2>&1
  theirs "$LLK_WINE" reg query 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' >>"$dir/their-x11.out" 2>&1
  if grep -q "$ours" "$dir/their-x11.out"; then
    fail "our settings are in their prefix: $(grep "$ours" "$dir/their-x11.out" | tr -d '\r' | tr '\n' ' ')"
  else
    pass "none of our settings is in their prefix's registry, as their server has it"
  fi
  [ ! -s "$dir/seen" ] && pass "no window of ours showed on their display" ||
    fail "windows of ours showed on their display: $(sort -u "$dir/seen" | tr '\n' ' ')"

}

# What stood for the contributor's, ended whichever way the case ends.
end_theirs() {
  trap - RETURN
  [ -z "${notepad:-}" ] || kill "$notepad" 2>/dev/null
  theirs wineserver -k >/dev/null 2>&1
  theirs timeout 30 wineserver -w >/dev/null 2>&1
  [ -z "${USER_XVFB:-}" ] || { kill "$USER_XVFB" 2>/dev/null; wait "$USER_XVFB" 2>/dev/null; }
  remove_prefix "$user_prefix"
}

# remove_prefix PREFIX: a prefix a check made, removed once its server has
# ended, with the folder Wine kept in /tmp for that server.
remove_prefix() { forget_server_folder "$1"; rm -rf "$1"; }

# seed_prefix NAME: the named session's prefix starts as a copy of the tree's
# own, when that one has been booted: a first boot takes a minute or more.
seed_prefix() {
  [ ! -d "$tree/$1/prefix" ] && [ -f "$tree/wine-session/prefix/system.reg" ] || return 0
  mkdir -p "$tree/$1"
  cp -a "$tree/wine-session/prefix" "$tree/$1/prefix"
}

# ---- interrupted runs

# What of a run could be left, one thing a line, by the names a run of ours
# gives them: in /tmp, files of ours (scripts/lib/tmp.sh names them quillo-*,
# and keeps them under build/; what lands in /tmp is a fault); mounts; our
# binfmt_misc entries. Other programs' files come and go in /tmp meanwhile,
# and Wine keeps its server folder for a prefix there (wine-XXXXXX in
# Debian's Wine, its name kept in the prefix; .wine-UID upstream), as for any
# Wine program: neither is looked at here (the session's prefix, and with it
# its folder, is kept; server_folders checks that the folder of a prefix
# removed or replaced goes). The session's X display is checked by
# the socket its own server listened on (x_sockets).
machine_state() {
  ls -A /tmp | grep '^quillo' | sed 's|^|/tmp/|'
  sed 's/^[0-9]* [0-9]* //' /proc/self/mountinfo | sed 's/^/mount /'
  ls /proc/sys/fs/binfmt_misc 2>/dev/null | grep '^quillollk' | sed 's/^/binfmt /'
}

# x_sockets PID: the X sockets in /tmp that process PID listens on (Xvfb
# started with -displayfd makes no lock file; its socket is how its display
# shows in /tmp).
x_sockets() {
  local inodes
  inodes=" $(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | tr -dc '0-9\n' | tr '\n' ' ')"
  awk -v inodes="$inodes" 'index(inodes, " " $7 " ") && $8 ~ "^/tmp/\\.X11-unix/" { print $8 }' /proc/net/unix | grep .
}

# socket_left PATH...: each PATH that is still there with nothing listening
# on it (a server that took the same display since has its own socket there).
socket_left() {
  local path
  for path in "$@"; do
    [ -e "$path" ] && ! awk -v path="$path" '$8 == path { found = 1 } END { exit !found }' /proc/net/unix && echo "$path"
  done
}

# Processes carrying a session's mark: our programs, Wine's, Xvfb, and the
# scripts run in the session.
marked() { marked_processes --lines "LLK_SESSION_MARK=$1"; }

case_interrupted() {
  local dir=$work/interrupted before owner case_pid mark left
  rm -rf "$dir"
  mkdir -p "$dir"
  before=$(machine_state)
  export LLK_WINE_SESSION=harness-interrupted
  seed_prefix "$LLK_WINE_SESSION"
  # The session's owner stands for ctest, and so for the commands run in it.
  sleep 3600 &
  owner=$!
  export LLK_SESSION_OWNER=$owner
  scripts/wine-session start "$tree" >"$dir/session.out" 2>&1 ||
    { fail "the session did not start: $(cat "$dir/session.out")"; kill "$owner"; return 1; }
  mark=$(sed -n 's/^export LLK_SESSION_MARK=//p' "$tree/$LLK_WINE_SESSION/env")
  local xvfb sockets
  xvfb=$(marked "$mark" | awk '$2 ~ /Xvfb$/ { print $1; exit }')
  sockets=$(x_sockets "$xvfb") || fail "the session's Xvfb (pid ${xvfb:-none}) listens on no X socket in /tmp"

  # A case killed as ctest's timeout kills it: no EXIT trap runs, its
  # QuilloLLK and its game stay; the next command in the session ends them.
  scripts/wine-session run "$tree" bash tests/harness/checks.sh hold >"$dir/case.out" 2>&1 &
  case_pid=$!
  wait_until 120 grep -q '^held' "$dir/case.out" ||
    fail "the case never had its programs up: $(tail -n 5 "$dir/case.out" | tr '\n' ' ')"
  kill -KILL "$case_pid"
  wait "$case_pid" 2>/dev/null
  [ -n "$(marked "$mark" | grep QuilloLLK.exe)" ] || fail "the killed case left no QuilloLLK behind: the check shows nothing"
  scripts/wine-session run "$tree" true >"$dir/next.out" 2>&1 || fail "the next command in the session failed: $(cat "$dir/next.out")"
  left=$(marked "$mark" | grep -E 'QuilloLLK.exe|practice-game.exe --log')
  [ -z "$left" ] && pass "the next command in the session ended what the killed case left" ||
    fail "the killed case's programs still run after the next command: $left"

  # Another case, then the owner killed, as a Ctrl-C or a kill ends ctest:
  # the guardian tears the session down by itself.
  scripts/wine-session run "$tree" bash tests/harness/checks.sh hold >"$dir/case2.out" 2>&1 &
  case_pid=$!
  wait_until 120 grep -q '^held' "$dir/case2.out" ||
    fail "the second case never had its programs up: $(tail -n 5 "$dir/case2.out" | tr '\n' ' ')"
  kill -KILL "$owner"
  kill -INT "$case_pid"
  wait "$owner" 2>/dev/null
  # The interrupted case ends only when the teardown ends what it runs: its
  # wait is bounded, so that a teardown that never comes fails the check.
  if ! wait_until 90 eval '[ -z "$(marked "$mark")" ]'; then
    fail "still running 90 s after the owner ended: $(marked "$mark")"
    scripts/wine-session stop "$tree" >>"$dir/session.out" 2>&1
  fi
  wait_until 30 gone "$case_pid" || { fail "the interrupted case still runs"; kill -KILL "$case_pid"; }
  wait "$case_pid" 2>/dev/null
  wait_until 30 eval '[ ! -e "$tree/$LLK_WINE_SESSION/tmp" ]' || fail "the session's temporary files stayed: $(ls "$tree/$LLK_WINE_SESSION/tmp")"
  # What is there now and was not before (others may remove things meanwhile).
  local added
  added=$(comm -13 <(sort <<<"$before") <(machine_state | sort))
  # shellcheck disable=SC2086
  added=$(printf '%s\n' "$added" "$(socket_left $sockets)" | grep .)
  if [ -z "$added" ]; then
    pass "nothing of the run is left: no process of the session, no file of ours in /tmp, not the X socket of its display ($sockets), no new mount or binfmt_misc entry of ours"
  else
    fail "the run left: $(tr '\n' ' ' <<<"$added")"
  fi
  unset LLK_WINE_SESSION LLK_SESSION_OWNER
}

# ---- a folder whose name has a space and Chinese characters

# The clone lives in the build tree, in a folder of its own that goes
# whichever way the check ends (one that a kill -9 left is removed first).
# Only what the case needs is built: the exe, the practice game (the session
# keeps Wine's desktop up with it) and the host tools (solve-board). Its
# build's and ctest's output stay in the check's own folder, outside the
# clone.
case_folder_with_space() {
  local dir=$work/folder-with-space base="$root/build/tmp/我的 项目" clone
  clone=$base/QuilloLLK
  forget_server_folder "$clone/build/win64/wine-session/prefix"
  rm -rf "$dir" "$base"
  mkdir -p "$dir" "$base"
  spaced_base=$base spaced_clone=$clone
  trap 'end_spaced_clone' RETURN
  trap 'end_spaced_clone; exit 1' INT TERM HUP
  { git clone -q --no-checkout --no-hardlinks "$root" "$clone" &&
    git -C "$clone" checkout -q --detach "$(git rev-parse HEAD)"; } >"$dir/clone.out" 2>&1 ||
    { fail "a clone of HEAD into '$clone' failed: $(cat "$dir/clone.out")"; return 1; }
  (
    cd "$clone" &&
      cmake --preset win64 &&
      cmake --build --preset win64 --target QuilloLLK practice-game host-solve-board
  ) >"$dir/build.out" 2>&1 ||
    { fail "the clone under '$base' did not configure and build: $(tail -n 15 "$dir/build.out" | tr '\n' ' ')"; return 1; }
  # The clone's prefix starts as a copy of this tree's, when that one has
  # been booted: a first boot takes a minute or more.
  if [ -f "$tree/wine-session/prefix/system.reg" ]; then
    mkdir -p "$clone/build/win64/wine-session"
    cp -a "$tree/wine-session/prefix" "$clone/build/win64/wine-session/prefix"
  fi
  # A case whose board file, log and hold files all lie under that folder.
  if (cd "$clone" && ctest --preset win64 -R '^win32\.EndToEnd\.end_clears$') >"$dir/ctest.out" 2>&1; then
    pass "in '$clone': $(grep -E '^[0-9]+% tests passed' "$dir/ctest.out")"
  else
    fail "ctest in '$clone' failed:"
    sed 's/^/  | /' "$dir/ctest.out"
    for log in "$clone/build/win64/wine-session/session.log" "$clone/build/win64/Testing/Temporary/LastTest.log"; do
      [ -f "$log" ] && { echo "  $log:"; tr -d '\r' <"$log" | tail -n 40 | sed 's/^/  | /'; }
    done
  fi
}

# The clone goes, after its session (which its own ctest stopped, or its
# guardian tore down as that ctest ended).
end_spaced_clone() {
  trap - RETURN INT TERM HUP
  [ -d "$spaced_clone/build/win64" ] && "$spaced_clone/scripts/wine-session" stop "$spaced_clone/build/win64" >/dev/null 2>&1
  forget_server_folder "$spaced_clone/build/win64/wine-session/prefix"
  rm -rf "$spaced_base"
  return 0
}

# hold: inside a session, the practice game and QuilloLLK, then a wait that
# only a kill ends: a case as ctest's timeout finds it.
case_hold() {
  work=$(scratch_dir hold)
  start_game "$work/game.log" --seed 3 || return 1
  start_program || return 1
  echo "held: game $GAME_PID, QuilloLLK $PROGRAM_PID"
  sleep 3600
}

# ---- the session's lock and its owner
#
# These checks take turns with one named session (harness-lifecycle), whose
# prefix is copied once from the tree's own.

# session_mark: the mark of the named session that is up, from its env.
session_mark() { sed -n 's/^export LLK_SESSION_MARK=//p' "$tree/$LLK_WINE_SESSION/env" 2>/dev/null; }
# session_down: nothing carries MARK, and the session's lock is free.
session_down() {
  [ -z "$(marked "$1")" ] && flock -n -s "$tree/$LLK_WINE_SESSION/lock" true
}

case_stale_records() {
  local dir=$work/stale session stranger stranger_id status=0
  rm -rf "$dir"
  mkdir -p "$dir"
  export LLK_WINE_SESSION=harness-lifecycle
  session=$tree/$LLK_WINE_SESSION
  seed_prefix "$LLK_WINE_SESSION"
  # A process of someone else's: no mark, in no session. Its pid is in every
  # record with a pid that an earlier session of the folder could have left
  # (a guardian's pid, the Xvfb's, the owner's), as when the kernel has given
  # a pid of that session's to this process.
  sleep 600 &
  stranger=$!
  stranger_id=$(process_identity "$stranger")
  mkdir -p "$session"
  echo "$stranger" >"$session/guardian.pid"
  echo "xvfb=$stranger" >>"$session/state"
  printf '%s\npid %s: sleep 600\n' "$stranger_id" "$stranger" >"$session/owner"
  {
    scripts/wine-session start "$tree" &&
      scripts/wine-session run "$tree" true &&
      scripts/wine-session stop "$tree"
  } >"$dir/session.out" 2>&1 || status=$?
  ((status == 0)) || fail "the session's start, a command and its stop failed (exit $status): $(tail -n 8 "$dir/session.out" | tr '\n' ' ')"
  if process_lives "$stranger_id"; then
    pass "the process whose pid the old records named still runs"
    kill "$stranger"
  else
    wait "$stranger"
    fail "the process whose pid the old records named was ended (exit $?): $(grep -i 'guardian\|killed' "$dir/session.out" | tr '\n' ' ')"
  fi
  wait "$stranger" 2>/dev/null
  rm -f "$session/guardian.pid"
  unset LLK_WINE_SESSION
}

# recording_waits FILE COMMAND...: COMMAND, with each wait that it or what
# it starts makes written to FILE as the wait begins: a `sleep`, or a `flock`
# that blocks (one without -n). The session's scripts wait by nothing else
# (wait_until and take_lock poll with sleep). So whether a command waited is
# a count, not a time: one that waits for nothing writes nothing, however
# slow the machine, and one that waits writes a line, however fast.
recording_waits() {
  local record=$1
  shift
  make_wait_recorders "$work/wait-recorders" || return 1
  : >"$record"
  LLK_WAITS_RECORD=$record PATH="$work/wait-recorders:$PATH" "$@"
}

# The recorders stand first in PATH for sleep and flock, and run the real
# ones. They stay for as long as the checks' folder: a session started
# meanwhile runs them for its whole life.
make_wait_recorders() {
  local dir=$1
  [ -x "$dir/sleep" ] && [ -x "$dir/flock" ] && return 0
  mkdir -p "$dir" || return 1
  {
    printf '#!/bin/bash\nreal=%q\n' "$(type -P sleep)"
    cat <<'EOF'
echo "sleep $*" >>"${LLK_WAITS_RECORD:-/dev/null}"
exec "$real" "$@"
EOF
  } >"$dir/sleep"
  {
    printf '#!/bin/bash\nreal=%q\n' "$(type -P flock)"
    cat <<'EOF'
# It blocks unless an option before the lock's file or fd says -n.
for arg; do
  case $arg in
    --nonblock | --nb) exec "$real" "$@" ;;
    --*) ;;
    -*n*) exec "$real" "$@" ;;
    -*) ;;
    *) break ;;
  esac
done
echo "flock $*" >>"${LLK_WAITS_RECORD:-/dev/null}"
exec "$real" "$@"
EOF
  } >"$dir/flock"
  chmod +x "$dir/sleep" "$dir/flock"
}

# second_comes HOW: a second run tries the tree's session, from this shell,
# which is not the first run's owner: start (a second ctest's start fixture),
# run, stop (its cases, its cleanup fixture) or in_wine_session (the demo,
# the soak, the benchmarks). Fails when what it tried succeeded.
second_comes() {
  case $1 in
    start) scripts/wine-session start "$tree" ;;
    run) scripts/wine-session run "$tree" touch "$work/second/ran" ;;
    stop) scripts/wine-session stop "$tree" ;;
    in_wine_session) in_wine_session "$tree" --quiet -- touch "$work/second/ran" ;;
  esac
  (($? != 0))
}

case_second_run() {
  local dir=$work/second first first_cmd mark case_pid case_id how out
  rm -rf "$dir"
  mkdir -p "$dir"
  export LLK_WINE_SESSION=harness-lifecycle
  seed_prefix "$LLK_WINE_SESSION"
  # The first run's owner (standing for its ctest), its session, and a case
  # of it that runs when the second run comes.
  sleep 3600 &
  first=$!
  first_cmd="pid $first: sleep 3600"
  LLK_SESSION_OWNER=$first scripts/wine-session start "$tree" >"$dir/first.out" 2>&1 ||
    { fail "the first run's session did not start: $(tail -n 8 "$dir/first.out" | tr '\n' ' ')"; kill "$first"; return 1; }
  mark=$(session_mark)
  LLK_SESSION_OWNER=$first scripts/wine-session run "$tree" bash -c 'echo held; exec sleep 3600' >"$dir/case.out" 2>&1 &
  wait_until 30 grep -q '^held' "$dir/case.out" || fail "the first run's case did not start: $(cat "$dir/case.out")"
  case_pid=$(marked_processes --command '^sleep 3600' "LLK_SESSION_MARK=$mark" LLK_CASE_MARK=)
  case_id=$(process_identity "$case_pid")

  # Each is refused at once: while the first's owner runs, nothing can come
  # of a wait, so none waits (the 120 s that a session whose owner has ended
  # is given to tear down, say), and a start says the session is in use.
  for how in start run stop in_wine_session; do
    out=$dir/second-$how.out
    if ! recording_waits "$dir/waits-$how" second_comes "$how" >"$out" 2>&1; then
      fail "the second run's $how succeeded in the first's session: $(tail -n 5 "$out" | tr '\n' ' ')"
    elif [ -s "$dir/waits-$how" ]; then
      fail "the second run's $how waited before it was refused ($(wc -l <"$dir/waits-$how") waits, the first: $(head -n 1 "$dir/waits-$how")): $(tail -n 3 "$out" | tr '\n' ' ')"
    elif { [ "$how" = start ] || [ "$how" = in_wine_session ]; } && ! grep -qF "is in use by $first_cmd" "$out"; then
      fail "the second run's $how did not say that the first run's owner ($first_cmd) has the session in use: $(tr '\n' ' ' <"$out")"
    elif [ "$how" = stop ] && ! grep -qF "$first_cmd" "$out"; then
      fail "the second run's stop did not name the first run's owner ($first_cmd): $(tr '\n' ' ' <"$out")"
    else
      pass "the second run's $how was refused at once: $(grep -m1 'wine-session:' "$out")"
    fi
  done
  [ ! -e "$dir/ran" ] && pass "no command of the second run ran in the first's session" ||
    fail "a command of the second run ran in the first's session"
  if [ "$(session_mark)" = "$mark" ] && process_lives "$case_id"; then
    pass "the first run's session and its case still run"
  else
    fail "the first run's session or case was ended: mark $mark, now $(session_mark); the case $(process_lives "$case_id" && echo runs || echo ended)"
  fi
  out=$(LLK_SESSION_OWNER=$first scripts/wine-session run "$tree" sh -c 'echo "$LLK_SESSION_MARK"' 2>&1)
  [ "$out" = "$mark" ] || [ "$(tail -n1 <<<"$out")" = "$mark" ] &&
    pass "a command of the first run still runs in its session" ||
    fail "a command of the first run did not run in its session (mark $mark): $out"
  LLK_SESSION_OWNER=$first scripts/wine-session stop "$tree" >>"$dir/first.out" 2>&1
  kill "$first"
  wait "$first" 2>/dev/null
  unset LLK_WINE_SESSION
}

# owner_gone: the session's lock still held, as while its guardian tears it
# down, and its recorded owner gone: ended, or its pid given since to
# another process (the same pid, another start time), which must count as
# ended too. A second run's start waits for the lock instead of refusing,
# and once the lock is free starts its own session. This shell holds the
# lock itself (fd 7), standing for that guardian: it lets go when the check
# says, and the kernel lets go however the check ends. Whether the start
# waited is counted (recording_waits), not timed: it is let have the lock
# only once it has begun to wait, so a start that refuses at once cannot
# pass, however the two are scheduled.
case_owner_gone() {
  local dir=$work/owner-gone session row gone gone_id gone_name stranger stranger_id pid start second second_id starter out
  rm -rf "$dir"
  mkdir -p "$dir"
  export LLK_WINE_SESSION=harness-lifecycle
  session=$tree/$LLK_WINE_SESSION
  seed_prefix "$LLK_WINE_SESSION"
  mkdir -p "$session"
  # Someone else's process, given the pid of an owner that has ended.
  sleep 3600 &
  stranger=$!
  stranger_id=$(process_identity "$stranger")
  for row in ended pid_reused; do
    case $row in
      ended)
        sleep 3600 &
        gone=$!
        gone_id=$(process_identity "$gone") gone_name=$(process_named "$gone")
        kill "$gone"
        wait "$gone" 2>/dev/null
        ;;
      pid_reused)
        read -r pid start <<<"$stranger_id"
        gone_id="$pid $((start - 1))" gone_name="pid $pid: ctest --preset win64"
        ;;
    esac
    out=$dir/$row.out
    sleep 3600 &
    second=$!
    second_id=$(process_identity "$second")
    exec 7>>"$session/lock"
    if ! flock -n 7; then
      fail "$row: a session of $session is up already: $(head -n 2 "$session/owner" 2>/dev/null | tr '\n' ' ')"
      exec 7>&-
      kill "$second"
      continue
    fi
    printf '%s\n%s\n' "$gone_id" "$gone_name" >"$session/owner"
    rm -f "$dir/$row.status"
    { recording_waits "$dir/waits-$row" env LLK_SESSION_OWNER="$second" scripts/wine-session start "$tree"
      echo $? >"$dir/$row.status"; } 7>&- >"$out" 2>&1 &
    starter=$!
    wait_until 300 eval '[ -s "$dir/waits-$row" ] || [ -e "$dir/$row.status" ]'
    if [ ! -s "$dir/waits-$row" ]; then
      fail "$row: the start did not wait for a session whose owner ($gone_name) is gone: $(tr '\n' ' ' <"$out")"
      exec 7>&-
      wait "$starter"
    else
      pass "$row: the start waits for the session whose owner ($gone_name) is gone: $(head -n 1 "$dir/waits-$row")"
      exec 7>&-
      wait "$starter"
      if [ "$(cat "$dir/$row.status")" = 0 ] && [ "$(head -n 1 "$session/owner")" = "$second_id" ] &&
        [ -e "$session/ready" ]; then
        pass "$row: once the lock was free, the start started its session"
      else
        fail "$row: the start did not start its session once the lock was free (exit $(cat "$dir/$row.status" 2>/dev/null)): $(tail -n 8 "$out" | tr '\n' ' ')"
      fi
    fi
    LLK_SESSION_OWNER=$second scripts/wine-session stop "$tree" >>"$out" 2>&1
    kill "$second"
    wait "$second" 2>/dev/null
  done
  if process_lives "$stranger_id"; then
    pass "the process given the gone owner's pid still runs"
  else
    fail "the process given the gone owner's pid was ended"
  fi
  kill "$stranger"
  wait "$stranger" 2>/dev/null
  unset LLK_WINE_SESSION
}

# guardian_end HOW OWNER: ends the guardian of the named session HOW.
guardian_end() {
  case $1 in
    error) touch "$work/guardian-ends/fault" ;;   # the file LLK_SESSION_FAULT names
    term) kill -TERM $(marked_processes --command 'wine-session guard' "LLK_SESSION_MARK=$(session_mark)") ;;
    owner_killed) kill -KILL "$2"; wait "$2" 2>/dev/null ;;
  esac
}

case_guardian_ends() {
  local dir=$work/guardian-ends how owner mark log fault
  rm -rf "$dir"
  mkdir -p "$dir"
  export LLK_WINE_SESSION=harness-lifecycle
  seed_prefix "$LLK_WINE_SESSION"
  log=$tree/$LLK_WINE_SESSION/session.log
  for how in error term owner_killed; do
    sleep 3600 &
    owner=$!
    fault=""
    [ "$how" != error ] || fault=$dir/fault
    rm -f "$dir/fault"
    LLK_SESSION_FAULT=$fault LLK_SESSION_OWNER=$owner scripts/wine-session start "$tree" >"$dir/$how.out" 2>&1 ||
      { fail "$how: the session did not start: $(tail -n 8 "$dir/$how.out" | tr '\n' ' ')"; kill "$owner"; continue; }
    mark=$(sed -n 's/^wine-session: the session.s mark is //p' "$log")
    guardian_end "$how" "$owner"
    if wait_until 90 session_down "$mark"; then
      pass "$how: the session was torn down: $(grep 'the guardian ends' "$log")"
    else
      fail "$how: the session is still up 90 s later: $(marked "$mark" | head -n 5 | tr '\n' ';') $(tail -n 3 "$log" | tr '\n' ' ')"
    fi
    if [ "$how" = error ]; then
      # The log names the tree, whose folders may have Chinese names: only
      # what is left once the tree's path is taken out must be English.
      local words
      words=$(<"$log")
      words=${words//"$root"/}
      grep -q 'no_such_value: unbound variable' <<<"$words" && ! grep -qP '[^\x00-\x7F]' <<<"$words" &&
        pass "$how: the guardian's log says why in English" ||
        fail "$how: the guardian's log does not say why in English: $(grep -i 'no_such_value' "$log")"
    fi
    kill "$owner" 2>/dev/null
    wait "$owner" 2>/dev/null
  done
  unset LLK_WINE_SESSION
}

# ---- waits

# A writer that adds a line to a log every second, for SECONDS seconds, then
# stops; the target is met when the log holds LINES lines.
case_waits() {
  local row lines writes expected started took writer log=$work/waits.log status
  mkdir -p "$work"
  # lines met, the writer's seconds, the expected outcome of a wait whose
  # stall is 3 s.
  for row in "6 8 met" "100 0 stalled" "100 4 stalled"; do
    read -r lines writes expected <<<"$row"
    : >"$log"
    (for ((i = 0; i < writes; i++)); do sleep 1; echo "line $i" >>"$log"; done) &
    writer=$!
    started=$SECONDS status=met
    wait_progressing 3 eval '[ "$(wc -l <"$log")" -ge '"$lines"' ]' -- log_lines "$log" || status=stalled
    took=$((SECONDS - started))
    kill "$writer" 2>/dev/null
    wait "$writer" 2>/dev/null
    if [ "$status" != "$expected" ]; then
      fail "a writer of $writes s, $lines lines wanted: the wait $status after $took s, not $expected"
    elif [ "$status" = stalled ] && ((took < writes + 3 || took > writes + 5)); then
      fail "a writer of $writes s: the wait ended $took s in, not 3 to 5 s after the last line"
    else
      pass "a writer of $writes s, $lines lines wanted: the wait $status after $took s"
    fi
  done
}

# ---- booted prefixes, made once

# The store of booted prefixes (prefix_from_store, scripts/lib/wine-session.sh)
# with a loader that only prints its version and a boot that only counts, in
# a store of this check's own: two sessions' prefixes asked for at once are
# booted once and both copied; a prefix made from the same KEY is kept; a new
# Wine version, or another boot recipe, boots afresh; a boot cut off is
# done again. No Wine runs.
case_prefix_store() {
  local dir=$work/prefix-store row what a b
  rm -rf "$dir"
  mkdir -p "$dir/bin"
  prefix_store=$dir/store
  export WINELOADER=$dir/bin/wine WINEARCH=win64 WINEDLLOVERRIDES=
  loader_version() { printf '#!/bin/sh\necho "wine-%s (the check'"'"'s)"\n' "$1" >"$dir/bin/wine" && chmod +x "$dir/bin/wine"; }
  boot_prefix() { sleep 1 && mkdir -p "$1/drive_c" && "$WINELOADER" --version >"$1/booted-by" && echo "$1" >>"$dir/boots"; }
  boots() { wc -l <"$dir/boots" 2>/dev/null || echo 0; }
  loader_version 8.0
  # Two at once: the second waits for the first's boot, then copies it.
  prefix_from_store "$dir/a" >"$dir/a.out" 2>&1 &
  a=$!
  prefix_from_store "$dir/b" >"$dir/b.out" 2>&1 &
  b=$!
  wait "$a" && wait "$b" || { fail "prefix_from_store failed: $(cat "$dir/a.out" "$dir/b.out")"; return 1; }
  [ "$(boots)" -eq 1 ] || { fail "two prefixes asked for at once: $(boots) boots, not 1: $(cat "$dir/boots")"; return 1; }
  for row in a b; do
    [ "$(cat "$dir/$row/booted-by" 2>/dev/null)" = "wine-8.0 (the check's)" ] &&
      [ "$(cat "$dir/$row/.llk-boot-key")" = "$(prefix_key)" ] ||
      { fail "prefix $row is not a copy of the boot: $(ls -A "$dir/$row" 2>&1)"; return 1; }
  done
  pass "two prefixes asked for at once: one boot, two copies"
  # Made from the same KEY: kept as it is.
  touch "$dir/a/kept"
  prefix_from_store "$dir/a" >/dev/null 2>&1 && [ -e "$dir/a/kept" ] && [ "$(boots)" -eq 1 ] ||
    { fail "a prefix made from the store's KEY was replaced or booted again"; return 1; }
  pass "a prefix made from the same KEY is kept"
  # A loader that does not start: no KEY, so nothing booted and nothing
  # half-made in the store, and the loader named.
  printf '#!/bin/sh\necho "cannot start: the check'"'"'s" >&2\nexit 1\n' >"$dir/bin/wine"
  if prefix_from_store "$dir/c" >"$dir/c.out" 2>&1; then
    fail "a loader that does not start: prefix_from_store went on: $(cat "$dir/c.out")"
    return 1
  fi
  [ "$(boots)" -eq 1 ] && [ -z "$(find "$prefix_store" -name '*.new')" ] && [ ! -e "$dir/c" ] &&
    grep -qF "$WINELOADER --version failed; no prefix booted" "$dir/c.out" &&
    grep -qF "cannot start: the check's" "$dir/c.out" ||
    { fail "a loader that does not start: $(($(boots) - 1)) boots, $(ls "$prefix_store"); it said: $(cat "$dir/c.out")"; return 1; }
  pass "a loader that does not start: nothing booted, the loader named"
  # Each change of what goes into a boot boots afresh, and replaces the
  # prefix: a new Wine, another recipe, and a boot cut off (its KEY.new left).
  for what in "a new Wine" "another boot recipe" "a boot cut off"; do
    case $what in
      "a new Wine") loader_version 10.0 ;;
      "another boot recipe") boot_prefix() { sleep 1 && mkdir -p "$1/drive_c" "$1/other" && "$WINELOADER" --version >"$1/booted-by" && echo "$1" >>"$dir/boots"; } ;;
      "a boot cut off")
        loader_version 11.0
        mkdir -p "$prefix_store/$(prefix_key).new/drive_c"
        touch "$prefix_store/$(prefix_key).new/half-booted"
        ;;
    esac
    local boots_before
    boots_before=$(boots)
    prefix_from_store "$dir/a" >"$dir/a.out" 2>&1 || { fail "$what: prefix_from_store failed: $(cat "$dir/a.out")"; return 1; }
    [ "$(boots)" -eq $((boots_before + 1)) ] && [ ! -e "$dir/a/kept" ] &&
      [ "$(cat "$dir/a/.llk-boot-key")" = "$(prefix_key)" ] && [ ! -e "$prefix_store/$(prefix_key).new" ] ||
      { fail "$what: not booted afresh, or the prefix not replaced ($(($(boots) - boots_before)) boots; $(ls -A "$dir/a"))"; return 1; }
    [ "$what" != "another boot recipe" ] || [ -d "$dir/a/other" ] || { fail "$what: the prefix is not the new recipe's"; return 1; }
    [ ! -e "$dir/a/half-booted" ] || { fail "$what: the prefix holds what the boot cut off left"; return 1; }
    touch "$dir/a/kept"
    pass "$what: booted afresh, the prefix replaced"
  done
  rm -rf "$dir"
}

# ---- the folders Wine keeps in /tmp for our prefixes' servers

# Debian's Wine keeps one for each prefix, /tmp/wine-XXXXXX, named in the
# prefix, and never removes it (forget_server_folder, in
# scripts/lib/wine-session.sh). What removes or replaces a prefix of ours
# removes its folder too: a boot as the store's (boot_prefix), a session
# whose prefix is replaced at its start (prefix_from_store), and a prefix a
# check removes (remove_prefix). The contributor's own folders beside them
# are left as they are: one of another prefix of theirs, and their server
# folder inside ours, made by a copy of the session's prefix (cp -a copies
# the name). A named session of its own (harness-server-folders), replaced
# twice, and real Wine servers.
case_server_folders() {
  local row prefix booted name server theirs pattern before left
  folders_dir=$work/server-folders
  export LLK_WINE_SESSION=harness-server-folders
  folders_session=$tree/$LLK_WINE_SESSION
  prefix=$folders_session/prefix
  trap 'end_server_folders' RETURN
  trap 'end_server_folders; exit 1' INT TERM HUP
  # What a run cut off left.
  drop_server_folders_work
  mkdir -p "$folders_dir"
  their_server "$folders_dir/their prefix 他们的" || return 1

  # A prefix whose server still runs: its folder stays, and it says so.
  local running="$folders_dir/running 运行"
  wine_server "$running" || return 1
  server=$(server_folder "$running")
  if forget_server_folder "$running" 2>"$folders_dir/running.err"; then
    fail "running: forget_server_folder succeeded on a prefix whose server runs"
  fi
  [ -S "$server/socket" ] && grep -qF "the server of $running still runs" "$folders_dir/running.err" &&
    pass "running: the folder of a server that runs stays: $(cat "$folders_dir/running.err")" ||
    fail "running: the folder of a server that runs went ($server: $(find "$server" -printf '%f ' 2>&1)), or it was not said: $(cat "$folders_dir/running.err")"
  end_wine_server "$running"

  # A boot as the store's. Once booted, the prefix names its folder no more:
  # it is looked for by the prefix's device and inode, among the folders
  # that were not there before (one left for an earlier folder that had the
  # same inode may be).
  theirs=$(their_folders)
  booted="$folders_dir/booted 启动"
  mkdir -p "$booted"
  pattern="/tmp/wine-*/server-$(stat -c '%D' "$booted")-$(printf '%x' "$(stat -c '%i' "$booted")")"
  before=$(compgen -G "$pattern" | sort)
  (wine_environment "$booted" "$LLK_WINE" && unset DISPLAY && boot_prefix "$booted") >"$folders_dir/boot.out" 2>&1 &&
    [ -f "$booted/system.reg" ] ||
    { fail "the boot failed: $(tr '\n' ' ' <"$folders_dir/boot.out")"; return 1; }
  left=$(comm -13 <(echo "$before") <(compgen -G "$pattern" | sort) | grep .)
  if [ -z "$left" ] && [ ! -e "$booted/wineserver" ]; then
    pass "booted: no folder in /tmp for the boot's server, nor its name in the prefix"
  else
    fail "booted: the boot left its server's folder in /tmp (${left:-none}), or its name in the prefix ($(cat "$booted/wineserver" 2>/dev/null))"
  fi
  [ "$(their_folders)" = "$theirs" ] || fail "booted: the contributor's folder changed: $(diff <(echo "$theirs") <(their_folders) | tr '\n' ' ')"

  # The session's first prefix, a copy of the store's; then it is replaced
  # with no other prefix in its folder, replaced with their copy's server
  # folder in it, and removed.
  in_wine_session "$tree" --quiet -- true || { fail "the session did not start"; return 1; }
  for row in alone shared removed; do
    name=$(cat "$prefix/wineserver" 2>/dev/null)
    server=$(server_folder "$prefix")
    [ -d "$server" ] ||
      { fail "$row: the session's prefix has no server folder in /tmp (${server:-its file wineserver says: $name}): nothing to check"; return 1; }
    if [ "$row" = shared ]; then
      # A copy of the session's prefix, as cp -a makes one: it names the
      # same folder, and its own server's folder comes in it.
      mkdir -p "$folders_dir/their copy 副本"
      cp -a "$prefix/wineserver" "$folders_dir/their copy 副本/"
      their_server "$folders_dir/their copy 副本" || return 1
    fi
    theirs=$(their_folders)
    if [ "$row" = removed ]; then
      remove_prefix "$prefix"
    else
      echo stale >"$prefix/.llk-boot-key"
      in_wine_session "$tree" --quiet -- true || { fail "$row: the session did not start"; return 1; }
      [ "$(cat "$prefix/.llk-boot-key")" != stale ] || { fail "$row: the session's prefix was not replaced"; return 1; }
    fi
    if [ "$row" = shared ]; then
      [ ! -e "$server" ] && [ -d "/tmp/$name" ] &&
        pass "$row: the replaced prefix's server folder went; /tmp/$name, which holds their copy's, stays" ||
        fail "$row: the replaced prefix's server folder $server $([ -e "$server" ] && echo stayed || echo went); /tmp/$name $([ -d "/tmp/$name" ] && echo stays || echo went)"
    else
      [ ! -e "/tmp/$name" ] && pass "$row: /tmp/$name went with the prefix" ||
        fail "$row: /tmp/$name stayed: $(find "/tmp/$name" | tr '\n' ' ')"
    fi
    [ "$(their_folders)" = "$theirs" ] && pass "$row: the contributor's folders are as they were" ||
      fail "$row: the contributor's folders changed: $(diff <(echo "$theirs") <(their_folders) | tr '\n' ' ')"
  done
}

# wine_server PREFIX: a Wine server on PREFIX (a folder is prefix enough for
# a server), as Wine starts one, in /tmp; up until end_wine_server PREFIX.
# SERVER_ID is its process, a child of this shell, which it does not
# outlive (pdeathsig), however the check ends.
wine_server() {
  mkdir -p "$1" || return 1
  WINEPREFIX=$1 setpriv --pdeathsig KILL env -u TMPDIR wineserver -f -p >/dev/null 2>&1 &
  SERVER_ID=$(process_identity $!)
  wait_until 30 serving "$1" && return 0
  fail "no Wine server came up on $1"
  ! process_lives "$SERVER_ID" || kill "${SERVER_ID% *}"
  wait "${SERVER_ID% *}" 2>/dev/null
  return 1
}
end_wine_server() {
  WINEPREFIX=$1 without_tmpdir wineserver -k >/dev/null 2>&1
  if ! wait_until 30 eval '! process_lives "$SERVER_ID"'; then
    fail "the Wine server on $1 did not end"
    ! process_lives "$SERVER_ID" || kill "${SERVER_ID% *}"
  fi
  wait "${SERVER_ID% *}" 2>/dev/null
  return 0
}

# their_server PREFIX: a server of the contributor's on PREFIX, come and
# gone, its folder left in /tmp as their Wine leaves it.
their_server() { wine_server "$1" && end_wine_server "$1"; }
serving() { [ -S "$(server_folder "$1")/socket" ]; }

# their_folders: the server folders of the contributor's prefixes, with what
# is in them, each file by its inode and time.
their_folders() {
  local prefix server
  for prefix in "$folders_dir"/their*/; do
    server=$(server_folder "${prefix%/}") || { echo "${prefix%/} names no server folder"; continue; }
    find "$server" -printf '%p %y %i %T@\n' 2>&1 | sort
  done
}

# drop_server_folders_work: the check's session stopped and removed, and the
# prefixes it made, each with its folder in /tmp.
drop_server_folders_work() {
  local prefix server
  scripts/wine-session stop "$tree" >/dev/null 2>&1
  # A server of the check's still up (the check cut off): asked to end, by
  # its prefix.
  for prefix in "$folders_dir"/*/; do
    server=$(server_folder "${prefix%/}") && lock_held "$server/lock" || continue
    WINEPREFIX=${prefix%/} without_tmpdir wineserver -k >/dev/null 2>&1
    WINEPREFIX=${prefix%/} without_tmpdir timeout 30 wineserver -w >/dev/null 2>&1
  done
  if [ -d "$folders_session" ] && flock -n "$folders_session/lock" true; then
    remove_prefix "$folders_session/prefix"
    rm -rf "$folders_session"
  fi
  for prefix in "$folders_dir"/*/; do [ ! -d "$prefix" ] || remove_prefix "${prefix%/}"; done
  rm -rf "$folders_dir"
}
end_server_folders() {
  trap - RETURN INT TERM HUP
  drop_server_folders_work
  unset LLK_WINE_SESSION
  return 0
}

# ---- loader_layout

# $WINE, with a stand-in for the loader that reports what it was started
# with: its personality (ADDR_NO_RANDOMIZE is 0x0040000), its arguments, its
# environment. Then with a setarch that the system refuses, as a container's
# seccomp profile refuses it: the program starts all the same.
case_loader_layout() {
  local dir=$work/loader-layout said personality
  rm -rf "$dir" && mkdir -p "$dir/refusing" || return 1
  cat >"$dir/loader" <<'PROBE'
#!/usr/bin/env bash
read -r personality </proc/self/personality
printf 'personality=%s tmpdir=%s mark=%s args=%s\n' "$personality" "${TMPDIR-unset}" "${LLK_PROBE_MARK-}" "$*"
PROBE
  printf '#!/bin/sh\necho "setarch: failed to set personality: Operation not permitted" >&2\nexit 1\n' >"$dir/refusing/setarch"
  chmod +x "$dir/loader" "$dir/refusing/setarch"
  said=$(TMPDIR=$dir LLK_PROBE_MARK=ours WINELOADER=$dir/loader "$wine_wrapper" "a b" 汉字 2>&1)
  personality=$(sed -n 's/^personality=\([0-9a-f]*\) .*/\1/p' <<<"$said")
  if [ -n "$personality" ] && (((16#$personality & 16#0040000) != 0)) &&
    [ "${said#* }" = "tmpdir=unset mark=ours args=a b 汉字" ]; then
    pass "the loader started unrandomized, as given: $said"
  else
    fail "the loader did not start unrandomized with its arguments and environment as given: $said"
  fi
  said=$(PATH=$dir/refusing:$PATH WINELOADER=$dir/loader "$wine_wrapper" refused 2>&1)
  [[ $said == personality=*" args=refused" ]] &&
    pass "with setarch refused, the loader still started: $said" ||
    fail "with setarch refused, the loader did not start as given: $said"
  rm -rf "$dir"
}

name=${1:?which case}
type "case_$name" >/dev/null 2>&1 || { echo "no case $name"; exit 2; }
"case_$name"
((failures == 0))
