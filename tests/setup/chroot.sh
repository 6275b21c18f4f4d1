#!/usr/bin/env bash
# What scripts/test-on-debian leaves of this machine: nothing. Each case runs
# it on a fresh chroot (a debootstrap each, 2 to 3 minutes: so this is in no
# preset, and is run by hand) with a COMMAND that registers a binfmt_misc
# entry of its own from inside the chroot (flag F, the chroot's /bin/true, for
# files named *.quillollk-check), as set-up does where this machine has no
# i386 entry. Afterwards the mounts (/proc/self/mountinfo) and the
# binfmt_misc entries must be as before, no process may have its root under
# build/test-on-debian or be running the script, the chroot must be gone, and
# the script must have said that it removed the entry.
#
#   tests/setup/chroot.sh [bookworm|trixie] [CASE...]    (all cases of bookworm
#                                                          by default)
#
#   finished     the command ends; the script exits 0
#   killed       the command sleeps; once the entry is there, the script is
#                killed with kill -9
#   terminated   the same with a TERM to the script
#   interrupted  the same with an INT to its process group (Ctrl-C)
#   branch       finished, from a clone on a branch named
#                'q;touch${IFS}/root/pwned;x': the chroot's clone must be on
#                that branch, and /root/pwned must not be there
#   reuse_finished, reuse_killed, reuse_interrupted
#                finished, killed and interrupted with --reuse: the kept
#                chroot (build/test-on-debian/kept-RELEASE, made by the first
#                such case when there is none) must be left, still marked as
#                made, instead of deleted; while the command runs, a second
#                --reuse run must be refused at once; and afterwards one
#                must run in it
#
# Needs root and Debian's mirror.
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. scripts/lib/i386.sh
. scripts/lib/tmp.sh

release=bookworm
case ${1:-} in bookworm | trixie) release=$1; shift ;; esac
cases=("$@")
((${#cases[@]})) || cases=(finished killed terminated interrupted branch reuse_finished reuse_killed reuse_interrupted)
[ "$(id -u)" = 0 ] || { echo "chroot: needs root"; exit 1; }

entry=quillollk-check
register="mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc &&
  echo ':$entry:E::$entry::/bin/true:F' >/proc/sys/fs/binfmt_misc/register"
# grep reads all the names (no -q): binfmt_names must not end on a closed pipe.
entry_there() { binfmt_names | grep -x "$entry" >/dev/null; }
if entry_there; then
  echo "chroot: FAILED: the entry $entry is there already (echo -1 > /proc/sys/fs/binfmt_misc/$entry)"
  exit 1
fi

work=$(scratch_dir chroot) || exit 1
script_pid="" holder_pid=""
trap '[ -z "$script_pid" ] || kill -KILL "$script_pid" 2>/dev/null; [ -z "$holder_pid" ] || kill "$holder_pid" 2>/dev/null; rm -rf "$work"' EXIT

# From Linux 6.7 on, the kernel drops every binfmt_misc entry as the last
# mount of binfmt_misc goes. Where this machine has it mounted nowhere, the
# chroot's own mount is the last, and the entry would go with the chroot's
# namespace by itself, leaving the guardian's removal untested. So a mount of
# our own, in a mount namespace of its own that ends with this script, holds
# it for the whole run.
if [ ! -e /proc/sys/fs/binfmt_misc/register ]; then
  unshare --mount --propagation private bash -c \
    'mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc && exec sleep infinity' &
  holder_pid=$!
fi

# The processes whose root is under the tree's build/test-on-debian, or that
# run its test-on-debian: PID COMMAND, one a line.
leftovers() {
  local p r
  for p in /proc/[0-9]*; do
    r=$(readlink "$p/root" 2>/dev/null) || continue
    case $r/ in
      "$out"/*) ;;
      *) tr '\0' ' ' 2>/dev/null <"$p/cmdline" | grep "$tree/scripts/test-on-debian" >/dev/null || continue ;;
    esac
    echo "${p#/proc/} $(tr '\0' ' ' 2>/dev/null <"$p/cmdline")"
  done
}

# wait_for SECONDS COMMAND...: until COMMAND succeeds, for SECONDS at most.
wait_for() {
  local until=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < until)) || return 1
    sleep 1
  done
}
nothing_left() { [ -z "$(leftovers)" ]; }

# name: the signal sent once the command runs (none: it finishes) | to whom:
# the script, or its whole process group as Ctrl-C in a terminal | the exit
# status the script must end with | the chroot: fresh, or the kept one
declare -A case_table=(
  [finished]="||0|fresh"
  [killed]="KILL|script|any|fresh"
  [terminated]="TERM|script|143|fresh"
  [interrupted]="INT|group|130|fresh"
  [branch]="||0|fresh"
  [reuse_finished]="||0|kept"
  [reuse_killed]="KILL|script|any|kept"
  [reuse_interrupted]="INT|group|130|kept"
)
# The branch case: a clone of this tree on a branch whose name is a shell
# command line, which must reach the chroot's git as a name.
odd_branch='q;touch${IFS}/root/pwned;x'


for name in "${cases[@]}"; do
  [ -n "${case_table[$name]:-}" ] || { echo "chroot: no case $name (${!case_table[*]})"; exit 2; }
done

failures=0 failed_cases=()
fail() { echo "chroot: FAILED: $name: $*"; failures=$((failures + 1)); }

for name in "${cases[@]}"; do
  failed_before=$failures
  cat /proc/self/mountinfo >"$work/mounts.before"
  binfmt_names >"$work/binfmt.before"
  started=$SECONDS
  IFS='|' read -r signal target expected_status chroot <<<"${case_table[$name]}"
  tree=$root command=$register options=()
  [ "$chroot" = fresh ] || options=(--reuse)
  if [ "$name" = branch ]; then
    tree=$work/clone
    rm -rf "$tree"
    git clone -q "$root" "$tree" && git -C "$tree" checkout -q -b "$odd_branch" || fail "no clone on the branch $odd_branch"
    command="$register && if [ -e /root/pwned ]; then echo injected; false; else git symbolic-ref --short HEAD; fi"
  fi
  out=$tree/build/test-on-debian
  if [ -z "$signal" ]; then
    "$tree/scripts/test-on-debian" "${options[@]}" "$release" "$command" >"$work/run.log" 2>&1
    status=$?
  else
    # In a process group of its own, as in a terminal, and with Ctrl-C
    # delivered (a background job ignores it).
    env --default-signal=INT setsid "$tree/scripts/test-on-debian" "${options[@]}" "$release" "$command && sleep 300" \
      >"$work/run.log" 2>&1 &
    script_pid=$!
    # The first --reuse run of a tree makes the chroot and sets it up.
    if wait_for 1800 entry_there; then
      sleep 2
      if [ "$chroot" = kept ]; then
        "$tree/scripts/test-on-debian" --reuse "$release" true >"$work/second.log" 2>&1
        second=$?
        ((second == 1)) && grep -q "is in use by another run" "$work/second.log" ||
          fail "a second --reuse run beside the first exited $second: $(tail -n 3 "$work/second.log" | tr '\n' ' ')"
      fi
      if [ "$target" = group ]; then kill -s "$signal" -- "-$script_pid"; else kill -s "$signal" "$script_pid"; fi
      echo "chroot: $name: SIG$signal to the $target after $((SECONDS - started)) s, with the command running"
      script_gone() { ! kill -0 "$script_pid" 2>/dev/null || [ "$(ps -o stat= -p "$script_pid")" = Z ]; }
      if ! wait_for 60 script_gone; then
        fail "the script still runs 60 s after the SIG$signal"
        kill -KILL "$script_pid"
      fi
    else
      fail "the entry never came within 1800 s"
      kill -KILL "$script_pid"
    fi
    wait "$script_pid" 2>/dev/null
    status=$?
    script_pid=""
    # The guardian cleans up once the script is gone.
    wait_for 120 nothing_left || true
  fi
  [ "$expected_status" = any ] || [ "$status" = "$expected_status" ] ||
    fail "test-on-debian exited $status, not $expected_status"
  # What is left, compared with before.
  diff "$work/mounts.before" /proc/self/mountinfo >"$work/mounts.diff" ||
    fail "the mounts differ from before: $(cat "$work/mounts.diff")"
  binfmt_names >"$work/binfmt.after"
  diff "$work/binfmt.before" "$work/binfmt.after" >"$work/binfmt.diff" ||
    fail "the binfmt_misc entries differ from before: $(cat "$work/binfmt.diff")"
  [ -z "$(leftovers)" ] || fail "processes left: $(leftovers)"
  if [ "$chroot" = fresh ]; then
    [ ! -e "$out/$release" ] || fail "the chroot $out/$release is still there"
  elif [ ! -e "$out/kept-$release/.quillollk-kept" ]; then
    fail "the kept chroot $out/kept-$release is gone, or no longer marked as made"
  elif ! "$tree/scripts/test-on-debian" --reuse "$release" true >"$work/next.log" 2>&1; then
    fail "the next --reuse run failed: $(tail -n 5 "$work/next.log" | tr '\n' ' ')"
  fi
  grep -q "binfmt_misc: removed the entry $entry " "$work/run.log" ||
    fail "test-on-debian did not say that it removed the entry $entry"
  if [ "$name" = branch ]; then
    grep -qxF "$odd_branch" "$work/run.log" || fail "the clone in the chroot is not on the branch $odd_branch"
  fi
  if ((failures == failed_before)); then
    echo "chroot: ok: $name ($((SECONDS - started)) s)"
  else
    failed_cases+=("$name")
    echo "chroot: $name: what test-on-debian printed:"
    sed 's/^/  | /' "$work/run.log"
  fi
  # Whatever the case left (a failed one), so that the next starts clean.
  if entry_there; then binfmt_remove "$entry" >/dev/null; fi
done
echo "chroot: $((${#cases[@]} - ${#failed_cases[@]})) passed, ${#failed_cases[@]} failed"
((${#failed_cases[@]} == 0))
