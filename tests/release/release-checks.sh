#!/usr/bin/env bash
# The release checks, one ctest case each (tests/release/checks.cmake). The
# bytes are read by release-check (tools/release_check*.cpp), never from the
# wording of binutils or file.
#
#   release-checks.sh imports RELEASE_CHECK EXE DLLS
#       EXE imports exactly tests/release/imports-win32-CODENAME.txt for this
#       machine's Debian release (MinGW-w64's runtime differs from one to the
#       next), only from DLLS, no API set, no UCRT, nothing Windows 7 lacks
#       (tests/release/post-win7-imports.txt). A change that is meant:
#         RELEASE_CHECK imports EXE > tests/release/imports-win32-CODENAME.txt
#   release-checks.sh terminate-handler EXE
#       EXE holds not libstdc++'s verbose terminate handler but the one of
#       app/terminate_handler.cpp.
#   release-checks.sh build-here OUT
#       scripts/release into OUT/here, under the caller's settings, with the
#       link's address set (LLK_BLOG_ADDRESS) to one of these checks' own.
#   release-checks.sh build-clone OUT
#       scripts/release again, in a clone of HEAD at another path, under another
#       time zone, language and umask and, as root, as the user nobody with a
#       home of its own, with the same address, and without the compiler
#       cache that the first build used; into OUT/clone.
#   release-checks.sh same-bytes OUT
#       the two builds' zip, debug file, SHA256SUMS and BUILDINFO are the same
#       bytes.
#   release-checks.sh contents OUT RELEASE_CHECK DLLS
#       the zip holds QuilloLLK.exe, README.txt and LICENSE.txt in that order
#       with no extra fields; the exe is a PE32 GUI program for subsystem 4.0
#       with the commit's time in its header, no debug sections, a
#       .gnu_debuglink to the QuilloLLK.exe.debug beside the zip, the
#       imports and the terminate handler above; neither holds a build path;
#       the texts are CRLF, the guide UTF-8 with a byte order mark; BUILDINFO
#       names the commit and the link's address, which the exe holds.
#   release-checks.sh zip-exe OUT PRACTICE_GAME
#       QuilloLLK.exe taken out of the zip unchanged (its SHA-256 against the
#       zip entry's), in OUT/zip-exe/bin beside the practice game, for the
#       end-to-end cases that run it; the address it was built with in
#       OUT/zip-exe/link-address.
#
# Exits non-zero when a check fails, after saying why.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

failures=0
fail() { echo "release: FAILED: $*"; failures=$((failures + 1)); }
finish() {
  ((failures == 0)) || { echo "release: $failures check(s) failed"; exit 1; }
  echo "release: $1: passed"
}

check_imports() {
  local tool=$1 exe=$2 dlls=$3 codename list
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
  list=tests/release/imports-win32-$codename.txt
  if [ ! -e "$list" ]; then
    fail "no $list: this Debian release ($codename) has no list of imports yet; '$tool imports $exe > $list' writes it, to be read and committed"
    return
  fi
  "$tool" imports "$exe" --expect "$list" --deny tests/release/post-win7-imports.txt --dlls "$dlls" ||
    fail "$exe: its imports (if the change is meant: $tool imports $exe > $list, and commit the list)"
}

# libstdc++'s own terminate handler writes the exception's name to standard
# error, which a GUI program does not have, through a demangler and a printf
# engine: a quarter of the exe. Its message tells that it is linked in.
check_terminate_handler() {
  local exe=$1
  if grep -q -a -F 'terminate called after throwing' "$exe"; then
    fail "$exe holds libstdc++'s verbose terminate handler, with its demangler and printf engine, instead of app/terminate_handler.cpp's"
  fi
}

# The release is built from HEAD; BUILDINFO says which commit.
commit=$(git rev-parse HEAD)
# Both builds take this address for the window's link, not the placeholder:
# it must reach the exe and BUILDINFO as given, characters that mean
# something to a shell, make or C++ included.
check_address='https://quillo.example.net/llk/report?from=release-check&v=1.0#top'

build_here() {
  local out=$1
  rm -rf "$out/here"
  mkdir -p "$out"
  LLK_BLOG_ADDRESS=$check_address scripts/release "$out/here"
  echo "(built here as $(id -un), umask $(umask), TZ=${TZ:-unset}, LANG=${LANG:-unset}${LC_ALL:+, LC_ALL=$LC_ALL})"
}

# The second build: a clone of its own (no hard links into this repository's
# objects, since it changes owner), a HOME of its own, another time zone,
# language and umask, and as root another user. It writes its release into
# the clone, which is all that user may write to. The clone is made in the
# build tree, not in /tmp, and goes once the release is copied out.
build_clone() {
  local out=$1 copy other_language
  rm -rf "$out/clone"
  mkdir -p "$out/clone"
  # A work folder that an earlier run left (stopped before its end) goes first.
  if [ -s "$out/.clone-work" ]; then rm -rf "$(cat "$out/.clone-work")"; fi
  copy=$out/clone-work
  local as_other=(env HOME="$copy/home")
  if [ "$(id -u)" = 0 ]; then
    as_other=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups
      env HOME="$copy/home" USER=nobody LOGNAME=nobody)
    # nobody must reach the clone through every folder above it; where a
    # folder above the build tree is closed to others, the clone goes to a
    # folder of its own in /var/tmp, removed at the end, or by the next run
    # when this one was killed (.clone-work). Not TMPDIR: scripts/test points
    # it into the build tree, the very place nobody cannot reach here; and
    # not /tmp, where our files never go (scripts/lib/tmp.sh).
    if ! setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups test -x "$out"; then
      copy=$(mktemp -d /var/tmp/quillo-release-check.XXXXXX)
      as_other=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups
        env HOME="$copy/home" USER=nobody LOGNAME=nobody)
    fi
  else
    echo "(not root: the second build runs as $(id -un) too, with another umask)"
  fi
  echo "$copy" >"$out/.clone-work"
  # The trap runs after this function's locals are gone: it gets its own.
  clone_work=$copy
  trap 'rm -rf "$clone_work"' EXIT
  rm -rf "$copy"
  mkdir -p "$copy/home"
  git clone -q --no-checkout --no-hardlinks "$root" "$copy/QuilloLLK"
  git -C "$copy/QuilloLLK" checkout -q --detach "$commit"
  if [ "$(id -u)" = 0 ]; then
    chown -R "$(id -u nobody):$(id -g nobody)" "$copy"
    "${as_other[@]}" test -w "$copy/QuilloLLK" ||
      { fail "user nobody cannot write to $copy/QuilloLLK"; finish build-clone; }
  fi
  # A language other than the caller's: Chinese, or under Chinese the C one.
  case "${LC_ALL:-${LANG:-}}" in
    zh_CN*) other_language=C.UTF-8 ;;
    *) other_language=zh_CN.UTF-8 ;;
  esac
  (
    umask 077
    cd "$copy/QuilloLLK"
    TZ=Pacific/Kiritimati LANG=$other_language LC_ALL=$other_language "${as_other[@]}" LLK_BLOG_ADDRESS="$check_address" \
      LLK_CCACHE=OFF scripts/release "$copy/dist"
  )
  echo "(built in the clone as $(stat -c %U "$copy/dist/SHA256SUMS"), umask 077, TZ=Pacific/Kiritimati, LANG=$other_language, no compiler cache)"
  cp "$copy/dist/"* "$out/clone/"
  # The path of this build, for the contents check to look for.
  echo "$copy" >"$out/clone/.build-path"
  rm -rf "$copy" "$out/.clone-work"
}

zip_of() { (cd "$1" && ls QuilloLLK-*-win32.zip); }

same_bytes() {
  local out=$1 zip f
  zip=$(zip_of "$out/here")
  for f in "$zip" QuilloLLK.exe.debug SHA256SUMS BUILDINFO; do
    if ! cmp "$out/here/$f" "$out/clone/$f"; then
      fail "$f differs between the two builds; first differing bytes (offset, here, clone in octal):"
      cmp -l "$out/here/$f" "$out/clone/$f" | head -n 8 || true
    fi
  done
  if ! cmp -s "$out/here/$zip" "$out/clone/$zip"; then
    diff <(unzip -Z -v "$out/here/$zip") <(unzip -Z -v "$out/clone/$zip") | head -n 20 || true
  fi
  finish "the two builds are the same bytes ($zip sha256 $(sha256sum "$out/here/$zip" | cut -c1-16)…)"
}

contents() {
  local out=$1 tool=$2 dlls=$3 zip unpacked exe epoch f leaked
  zip=$(zip_of "$out/here")
  unpacked=$out/unpacked
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  unzip -q "$out/here/$zip" -d "$unpacked"
  "$tool" zip "$out/here/$zip" --entries QuilloLLK.exe,README.txt,LICENSE.txt || fail "the zip's entries"
  grep -qx "commit: $commit" "$out/here/BUILDINFO" || fail "BUILDINFO does not name the commit $commit"
  grep -qxF "LLK_BLOG_ADDRESS: $check_address" "$out/here/BUILDINFO" ||
    fail "BUILDINFO does not name the link's address $check_address"
  exe=$unpacked/QuilloLLK.exe
  epoch=$(git log -1 --format=%ct "$commit")
  # Windows gives a window the frame metrics of the subsystem version the
  # exe asks for; the 232 x 120 window is laid out for those of 4.0.
  "$tool" pe "$exe" --machine i386 --gui --subsystem-version 4.0 --timestamp "$epoch" \
    --no-debug-sections --debuglink "$out/here/QuilloLLK.exe.debug" || fail "the zip's QuilloLLK.exe"
  check_imports "$tool" "$exe" "$dlls"
  check_terminate_handler "$exe"
  LC_ALL=C i686-w64-mingw32-objdump -h "$out/here/QuilloLLK.exe.debug" | grep -q ' \.debug_info ' ||
    fail "QuilloLLK.exe.debug has no .debug_info"
  for f in "$exe" "$out/here/QuilloLLK.exe.debug"; do
    leaked=$(strings -a "$f" | grep -F -e "$root" -e "$(cat "$out/clone/.build-path" 2>/dev/null || echo "$root")" | head -n 3 || true)
    [ -z "$leaked" ] || fail "$(basename "$f") holds a build path: $leaked"
  done
  # The address as the program holds it, UTF-16, and the placeholder gone.
  strings -a -e l "$exe" | grep -qF -- "$check_address" ||
    fail "the zip's QuilloLLK.exe does not hold the address it was built with, $check_address"
  ! strings -a -e l "$exe" | grep -qF blog.quillo.example ||
    fail "the zip's QuilloLLK.exe still holds the placeholder address"
  "$tool" text "$unpacked/README.txt" --crlf --bom --utf8 || fail "README.txt in the zip"
  "$tool" text "$unpacked/LICENSE.txt" --crlf --utf8 || fail "LICENSE.txt in the zip"
  finish "the zip's contents ($zip $(stat -c %s "$out/here/$zip") bytes, QuilloLLK.exe $(stat -c %s "$exe") bytes stripped)"
}

zip_exe() {
  local out=$1 game=$2 zip built_from entry taken bin=$1/zip-exe/bin
  zip=$(zip_of "$out/here")
  built_from=$(sed -n 's/^commit: //p' "$out/here/BUILDINFO")
  [ "$built_from" = "$commit" ] || { fail "$zip was built from ${built_from:0:12}, not HEAD ${commit:0:12}"; finish zip-exe; }
  rm -rf "$bin"
  mkdir -p "$bin"
  unzip -q "$out/here/$zip" QuilloLLK.exe -d "$bin"
  entry=$(unzip -p "$out/here/$zip" QuilloLLK.exe | sha256sum | cut -d' ' -f1)
  taken=$(sha256sum <"$bin/QuilloLLK.exe" | cut -d' ' -f1)
  [ "$entry" = "$taken" ] || fail "the QuilloLLK.exe taken out of $zip ($taken) is not the zip entry's bytes ($entry)"
  cp "$game" "$bin/"
  printf '%s' "$check_address" >"$out/zip-exe/link-address"
  finish "QuilloLLK.exe from $zip (built from ${built_from:0:12}), sha256 $taken, in $bin"
}

case ${1:-} in
  imports) check_imports "$2" "$3" "$4"; finish "the imports of $3" ;;
  terminate-handler) check_terminate_handler "$2"; finish "the terminate handler of $2" ;;
  build-here) build_here "$2" ;;
  build-clone) build_clone "$2"; finish "the second build" ;;
  same-bytes) same_bytes "$2" ;;
  contents) contents "$2" "$3" "$4" ;;
  zip-exe) zip_exe "$2" "$3" ;;
  *) echo "usage: release-checks.sh imports|terminate-handler|build-here|build-clone|same-bytes|contents|zip-exe ..." >&2; exit 2 ;;
esac
