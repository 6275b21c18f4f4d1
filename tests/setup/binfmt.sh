#!/usr/bin/env bash
# How `scripts/setup win32` treats binfmt_misc, case by case, each in a user
# namespace of its own with a binfmt_misc of its own (Linux 6.7 or later):
# the machine's own entries are neither seen nor touched. Needs the win32
# part installed already (setup then installs nothing) and a kernel that
# cannot run i386 code itself, where the registration is what makes i386
# programs run; elsewhere it says why and exits 77 (skipped).
#
#   tests/setup/binfmt.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. scripts/lib/i386.sh
. scripts/lib/tmp.sh

skip() { echo "binfmt: skipped: $*"; exit 77; }
for p in wine32:i386 binutils qemu-user; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    skip "$p is not installed (scripts/setup win32)"
done
unshare --user --map-root-user --mount true 2>/dev/null || skip "no user namespaces here"

work=$(scratch_dir binfmt) || exit 1
trap 'rm -rf "$work"' EXIT
i386_probe "$work" || exit 1

# in_namespace SCRIPT: SCRIPT under bash, in a new user and mount namespace
# with a fresh binfmt_misc mounted, $B naming it, $EXIT the i386 program, and
# $ROOT and $WORK this tree and the check's folder (paths that may hold
# spaces: passed in the environment, always quoted).
in_namespace() {
  unshare --user --map-root-user --mount --fork \
    env B=/proc/sys/fs/binfmt_misc EXIT="$work/exit" ROOT="$root" WORK="$work" bash -c "
    mount -t binfmt_misc binfmt_misc \$B || exit 90
    \"\$EXIT\" 2>/dev/null && exit 91
    $1"
}
case $(in_namespace true; echo $?) in
  0) ;;
  90) skip "binfmt_misc cannot be mounted in a user namespace here (Linux 6.7 or later)" ;;
  91) skip "this kernel runs i386 programs itself" ;;
  *) echo "binfmt: FAILED: the namespace could not be made"; exit 1 ;;
esac

# Entries a case starts with.
broken_foreign="echo '$(i386_register qemu-i386 /nonexistent/qemu-i386)' > \$B/register"
working_foreign="echo '$(i386_register someone-i386 /usr/bin/qemu-i386 F)' > \$B/register"
ours="echo '$(i386_register quillollk-qemu-i386 /usr/bin/qemu-i386 F)' > \$B/register"
ours_disabled="$ours && echo 0 > \$B/quillollk-qemu-i386"

# name | entries before | what set-up must leave: the entries' names and
# states after it (NAME:enabled|disabled:INTERPRETER, sorted)
cases=(
  "none registered|true|quillollk-qemu-i386:enabled:/usr/bin/qemu-i386"
  "ours already there|$ours|quillollk-qemu-i386:enabled:/usr/bin/qemu-i386"
  "ours there but disabled|$ours_disabled|quillollk-qemu-i386:enabled:/usr/bin/qemu-i386"
  "another's, broken|$broken_foreign|qemu-i386:enabled:/nonexistent/qemu-i386 quillollk-qemu-i386:enabled:/usr/bin/qemu-i386"
  "another's, working|$working_foreign|someone-i386:enabled:/usr/bin/qemu-i386"
)

failures=0
for c in "${cases[@]}"; do
  IFS='|' read -r name before expected <<<"$c"
  out=$(in_namespace "
    $before || exit 92
    \"\$ROOT/scripts/setup\" win32 >\"\$WORK/setup.log\" 2>&1 || { echo setup-failed; exit 0; }
    \"\$EXIT\" || echo i386-does-not-run
    for f in \$B/*; do
      case \${f##*/} in register | status) continue ;; esac
      echo \"\${f##*/}:\$(head -n1 \$f):\$(sed -n 's/^interpreter //p' \$f)\"
    done | sort | tr '\n' ' '")
  got=${out% }
  if [ "$got" = "$expected" ]; then
    echo "binfmt: ok: $name"
  else
    echo "binfmt: FAILED: $name: expected the entries [$expected], got [$got]; setup printed:"
    sed 's/^/  | /' "$work/setup.log"
    failures=$((failures + 1))
  fi
done
echo "binfmt: $((${#cases[@]} - failures)) passed, $failures failed"
((failures == 0))
