# Where our commands keep their temporary files: under the repository's
# build/, never in /tmp itself, which other programs share (the harness
# checks look there for anything of ours a run leaves). Inside a Wine session
# that is the session's tmp/ (its TMPDIR, removed with the session), under
# scripts/test build/tmp (its TMPDIR); anywhere else build/tmp. A TMPDIR of
# the caller's that points elsewhere is not used. Source it from bash.
#
#   scratch_file NAME   a new file, quillo-NAME.XXXXXX, printed
#   scratch_dir NAME    a new folder, the same way
#   scratch_tidy        removes build/tmp and build when this shell made them
#                       and they are empty (set-up, run before any build)

llk_build=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/build
# What was there when this was sourced: scratch_tidy removes only the rest.
llk_tmp_there=()
[ -d "$llk_build" ] && llk_tmp_there+=(build)
[ -d "$llk_build/tmp" ] && llk_tmp_there+=(tmp)

our_tmp() {
  case "${TMPDIR:-}" in
    "$llk_build"/*) [ -d "$TMPDIR" ] && { echo "$TMPDIR"; return; } ;;
  esac
  mkdir -p "$llk_build/tmp" && echo "$llk_build/tmp"
}

scratch_file() { local dir; dir=$(our_tmp) && mktemp "$dir/quillo-$1.XXXXXX"; }
scratch_dir() { local dir; dir=$(our_tmp) && mktemp -d "$dir/quillo-$1.XXXXXX"; }

scratch_tidy() {
  [[ " ${llk_tmp_there[*]} " == *" tmp "* ]] || rmdir "$llk_build/tmp" 2>/dev/null
  [[ " ${llk_tmp_there[*]} " == *" build "* ]] || rmdir "$llk_build" 2>/dev/null
  return 0
}
