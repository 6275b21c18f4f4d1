# Shared by scripts/wine-session (which starts and stops a Wine session) and
# by whatever runs inside one (the Wine test cases, the demo, the soak, the
# benchmarks): running the Windows programs under Wine and waiting for them
# with bounded polling. Source it from bash; it sets no shell options of its
# own. Inside a session (scripts/wine-session run), the environment names the
# display, the prefix and the loader (WINE), and LLK_BIN the programs.
#
#   wine_environment PREFIX LOADER  the Wine settings of a session
#   wine_version                 the loader's version ("wine-10.0 (Debian ...)")
#   start_wine_server            the prefix's server, kept up until ended
#   prepare_prefix PRIVATE       the prefix: a copy of a booted one (prefix_from_store), its server,
#                                frames, CJK fonts; then keep_desktop
#   forget_server_folder PREFIX  removes the folder Wine keeps in /tmp for
#                                PREFIX's server, once that server has ended
#   keep_desktop                 an idle program that keeps Wine's desktop up
#   launch READY -- COMMAND...   starts a program once, waits until READY
#   start_game LOG [OPTIONS...]  the practice game, logging to LOG; waits until ready
#   start_program                QuilloLLK.exe; waits for its window
#   stop_game                    ends the practice game
#   stop_started                 ends whatever this shell started
#   processes_left               what the command run in the session left running
#   in_wine_session TREE [--caller-display] [--quiet] -- COMMAND...
#                                a session of TREE started, COMMAND run in it,
#                                the session stopped (the demo, the soak, the
#                                benchmarks)
#   wait_until SECONDS COMMAND... polls COMMAND every 0.1 s until it succeeds
#   wait_progressing STALL COMMAND... -- PROGRESS...
#                                the same, for as long as PROGRESS shows that
#                                the programs get on (log_lines, wine_cpu)
#   quietly WHAT COMMAND...      COMMAND's output shown only when it fails
#   count_events LOG EVENT       how many EVENT lines LOG has
#   window_named TEXT            the X window id of a window whose name has TEXT
#   give_focus WINDOW / press KEY   give the keyboard focus, press a key
#   read_conf FILE KEY...        KEY=VALUE lines of FILE into those variables
#   read_session_conf FILE       a tree's wine-session.conf: LLK_WINE, LLK_BIN,
#                                SOLVE_BOARD
#   title_pattern TITLE          TITLE as a pattern of xdotool search --name
#
# Sourcing it also reads tools/practice-game/windows.conf: GAME_TITLE and
# PROGRAM_TITLE, the titles of the practice game's window and of QuilloLLK's,
# and BOARD_LEFT, BOARD_TOP, TILE_WIDTH, TILE_HEIGHT, CLICK_LEFT, CLICK_UP,
# where the game's tiles lie and where in a tile the program clicks.

. "$(dirname "${BASH_SOURCE[0]}")/tmp.sh"
started_pids=()
wine_session_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine_wrapper=$wine_session_lib/wine
. "$wine_session_lib/processes.sh"

# The programs a session runs, by the name of their exe: ours (the build's
# bin/ and tests/win32/) and the Wine program the startup benchmark keeps open.
our_programs=(QuilloLLK.exe practice-game.exe process-stats.exe send-click.exe command-bench.exe minimal-window.exe
  refuse-window.exe win32_tests.exe main_window_create_test.exe main_window_dpi_test.exe window-dpi.exe notepad.exe)
our_programs_pattern=$(IFS='|'; echo "${our_programs[*]//./\\.}")

# The locale of the Wine programs of a session, whose texts are Chinese. Only
# they get it: the session's own scripts speak the caller's language, or
# English in the session's log.
wine_locale=zh_CN.UTF-8

# Wine's Marlett, from fonts-wine (scripts/setup's windows part).
wine_marlett=/usr/share/wine/fonts/marlett.ttf

# read_conf FILE KEY...: sets each KEY to its value in FILE. FILE holds lines
# KEY=VALUE: the key up to the first '=', the value the rest of the line,
# byte for byte (spaces, quotes, $, Chinese), never read as shell. Blank
# lines and lines that start with # are skipped. Fails, saying why, on a
# line with a key not asked for, a line with no '=', or a KEY missing.
read_conf() {
  local conf_file=$1 conf_line conf_key conf_known conf_k
  shift
  local -A conf_seen=()
  [ -r "$conf_file" ] || { echo "$conf_file: cannot be read" >&2; return 1; }
  while IFS= read -r conf_line || [ -n "$conf_line" ]; do
    case $conf_line in '' | '#'*) continue ;; esac
    [[ $conf_line == *=* ]] || { echo "$conf_file: not a KEY=VALUE line: $conf_line" >&2; return 1; }
    conf_key=${conf_line%%=*}
    conf_known=0
    for conf_k; do [ "$conf_k" != "$conf_key" ] || conf_known=1; done
    ((conf_known)) || { echo "$conf_file: unknown key '$conf_key' (known: $*)" >&2; return 1; }
    printf -v "$conf_key" '%s' "${conf_line#*=}"
    conf_seen[$conf_key]=1
  done <"$conf_file"
  for conf_key; do
    [ -n "${conf_seen[$conf_key]:-}" ] || { echo "$conf_file: no $conf_key" >&2; return 1; }
  done
}

# read_session_conf FILE: what a Windows build tree's wine-session.conf
# (written by tests/win32/CMakeLists.txt) says: the Wine loader (LLK_WINE),
# the programs' folder (LLK_BIN) and the host's solve-board (SOLVE_BOARD).
read_session_conf() { read_conf "$1" LLK_WINE LLK_BIN SOLVE_BOARD; }

# The practice game's window and QuilloLLK's, as the game is built with them
# (tools/practice-game/CMakeLists.txt makes the same file C++).
read_conf "$(dirname "${BASH_SOURCE[0]}")/../../tools/practice-game/windows.conf" \
  GAME_TITLE PROGRAM_TITLE BOARD_LEFT BOARD_TOP TILE_WIDTH TILE_HEIGHT CLICK_LEFT CLICK_UP

# title_pattern TITLE: a pattern that xdotool search --name (an extended
# regular expression) matches against TITLE itself and nothing else.
title_pattern() { printf '^%s$\n' "$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$1")"; }

# wine_version: what the session's loader says it is ("wine-10.0 (Debian
# 10.0~repack-6)"), so that a case's output says which Wine it ran under. A
# loader that does not start fails it, with what it said on stderr: the one
# place that asks the loader its version (a session's start, the store's KEY).
wine_version() {
  local said
  said=$(without_tmpdir "$WINELOADER" --version 2>&1) || { printf '%s\n' "$said" >&2; return 1; }
  printf '%s\n' "${said%%$'\n'*}"
}

# without_tmpdir COMMAND...: COMMAND with TMPDIR unset, for Wine's own
# programs (wineserver) run by name: Wine must find the prefix's server where
# the session's programs, started by $WINE, made it.
without_tmpdir() { env -u TMPDIR "$@"; }

# The loader is named, never the plain `wine`: once wine32 is installed, that
# starts the emulated 32-bit loader first for every exe, and `wine reg` then
# writes the 32-bit view of the registry, which 64-bit programs do not read.
# The build tree names its loader (the toolchain's MINGW_WINE_LOADER): it is
# WINELOADER, and WINE starts it without TMPDIR (scripts/lib/wine), as
# without_tmpdir runs wineserver. Wine's menu builder is off: nothing is
# written under ~/.local/share, and neither Mono nor Gecko is asked for. The
# locale is the programs' own (wine_locale), not set here.
wine_environment() {
  export WINEPREFIX=$1
  export WINELOADER=$2
  export WINE=$wine_wrapper
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  export WINEARCH=win64
}

# start_wine_server: the prefix's Wine server, up until it is ended
# (wineserver -k). Debian's wineserver starts every server with -p0: it
# shuts Wine's own services down the moment no program of the prefix runs,
# so a program started just then, between two of set-up's, was cut off
# ("wine client error:0: recvmsg: connection reset by peer") and a second
# services.exe came up beside the first; seen under Debian 13's Wine 10, in
# 2 of about 90 session starts.
start_wine_server() { quietly "starting the Wine server of $WINEPREFIX" without_tmpdir wineserver -p; }

# prepare_prefix PRIVATE: makes the prefix a copy of the store's booted one
# (prefix_from_store; the store's first boot takes several seconds, minutes
# when emulated), starts its server (start_wine_server), boots it (brings it
# up to date), turns Wine's crash dialog off, then keeps its desktop up for
# the session (keep_desktop). On a private display, with no window manager, Wine draws
# the window frames itself. The CJK font is linked behind Wine's default
# interface fonts, so that Chinese texts draw whatever the locale: under
# C.UTF-8 Wine links no CJK font by itself.
prepare_prefix() {
  local private=$1 wine=(env "LC_ALL=$wine_locale" "$WINE")
  prefix_from_store "$WINEPREFIX" || return 1
  start_wine_server || return 1
  quietly "booting the Wine prefix $WINEPREFIX" "${wine[@]}" wineboot -i || return 1
  # A program that crashes ends at once, with its fault (Wine's backtrace) in
  # its output, instead of waiting on Wine's crash dialog until the case's
  # timeout.
  quietly "turning Wine's crash dialog off" \
    "${wine[@]}" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || return 1
  [ "$(readlink "$WINEPREFIX/dosdevices/z:")" = / ] ||
    { echo "the prefix's drive Z: is not / (windows_path needs it): $(ls -l "$WINEPREFIX/dosdevices" 2>&1)" >&2; return 1; }
  if [ "$private" = 1 ]; then
    quietly "Wine's own window frames" \
      "${wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f || return 1
  else
    quietly "the window manager's frames" \
      "${wine[@]}" reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d Y /f || return 1
  fi
  # Marlett draws the title bar's buttons (without it they show as "0 1 r").
  # Debian's Wine does not load its own fonts (fonts-wine) from its data
  # folder, so the prefix gets a copy of it among the Windows fonts.
  if [ -e "$wine_marlett" ] && [ ! -e "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" ]; then
    cp "$wine_marlett" "$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf" || return 1
  fi
  # Every session, not once per prefix: Wine puts its own links back (for
  # Tahoma and Microsoft Sans Serif, not for the MS Shell Dlg faces) whenever
  # a program starts under another code page than the last one, as within a
  # session that runs programs under both code pages (the window's caption,
  # drawn in Tahoma, then shows empty boxes for Chinese under code page 1252).
  local key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' face
  for face in Tahoma "Microsoft Sans Serif" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"; do
    quietly "the CJK font behind $face" \
      "${wine[@]}" reg add "$key" /v "$face" /t REG_MULTI_SZ /d 'wqy-microhei.ttc,WenQuanYi Micro Hei' /f || return 1
  done
  keep_desktop
}

# ---- the folders Wine keeps in /tmp for a prefix's server
#
# Debian's Wine makes a folder /tmp/wine-XXXXXX for a prefix's server (under
# TMPDIR, which our Wine runs without), writes its name into the prefix's
# file wineserver, and never removes it. In it, each prefix that names it
# has a folder of its own, server-DEV-INO (the prefix folder's device and
# inode, in hex, as `stat -c %D` prints the device), with the server's lock
# and, while the server runs, its socket. A prefix copied with cp -a names
# the same folder, with a server folder of its own in it. Upstream Wine
# keeps them all in /tmp/.wine-UID, named nowhere in the prefix and shared
# by every prefix of the user: that one is never touched.

# server_folder PREFIX: the server folder of PREFIX's server, as Wine names
# it from what PREFIX/wineserver says; fails, printing nothing, when PREFIX
# names none, or names something other than a folder Wine would have made.
server_folder() {
  local name ids
  [ -f "$1/wineserver" ] || return 1
  name=$(<"$1/wineserver")
  [[ $name =~ ^wine-[A-Za-z0-9]{6}$ ]] || return 1
  ids=$(stat -L -c '%D %i' -- "$1") || return 1
  printf '/tmp/%s/server-%s-%x\n' "$name" "${ids% *}" "${ids#* }"
}

# forget_server_folder PREFIX: removes PREFIX's server folder (its lock and
# the socket a server killed leaves, nothing else), then the wine-XXXXXX
# folder around it when that leaves it empty: a copy's server folder in it
# stays, and so does it. Only once PREFIX's server has ended (the callers
# have waited for it: wineserver -w), and never while a process still holds
# the server's lock, nor in a folder that is not ours: those are left, said
# on stderr, and it fails. Call it before PREFIX goes, or its file
# wineserver: the folder is named nowhere else. Any Wine program run on
# PREFIX after it makes the folder again.
forget_server_folder() {
  local server folder
  server=$(server_folder "$1") || return 0
  folder=${server%/*}
  [ -e "$folder" ] || [ -L "$folder" ] || return 0
  own_folder "$folder" || { echo "forget_server_folder: $folder is not a folder of ours; left alone" >&2; return 1; }
  if [ -e "$server" ] || [ -L "$server" ]; then
    own_folder "$server" || { echo "forget_server_folder: $server is not a folder of ours; left alone" >&2; return 1; }
    if lock_held "$server/lock"; then
      echo "forget_server_folder: the server of $1 still runs (its lock $server/lock is held); its folder left" >&2
      return 1
    fi
    rm -f "$server/lock" "$server/socket"
    rmdir "$server" 2>/dev/null ||
      { echo "forget_server_folder: $server holds more than a server's lock: $(find "$server" -mindepth 1 -printf '%f '); left" >&2; return 1; }
  fi
  rmdir "$folder" 2>/dev/null
  return 0
}

# own_folder PATH: PATH is a folder (not a link to one) that this user owns.
own_folder() { [ -d "$1" ] && [ ! -L "$1" ] && [ -O "$1" ]; }

# lock_held FILE: a process holds (or waits for) a lock on FILE, as Wine's
# server holds one on its lock file (fcntl) for as long as it runs; the
# kernel lists them in /proc/locks by device and inode. Without that list
# every lock counts as held.
lock_held() {
  local ids major minor inode
  [ -r /proc/locks ] || return 0
  ids=$(stat -c '%Hd %Ld %i' -- "$1" 2>/dev/null) || return 1
  read -r major minor inode <<<"$ids"
  grep -q " $(printf '%02x:%02x' "$major" "$minor"):$inode " /proc/locks
}

# ---- booted prefixes, made once
#
# A prefix's first boot writes its whole Windows folder (over a gigabyte) and
# registers everything in it: seconds of processor time natively, a minute
# and more under emulation, where a second boot of the same prefix takes a
# few seconds. So a prefix is booted once for each Wine and each recipe of
# boot_prefix, into the clone's build/wine-prefixes/KEY, and a session's
# prefix that was not made from that KEY (a new tree, a new session name, a
# Wine upgraded) is replaced by a copy of it. KEY is a hash of all that went
# into it: the loader and its version, WINEARCH, WINEDLLOVERRIDES, the
# locale, and boot_prefix's own text; a change of any of them boots afresh.
# The copy records its KEY in the prefix (.llk-boot-key). Sessions that start
# at once take turns on the KEY's lock (KEY.lock, held by no Wine process):
# the first boots, the others copy. A boot cut off leaves only KEY.new,
# which the next one removes.
prefix_store=$(realpath -m "$wine_session_lib/../../build/wine-prefixes")

# boot_prefix PREFIX: boots PREFIX and waits for its server to save the
# registry and end. The folder Wine keeps in /tmp for the prefix's server
# goes, and so does its name in the prefix (wineserver), so that each copy
# gets a folder of its own.
boot_prefix() {
  WINEPREFIX=$1 quietly "booting the Wine prefix $1" env "LC_ALL=$wine_locale" "$WINE" wineboot -i || return 1
  WINEPREFIX=$1 without_tmpdir timeout 120 wineserver -w || return 1
  forget_server_folder "$1"
  rm -f "$1/wineserver"
}

prefix_key() {
  local version
  version=$(wine_version) || return 1
  { printf '%s\n' "$WINELOADER" "$WINEARCH" "$WINEDLLOVERRIDES" "$wine_locale" "$version"
    declare -f boot_prefix; } | sha256sum | cut -c1-16
}

# prefix_from_store PREFIX: PREFIX is a copy of the booted prefix of this
# Wine and recipe, or was made from one; the store's is booted first when
# there is none. A PREFIX replaced, and a boot cut off, take the folders Wine
# kept in /tmp for their servers with them (forget_server_folder): their
# servers have ended (a session's teardown waits for its server).
prefix_from_store() {
  local prefix=$1 key
  key=$(prefix_key) || { echo "prefix_from_store: $WINELOADER --version failed; no prefix booted" >&2; return 1; }
  [ "$(cat "$prefix/.llk-boot-key" 2>/dev/null)" != "$key" ] || return 0
  mkdir -p "$prefix_store" || return 1
  (
    exec 8>>"$prefix_store/$key.lock"
    flock -w 600 8 || { echo "prefix_from_store: $prefix_store/$key.lock still held after 600 s" >&2; exit 1; }
    if [ ! -f "$prefix_store/$key/.llk-boot-key" ]; then
      echo "wine-session: booting a prefix for $(wine_version) into $prefix_store/$key"
      forget_server_folder "$prefix_store/$key.new"
      rm -rf "${prefix_store:?}/$key" "$prefix_store/$key.new"
      mkdir -p "$prefix_store/$key.new"
      boot_prefix "$prefix_store/$key.new" 8>&- || exit 1
      echo "$key" >"$prefix_store/$key.new/.llk-boot-key"
      mv "$prefix_store/$key.new" "$prefix_store/$key"
    fi
    echo "wine-session: the prefix copied from $prefix_store/$key"
    forget_server_folder "$prefix"
    rm -rf "${prefix:?}" && cp -a "$prefix_store/$key" "$prefix"
  )
}

# windows_path PATH: PATH as the session's Wine programs name it. The
# prefix's drive Z: is this machine's root, as wineboot makes it
# (prepare_prefix checks), so the path is written out here rather than by
# starting `winepath`: one Wine process fewer a file, and none whose failure
# could pass for a path (under load a winepath once printed its error where
# the path should be, and the game was started with that as its log).
windows_path() {
  local path
  path=$(realpath -m -- "$1")
  printf 'Z:%s\n' "${path//\//\\}"
}

# quietly WHAT COMMAND...: runs COMMAND with its output held back in a file
# (not a pipe: Wine's helper processes, started by the first command of a
# session, keep their output open for as long as they run); when it fails,
# says so on stderr with that output, so that the failure says why. Wine's
# own error lines are kept for it (the session turns them off elsewhere): a
# `wine reg add` once failed with exit 1 and nothing else to say.
quietly() {
  local what=$1 out status
  shift
  out=$(scratch_file quietly) || return 1
  WINEDEBUG=fixme-all,err+all "$@" >"$out" 2>&1
  status=$?
  if ((status != 0)); then
    echo "$what failed (exit $status): $*" >&2
    tr -d '\r' <"$out" | sed 's/^/  | /' >&2
  fi
  rm -f "$out"
  return "$status"
}

# nap SECONDS: a pause for the polls of waits that starts no process: read's
# timeout on a FIFO that nobody writes to, made once by each shell that naps
# (opened both ways, so that the open does not wait for a writer, and
# removed at once: the descriptor keeps it). Not a process substitution: a
# bash ended by a signal while it held one has crashed as it tore down.
nap() {
  if [ -z "${nap_fd:-}" ] || [ "${nap_shell:-}" != "$BASHPID" ]; then
    local fifo
    fifo=$(scratch_file nap) && rm -f "$fifo" && mkfifo "$fifo" && exec {nap_fd}<>"$fifo" && rm -f "$fifo" ||
      { sleep "$1"; return 0; }
    nap_shell=$BASHPID
  fi
  read -r -t "$1" -u "$nap_fd" _ 2>/dev/null
  return 0
}

# wait_until SECONDS COMMAND...: COMMAND every 0.1 s until it succeeds, for
# SECONDS of the clock at most however long COMMAND itself takes.
wait_until() {
  local end=$((SECONDS + $1))
  shift
  while :; do
    "$@" >/dev/null 2>&1 && return 0
    ((SECONDS < end)) || return 1
    nap 0.1
  done
}

# wait_progressing STALL COMMAND... -- PROGRESS...: COMMAND every 0.1 s
# until it succeeds, for as long as the programs waited on get on: PROGRESS
# prints how far they have got, and the wait fails once it has printed the
# same for STALL seconds. A loaded machine makes our programs slow, not
# stuck, so a wait for a whole run is bounded by the run's progress rather
# than by the clock; the test's own limit (ctest's TIMEOUT) bounds the rest.
wait_progressing() {
  local stall=$1 command=() last now seen=$SECONDS looked=$SECONDS
  shift
  while [ "$1" != -- ]; do command+=("$1"); shift; done
  shift
  last=$("$@" 2>/dev/null)
  while :; do
    "${command[@]}" >/dev/null 2>&1 && return 0
    if ((SECONDS != looked)); then
      looked=$SECONDS
      now=$("$@" 2>/dev/null)
      if [ "$now" != "$last" ]; then
        last=$now seen=$SECONDS
      elif ((SECONDS - seen >= stall)); then
        return 1
      fi
    fi
    nap 0.1
  done
}

# Progress for wait_progressing: the lines of a program's log, and the
# processor time, in clock ticks, of the session's Windows programs. Idle,
# they use none; the wineserver (a tick every few seconds, idle) and the
# session's scripts (whose polling would look like progress) are left out.
log_lines() { wc -l <"$1" 2>/dev/null || echo 0; }
wine_cpu() {
  local pid stat fields total=0
  for pid in $(marked_processes --command '\.exe' "LLK_SESSION_MARK=${LLK_SESSION_MARK:?}"); do
    read -r stat 2>/dev/null <"/proc/$pid/stat" || continue
    read -r -a fields <<<"${stat##*) }"
    total=$((total + fields[11] + fields[12]))
  done
  echo "$total"
}

# One process a count: waits poll it ten times a second.
count_events() { awk -v e="$2" '$2 == e { n++ } END { print n + 0 }' "$1" 2>/dev/null || echo 0; }

# give_focus WINDOW: gives WINDOW the keyboard focus and waits until it has
# it, so that the keys pressed next reach it; says why on stderr when it does
# not. (The test cases' focus also fails the case.)
give_focus() {
  local out
  out=$(xdotool windowfocus "$1" 2>&1) || echo "focus: xdotool windowfocus $1 failed: $out" >&2
  wait_until 20 has_focus "$1" && return 0
  echo "focus: window $1 did not get the keyboard focus within 20 s; window $(xdotool getwindowfocus 2>&1) has it" >&2
  return 1
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

press() { xdotool key "$1"; }

# launch READY_COMMAND -- COMMAND...: starts COMMAND in the background (its
# output in $launch_output, else in a file of its own) and waits until
# READY_COMMAND succeeds; LAUNCHED_PID is its process. Once: a program that
# ends before it is ready, or is not ready while the session's Windows
# programs have done nothing for 30 s, fails the start, which says why on
# stderr (how it ended and what it printed). Wine's own error messages are
# kept in that output, so that a start that fails inside Wine says so too.
launch() {
  local ready=() output status
  while [ "$1" != -- ]; do ready+=("$1"); shift; done
  shift
  # In the session's tmp/, which goes with the session.
  output=${launch_output:-$(scratch_file launch)}
  WINEDEBUG=fixme-all,err+all "$@" >"$output" 2>&1 &
  LAUNCHED_PID=$!
  # The first start under a locale the prefix has not seen yet takes longest,
  # and longer still on a loaded machine: the wait lasts while Wine works.
  wait_progressing 30 started_or_gone "$LAUNCHED_PID" "${ready[@]}" -- wine_cpu
  if running "$LAUNCHED_PID" && "${ready[@]}" >/dev/null 2>&1; then
    started_pids+=("$LAUNCHED_PID")
    return 0
  fi
  if running "$LAUNCHED_PID"; then
    echo "launch: not ready, and the session's Windows programs used no processor time for 30 s: $*" >&2
    kill "$LAUNCHED_PID" 2>/dev/null
  else
    wait "$LAUNCHED_PID" 2>/dev/null
    status=$?
    echo "launch: ended (exit $status) before it was ready: $*" >&2
  fi
  tr -d '\r' <"$output" | sed 's/^/  | /' >&2
  return 1
}

# keep_desktop: Wine ends its desktop process (explorer.exe /desktop) a
# moment after the last program of the session that used the desktop ended,
# and a program whose window comes just then cannot be created. An idle
# practice game that shows nothing keeps the desktop up from here to
# stop_started, so that the programs a session starts one after another
# never meet that moment. Needs the practice game built in LLK_BIN.
keep_desktop() {
  local log
  [ -z "${DESKTOP_KEEPER_PID:-}" ] || ! running "$DESKTOP_KEEPER_PID" || return 0
  if [ ! -f "$LLK_BIN/practice-game.exe" ]; then
    echo "keep_desktop: no $LLK_BIN/practice-game.exe (build it first)" >&2
    return 1
  fi
  log=$TMPDIR/keeper.log
  rm -f "$log"
  launch_output=$log.out launch grep -q ' idle ' "$log" -- \
    env "LC_ALL=$wine_locale" "$WINE" "$LLK_BIN/practice-game.exe" --idle --log "$(windows_path "$log")" ||
    { echo "keep_desktop: the idle practice game did not start" >&2; return 1; }
  DESKTOP_KEEPER_PID=$LAUNCHED_PID
}

# start_game LOG [OPTIONS...]: GAME_PID is its process, GAME_WINDOW its X
# window; waits for the "ready" line of its log.
start_game() {
  local log=$1
  shift
  rm -f "$log"
  if ! launch_output="$log.out" launch grep -q ' ready ' "$log" -- \
      "$WINE" "$LLK_BIN/practice-game.exe" --log "$(windows_path "$log")" "$@"; then
    echo "the practice game did not start; it said: $(cat "$log.out" 2>/dev/null)" >&2
    return 1
  fi
  GAME_PID=$LAUNCHED_PID
  GAME_WINDOW=$(wait_for_window "$(title_pattern "$GAME_TITLE")")
}

# PROGRAM_PID is its process, PROGRAM_WINDOW its X window.
start_program() {
  local title
  title=$(title_pattern "$PROGRAM_TITLE")
  launch_output=${work:+$work/program.out} launch window_named "$title" -- "$WINE" "$LLK_BIN/QuilloLLK.exe" ||
    { echo "QuilloLLK did not start" >&2; return 1; }
  PROGRAM_PID=$LAUNCHED_PID
  PROGRAM_WINDOW=$(window_named "$title")
}

# started_or_gone PID COMMAND...: COMMAND succeeds, or process PID has ended.
started_or_gone() {
  local pid=$1
  shift
  "$@" || gone "$pid"
}

# window_named prints nothing when there is no such window. Mapped windows
# only: Wine names the X window before the program has shown it, and a focus
# given to a window not yet mapped fails (X BadMatch), so the keys pressed
# next would go nowhere.
window_named() {
  local windows
  windows=$(xdotool search --onlyvisible --name "$1" 2>/dev/null)
  [ -n "$windows" ] && echo "${windows%%$'\n'*}"
}

# Prints the window's id once it is there.
wait_for_window() {
  wait_until 30 window_named "$1" || { echo "no window named '$1'" >&2; return 1; }
  window_named "$1"
}

running() { kill -0 "$1" 2>/dev/null; }
gone() { ! running "$1"; }

# ours PID: PID is a process of this session (it carries the session's mark),
# not one that was given the pid of a program of ours that ended.
ours() { grep -qzxF "LLK_SESSION_MARK=${LLK_SESSION_MARK:-}" "/proc/$1/environ" 2>/dev/null; }

# Ends the practice game and waits until it is gone.
stop_game() { ! ours "$GAME_PID" || kill "$GAME_PID" 2>/dev/null; wait_until 30 gone "$GAME_PID"; }

# Our programs that the command run in the session (scripts/wine-session run
# marks it) started and that still run, "pid command" each.
processes_left() {
  [ -z "${LLK_CASE_MARK:-}" ] || marked_processes --command "$our_programs_pattern" --lines "LLK_CASE_MARK=$LLK_CASE_MARK"
}
nothing_left_running() { [ -z "$(processes_left)" ]; }

# Ends every process this shell started, and waits until they are gone. The
# session's own processes (the desktop keeper, wineserver, Xvfb) are the
# session's to end.
stop_started() {
  local pid
  for pid in "${started_pids[@]}"; do ! ours "$pid" || kill "$pid" 2>/dev/null || true; done
  for pid in "${started_pids[@]}"; do
    wait_until 30 gone "$pid" || ! ours "$pid" || kill -9 "$pid" 2>/dev/null || true
  done
  started_pids=()
}

# in_wine_session TREE [--caller-display] [--quiet] -- COMMAND...: the
# start, run and stop of a script that has a session of its own; --quiet
# keeps the session's log to a start that fails. The calling shell owns the
# session: however it ends (an error, Ctrl-C, kill -9), the session's
# guardian tears the session down, so no trap is needed here. A session of
# TREE that another run owns is left alone: the start fails, naming it.
in_wine_session() {
  local tree=$1 start=() status=0 quiet=0
  shift
  while [ "$1" != -- ]; do
    if [ "$1" = --quiet ]; then quiet=1; else start+=("$1"); fi
    shift
  done
  shift
  if ((quiet)); then
    "$wine_session_lib/../wine-session" start "$tree" "${start[@]}" >/dev/null || return 1
  else
    "$wine_session_lib/../wine-session" start "$tree" "${start[@]}" || return 1
  fi
  "$wine_session_lib/../wine-session" run "$tree" "$@" || status=$?
  "$wine_session_lib/../wine-session" stop "$tree" >/dev/null
  return "$status"
}
