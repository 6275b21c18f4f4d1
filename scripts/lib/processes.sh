# Which processes are ours, and whether a given process still runs, each
# decided by what a reused pid cannot fake. A pid alone names whichever
# process has it now: once its process ends, the kernel hands it to the next
# one (pids wrap at 32768 here), and `kill -0` succeeds on it, as root on any
# process. So a process is signalled only when it carries our mark in its
# environment, read from /proc just before; and a process is told apart from
# a later one given the same pid by its start time (/proc/PID/stat, field
# 22, in clock ticks since boot), which that later one cannot share. Sourced
# by scripts/lib/wine-session.sh (so by scripts/wine-session, the Wine test
# scripts and the harness checks) and by scripts/test-on-debian; bash, it
# sets no shell options of its own.
#
#   process_identity PID       "PID START": that process, as no later one is
#   process_lives IDENTITY     that very process still runs (not a zombie)
#   runs_under IDENTITY        this shell is that process or runs under it
#   process_named PID          "pid PID: its command line", for messages
#   marked_processes [--command REGEX] [--lines] ENTRY...
#                              the processes whose environment holds each
#                              ENTRY (NAME=VALUE; NAME= for any value)
#   end_marked ENTRY...        those ended: TERM, then KILL after 10 s to
#                              those that still carry the ENTRYs
#   await_owner_end OWNER [FILE...]
#                              a guardian's wait: returns once its owner has
#                              ended, or one of the FILEs exists

# process_stat PID: sets STAT_STATE, STAT_PARENT and STAT_START from
# /proc/PID/stat; fails when there is no such process. The fields are read
# after the command's name, which may hold spaces and parentheses.
process_stat() {
  local stat fields
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a fields <<<"${stat##*) }"
  STAT_STATE=${fields[0]} STAT_PARENT=${fields[1]} STAT_START=${fields[19]}
}

process_identity() {
  process_stat "$1" || return 1
  echo "$1 $STAT_START"
}

# A zombie has ended: only its parent has not read its status yet.
process_lives() {
  process_stat "${1%% *}" && [ "$STAT_STATE" != Z ] && [ "$STAT_STATE" != X ] && [ "${1%% *} $STAT_START" = "$1" ]
}

runs_under() {
  local pid=$$
  while [ -n "$pid" ] && [ "$pid" -gt 0 ] && process_stat "$pid"; do
    [ "$pid $STAT_START" = "$1" ] && return 0
    pid=$STAT_PARENT
  done
  return 1
}

process_named() { echo "pid $1: $(tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | sed 's/ $//')"; }

# marked_processes [--command REGEX] [--lines] ENTRY...: with --command, only
# those whose command line matches REGEX (extended, as [[ =~ ]] reads it);
# with --lines, "PID command line" each instead of the pid alone. The search
# runs in a shell of its own whose environment holds none of our marks, so
# that neither it nor the greps it runs match; the calling shell is left out
# too (a guardian carries its session's mark). Call it as $(marked_processes
# ...), not at the head of a pipeline: the pipeline's other commands carry
# the caller's marks.
marked_processes() {
  local self=$BASHPID command="" lines=0
  while :; do
    case ${1:-} in
      --command) command=$2; shift 2 ;;
      --lines) lines=1; shift ;;
      *) break ;;
    esac
  done
  env -u LLK_SESSION_MARK -u LLK_CASE_MARK bash -c '
    caller=$1 subshell=$2 command=$3 lines=$4
    shift 4
    files=(/proc/[0-9]*/environ)
    for entry; do
      ((${#files[@]})) || exit 0
      if [ "${entry%=}" != "$entry" ]; then
        mapfile -t files < <(grep -lz -e "^$entry" "${files[@]}" 2>/dev/null)
      else
        mapfile -t files < <(grep -lzxF -e "$entry" "${files[@]}" 2>/dev/null)
      fi
    done
    for file in "${files[@]}"; do
      pid=${file#/proc/}
      pid=${pid%/environ}
      [ "$pid" != "$caller" ] && [ "$pid" != "$subshell" ] || continue
      # Read by the shell itself: no process started per process found.
      mapfile -d "" -t args 2>/dev/null <"/proc/$pid/cmdline" || continue
      line="${args[*]}"
      [ -z "$command" ] || [[ $line =~ $command ]] || continue
      if ((lines)); then echo "$pid $line"; else echo "$pid"; fi
    done' marked_processes "$$" "$self" "$command" "$lines" "$@"
}

# Between the TERM and the KILL the processes are looked for again: one that
# ended meanwhile is not signalled twice, whoever has its pid now.
end_marked() {
  local pids end=$((SECONDS + 10))
  pids=$(marked_processes "$@")
  [ -n "$pids" ] || return 0
  # shellcheck disable=SC2086
  kill $pids 2>/dev/null
  while pids=$(marked_processes "$@") && [ -n "$pids" ] && ((SECONDS < end)); do sleep 0.1; done
  # shellcheck disable=SC2086
  [ -z "$pids" ] || kill -KILL $pids 2>/dev/null
  return 0
}

# await_owner_end OWNER [FILE...]: the one way our guardians learn that their
# owner has ended, by what pid reuse cannot fool. OWNER is either
#   pipe     the owner holds the only write end of a pipe that is this
#            shell's standard input: its end of file is the owner's end,
#            however the owner ended (scripts/test-on-debian); each line
#            the owner writes goes to the function owner_said first
#   PID START  the owner's identity (process_identity), looked at every
#            0.5 s: for an owner that keeps nothing of ours open, as ctest
#            does not for the start step of its fixture (scripts/wine-session)
await_owner_end() {
  local owner=$1 file line status
  shift
  while :; do
    for file; do [ ! -e "$file" ] || return 0; done
    if [ "$owner" = pipe ]; then
      status=0
      IFS= read -r -t 0.5 line || status=$?
      if ((status == 0)); then owner_said "$line"; elif ((status <= 128)); then return 0; fi
    else
      process_lives "$owner" || return 0
      sleep 0.5
    fi
  done
}
