#!/usr/bin/env bash
# The release checks, one ctest case each (tests/release/checks.cmake). The
# bytes are read by release-check (tools/release-check/), never from the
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
#       link's address set (LLK_BLOG_ADDRESS) to one of these checks' own and
#       nothing signed (any LLK_SIGN_* of the caller's unset); its output in
#       OUT/here.log.
#   release-checks.sh build-clone OUT
#       scripts/release again, in a clone of HEAD at another path, under another
#       time zone, language and umask and, as root, as the user nobody with a
#       home of its own, with the same address, and without the compiler
#       cache that the first build used; into OUT/clone.
#   release-checks.sh same-bytes OUT
#       the two builds' zip, debug file, SHA256SUMS and BUILDINFO are the same
#       bytes.
#   release-checks.sh contents OUT RELEASE_CHECK DLLS VERSION
#       the zip, QuilloLLK-VERSION-win32.zip, holds QuilloLLK.exe, README.txt
#       and LICENSE.txt in that order with no extra fields; the exe is a PE32
#       GUI program for subsystem 4.0 with the commit's time in its header,
#       no debug sections, a .gnu_debuglink to the QuilloLLK.exe.debug beside
#       the zip, its own PE checksum and no signature, the imports and the
#       terminate handler above; neither holds a build path; the texts are
#       CRLF, the guide UTF-8 with a byte order mark, its @VERSION@ and
#       @BLOG_ADDRESS@ filled in, every zip it names VERSION's; SHA256SUMS
#       has CRLF line ends and sha256sum -c passes on it; BUILDINFO names the
#       version, the commit and the link's address, which the exe holds, and
#       no signature; the build said nothing of a placeholder.
#   release-checks.sh placeholder OUT
#       scripts/release into OUT/placeholder with LLK_BLOG_ADDRESS unset: it
#       says loudly, before the build and at its end, that the link leads to
#       the placeholder (cmake/BlogAddress.cmake's), and BUILDINFO records it.
#   release-checks.sh guide-tokens OUT RELEASE_CHECK VERSION
#       in a clone of HEAD whose release/README.txt gains a line with
#       @VERSION@ and @BLOG_ADDRESS@, committed there: scripts/release puts
#       the version and the address in their place, the guide still UTF-8
#       with a byte order mark and CRLF; with an @UNKNOWN@ added too, it
#       stops before the build, naming it.
#   release-checks.sh zip-names VERSION FILE...
#       every QuilloLLK-X.Y.Z-win32 named in the FILEs is VERSION's.
#   release-checks.sh sign-keys OUT
#       a throwaway signing key set in OUT/keys: a CA, a code-signing
#       certificate it issued (the chain of both in chain.pem) and its key,
#       passphrase-protected (the passphrase in a file), an unrelated key;
#       and an OpenPGP key without passphrase in a GnuPG home of its own
#       (its fingerprint in gpg-key), beside one with a passphrase that no
#       pinentry asks for. No gpg-agent is left running.
#   release-checks.sh build-signed OUT
#       scripts/release signing with those keys, twice: into OUT/signed,
#       and again under another time zone and umask into OUT/signed-again.
#   release-checks.sh signed OUT RELEASE_CHECK
#       the two signed builds are the same bytes; the signed exe verifies
#       (osslsigncode verify) against the CA and not against another;
#       release-check finds its signature where its header says; without it
#       (osslsigncode remove-signature) it is OUT/here's exe byte for byte;
#       the rest of the zip is OUT/here's; SHA256SUMS.asc verifies
#       (gpg --verify) by the key; SHA256SUMS is the zip's and the debug
#       file's; BUILDINFO names the certificate (subject, SHA-256) and the
#       OpenPGP key.
#   release-checks.sh bad-signing OUT
#       each bad signing input (a key that is not the certificate's, a
#       missing file, a wrong or missing passphrase, an unknown OpenPGP key
#       or one whose passphrase no one gives, half the settings) stops scripts/release with a message saying
#       which, and leaves its DIST as it was: no zip, no SHA256SUMS.
#   release-checks.sh sign-keys-gone OUT
#       the GnuPG home's agent ended, and the home removed where it lay
#       outside the build tree.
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

# The signing settings of scripts/release: a contributor's own are never
# used by these checks.
unsigned=(env -u LLK_SIGN_CERT -u LLK_SIGN_KEY -u LLK_SIGN_KEY_PASS_FILE -u LLK_SIGN_TIMESTAMP -u LLK_SIGN_GPG_KEY)

build_here() {
  local out=$1 status=0
  rm -rf "$out/here" "$out/here.log"
  mkdir -p "$out"
  "${unsigned[@]}" LLK_BLOG_ADDRESS=$check_address scripts/release "$out/here" 2>&1 | tee "$out/here.log" ||
    status=$?
  echo "(built here as $(id -un), umask $(umask), TZ=${TZ:-unset}, LANG=${LANG:-unset}${LC_ALL:+, LC_ALL=$LC_ALL})"
  return "$status"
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
    TZ=Pacific/Kiritimati LANG=$other_language LC_ALL=$other_language "${unsigned[@]}" "${as_other[@]}" LLK_BLOG_ADDRESS="$check_address" \
      LLK_CCACHE=OFF scripts/release "$copy/dist"
  )
  echo "(built in the clone as $(stat -c %U "$copy/dist/SHA256SUMS"), umask 077, TZ=Pacific/Kiritimati, LANG=$other_language, no compiler cache)"
  cp "$copy/dist/"* "$out/clone/"
  # The path of this build, for the contents check to look for.
  echo "$copy" >"$out/clone/.build-path"
  rm -rf "$copy" "$out/.clone-work"
}

zip_of() { (cd "$1" && ls QuilloLLK-*-win32.zip); }

# zip_names VERSION FILE...: every QuilloLLK-X.Y.Z-win32 in the FILEs is
# VERSION's; each other one a failure, with its file and line.
zip_names() {
  local version=$1 file named
  shift
  for file in "$@"; do
    [ -r "$file" ] || { fail "$file cannot be read"; continue; }
    named=$(grep -n -o -E 'QuilloLLK-[0-9][0-9.]*[0-9]-win32' "$file" |
      awk -F: -v want="QuilloLLK-$version-win32" '$2 != want { printf "%sline %s: %s", sep, $1, $2; sep = ", " }' || true)
    [ -z "$named" ] || fail "$file names another version than $version (CMakeLists.txt's project()): $named"
  done
}

# The CRLF SHA256SUMS that a release leaves, checked as a player's sha256sum
# would check it: every line CR LF, and sha256sum -c passing on it.
check_sums() {
  local dir=$1 tool=$2 zip
  zip=$(zip_of "$dir")
  "$tool" text "$dir/SHA256SUMS" --crlf || fail "SHA256SUMS has not CRLF line ends throughout"
  [ "$(tr -d '\r' <"$dir/SHA256SUMS" | awk '{ print $2 }' | tr '\n' ' ')" = "$zip QuilloLLK.exe.debug " ] ||
    fail "SHA256SUMS does not name $zip and QuilloLLK.exe.debug, in that order: $(tr -d '\r' <"$dir/SHA256SUMS")"
  (cd "$dir" && sha256sum --strict -c SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails in $dir"
}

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
  local out=$1 tool=$2 dlls=$3 version=$4 zip unpacked exe epoch f leaked guide
  zip=$(zip_of "$out/here")
  [ "$zip" = "QuilloLLK-$version-win32.zip" ] ||
    fail "the zip is $zip, expected QuilloLLK-$version-win32.zip (CMakeLists.txt's project() version)"
  head -n 1 "$out/here/BUILDINFO" | grep -qxF "QuilloLLK $version, QuilloLLK-$version-win32.zip" ||
    fail "BUILDINFO does not open with the version $version and the zip's name: $(head -n 1 "$out/here/BUILDINFO")"
  grep -qxF "Authenticode: QuilloLLK.exe not signed" "$out/here/BUILDINFO" ||
    fail "BUILDINFO does not say that the exe is not signed"
  grep -qxF "OpenPGP: SHA256SUMS not signed" "$out/here/BUILDINFO" ||
    fail "BUILDINFO does not say that SHA256SUMS is not signed"
  [ ! -e "$out/here/SHA256SUMS.asc" ] || fail "an unsigned release holds SHA256SUMS.asc"
  ! grep -q 'placeholder' "$out/here/BUILDINFO" "$out/here.log" ||
    fail "a release built with the address $check_address speaks of the placeholder: $(grep -h placeholder "$out/here/BUILDINFO" "$out/here.log" | head -n 2)"
  check_sums "$out/here" "$tool"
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
    --no-debug-sections --debuglink "$out/here/QuilloLLK.exe.debug" --checksum --unsigned || fail "the zip's QuilloLLK.exe"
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
  # The guide as scripts/release fills it in: no @NAME@ left, the version in
  # every zip it names, and the address in place of @BLOG_ADDRESS@.
  guide=$(git show "$commit:release/README.txt")
  ! grep -q -E '@[A-Z_]+@' "$unpacked/README.txt" ||
    fail "README.txt in the zip still holds $(grep -o -E '@[A-Z_]+@' "$unpacked/README.txt" | sort -u | tr '\n' ' ')"
  zip_names "$version" "$unpacked/README.txt"
  if [[ $guide == *@BLOG_ADDRESS@* ]]; then
    grep -qF -- "$check_address" "$unpacked/README.txt" ||
      fail "README.txt in the zip does not give the address $check_address in place of @BLOG_ADDRESS@"
  fi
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

# ---- the placeholder address

placeholder() {
  local out=$1 address log warnings status=0
  address=$(sed -n 's/^set(LLK_PLACEHOLDER_BLOG_ADDRESS "\([^"]*\)".*/\1/p' cmake/BlogAddress.cmake)
  [ -n "$address" ] || { fail "cmake/BlogAddress.cmake sets no LLK_PLACEHOLDER_BLOG_ADDRESS"; return; }
  rm -rf "$out/placeholder"
  mkdir -p "$out/placeholder"
  log=$out/placeholder.log
  "${unsigned[@]}" -u LLK_BLOG_ADDRESS scripts/release "$out/placeholder/dist" >"$log" 2>&1 || status=$?
  cat "$log"
  ((status == 0)) || { fail "scripts/release with the placeholder address failed (exit $status)"; return; }
  # Loudly: a warning in capitals, with the address, before the build and
  # again as the last lines.
  warnings=$(grep -c "^release: WARNING: NOT A RELEASE FOR PLAYERS" "$log" || true)
  ((warnings == 2)) || fail "scripts/release warned $warnings times of the placeholder, expected twice (before the build, at the end)"
  tail -n 4 "$log" | grep -qF "the placeholder $address" ||
    fail "scripts/release's last lines do not name the placeholder $address"
  grep -qxF "LLK_BLOG_ADDRESS: $address (the placeholder, which loads nothing: not a release for players)" \
    "$out/placeholder/dist/BUILDINFO" || fail "BUILDINFO does not record the placeholder address $address"
}

# ---- the guide's @NAME@s

guide_tokens() {
  local out=$1 tool=$2 version=$3 copy clone dist status=0 last
  copy=$out/tokens
  clone=$copy/QuilloLLK
  dist=$copy/dist
  rm -rf "$copy"
  mkdir -p "$copy"
  git clone -q --no-checkout "$root" "$clone"
  git -C "$clone" checkout -q --detach "$commit"
  commit_guide() {
    git -C "$clone" -c user.name="release check" -c user.email=release-check@quillo.example \
      commit -q -m "$1" release/README.txt
  }
  printf 'Version @VERSION@, problems to @BLOG_ADDRESS@ (@VERSION@)\r\n' >>"$clone/release/README.txt"
  commit_guide "the guide with the version and the address to fill in"
  "${unsigned[@]}" LLK_BLOG_ADDRESS="$check_address" "$clone/scripts/release" "$dist" >"$copy/filled.log" 2>&1 ||
    { fail "scripts/release failed on a guide with @VERSION@ and @BLOG_ADDRESS@: $(tail -n 5 "$copy/filled.log")"; return; }
  unzip -q "$dist/QuilloLLK-$version-win32.zip" README.txt -d "$copy/unpacked"
  last=$(tail -n 1 "$copy/unpacked/README.txt")
  [ "$last" = "Version $version, problems to $check_address ($version)"$'\r' ] ||
    fail "the guide's last line in the zip is \"$last\", expected the version $version and the address $check_address"
  "$tool" text "$copy/unpacked/README.txt" --crlf --bom --utf8 || fail "the filled-in guide"
  printf 'and @UNKNOWN@\r\n' >>"$clone/release/README.txt"
  commit_guide "the guide with a name the release does not know"
  "${unsigned[@]}" LLK_BLOG_ADDRESS="$check_address" "$clone/scripts/release" "$copy/dist-unknown" >"$copy/unknown.log" 2>&1 ||
    status=$?
  if ((status == 0)); then
    fail "scripts/release made a release of a guide holding @UNKNOWN@"
  elif ! grep -qF "release/README.txt holds @UNKNOWN@, which this script does not fill in" "$copy/unknown.log"; then
    fail "scripts/release failed on @UNKNOWN@ without naming it: $(tail -n 3 "$copy/unknown.log")"
  fi
  # The first release's source went as the second began; the second's is
  # never exported, let alone built.
  [ -z "$(ls -A "$clone/build/release-source" 2>/dev/null)" ] ||
    fail "scripts/release exported and built a guide holding @UNKNOWN@ before refusing it"
  [ ! -e "$copy/dist-unknown" ] || fail "scripts/release wrote $copy/dist-unknown for a guide holding @UNKNOWN@"
  rm -rf "$clone"
}

# ---- signing

keys_of() { echo "$1/keys"; }
# The GnuPG home of the checks: in the build tree, unless its path is too
# long for gpg-agent's sockets there (a Unix socket's path holds at most 107
# bytes); then in a folder of its own in /var/tmp, removed by
# sign-keys-gone or, when a run was killed, by the next sign-keys.
gnupg_home_of() { cat "$(keys_of "$1")/gnupg-home"; }
# Ends the agent of that home, if one runs: gpgconf asks it through its
# socket, so no other agent can be touched.
end_agent() { [ -d "$1" ] && GNUPGHOME=$1 gpgconf --kill all 2>/dev/null || true; }

sign_keys() {
  local out=$1 keys home old
  keys=$(keys_of "$out")
  if [ -s "$keys/gnupg-home" ]; then
    old=$(cat "$keys/gnupg-home")
    end_agent "$old"
    case "$old" in /var/tmp/quillo-gnupg.*) rm -rf "$old" ;; esac
  fi
  rm -rf "$keys"
  mkdir -p "$keys"
  home=$keys/gnupg
  if (($(printf '%s' "$home/S.gpg-agent.browser" | wc -c) > 107)); then
    home=$(mktemp -d /var/tmp/quillo-gnupg.XXXXXX)
    echo "(the GnuPG home's path in the build tree is too long for gpg-agent's sockets: $home instead)"
  fi
  mkdir -p -m 700 "$home"
  echo "$home" >"$keys/gnupg-home"
  # The trap runs after this function's locals are gone: it gets its own.
  agent_home=$home
  trap 'end_agent "$agent_home"' EXIT
  (
    set -e
    cd "$keys"
    exec 2>openssl.log
    openssl req -x509 -newkey rsa:2048 -nodes -keyout ca-key.pem -out ca.pem -days 30 \
      -subj "/CN=QuilloLLK release check CA" -addext basicConstraints=critical,CA:TRUE \
      -addext keyUsage=critical,keyCertSign
    openssl req -newkey rsa:2048 -nodes -keyout signer-key.pem -out signer.csr \
      -subj "/CN=QuilloLLK release check signer/O=Quillo"
    printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >signer.ext
    openssl x509 -req -in signer.csr -CA ca.pem -CAkey ca-key.pem -set_serial 2 -days 30 -extfile signer.ext -out signer.pem
    cat signer.pem ca.pem >chain.pem
    printf 'the passphrase of the release check\n' >pass
    printf 'not the passphrase\n' >wrong-pass
    openssl pkey -in signer-key.pem -aes-256-cbc -passout file:pass -out signer-key-enc.pem
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 -out other-key.pem
    # Another CA, which did not issue the certificate.
    openssl req -x509 -newkey rsa:2048 -nodes -keyout other-ca-key.pem -out other-ca.pem -days 30 \
      -subj "/CN=QuilloLLK release check, another CA"
  ) || { fail "openssl could not make the keys: $(tail -n 5 "$keys/openssl.log")"; return; }
  GNUPGHOME=$home gpg --batch --pinentry-mode loopback --passphrase '' \
    --quick-gen-key 'QuilloLLK release check <release-check@quillo.example>' ed25519 sign never \
    >"$keys/gpg.log" 2>&1 || { fail "gpg could not make a key: $(tail -n 5 "$keys/gpg.log")"; return; }
  GNUPGHOME=$home gpg --batch --with-colons --list-secret-keys | awk -F: '$1 == "fpr" { print $10; exit }' >"$keys/gpg-key"
  [ -s "$keys/gpg-key" ] || fail "gpg made a key, but lists none"
  # A key with a passphrase, which no one is there to type: the agent's
  # pinentry is a program that fails at once (never one that could ask on
  # the caller's terminal or display).
  echo "pinentry-program /bin/false" >"$home/gpg-agent.conf"
  GNUPGHOME=$home gpg --batch --pinentry-mode loopback --passphrase 'the locked key of the release check' \
    --quick-gen-key 'QuilloLLK release check, locked <locked@quillo.example>' ed25519 sign never \
    >>"$keys/gpg.log" 2>&1 || { fail "gpg could not make a key with a passphrase: $(tail -n 5 "$keys/gpg.log")"; return; }
  end_agent "$home"
  echo "(keys in $keys: $(openssl x509 -in "$keys/signer.pem" -noout -subject), OpenPGP $(cat "$keys/gpg-key"))"
}

sign_keys_gone() {
  local out=$1 home
  home=$(gnupg_home_of "$out" 2>/dev/null) || return 0
  end_agent "$home"
  case "$home" in /var/tmp/quillo-gnupg.*) rm -rf "$home" ;; esac
}

# signed_release DIST [ENV...]: scripts/release with the throwaway keys: the
# chain, the key with its passphrase from a file, the OpenPGP key.
signed_release() {
  local out=$1 dist=$2 keys home
  shift 2
  keys=$(keys_of "$out")
  home=$(gnupg_home_of "$out")
  "${unsigned[@]}" LLK_BLOG_ADDRESS="$check_address" LLK_SIGN_CERT="$keys/chain.pem" \
    LLK_SIGN_KEY="$keys/signer-key-enc.pem" LLK_SIGN_KEY_PASS_FILE="$keys/pass" \
    LLK_SIGN_GPG_KEY="$(cat "$keys/gpg-key")" GNUPGHOME="$home" "$@" scripts/release "$dist"
}

build_signed() {
  local out=$1
  agent_home=$(gnupg_home_of "$out")
  trap 'end_agent "$agent_home"' EXIT
  rm -rf "$out/signed" "$out/signed-again"
  signed_release "$out" "$out/signed" || fail "the signed release failed"
  (umask 077 && signed_release "$out" "$out/signed-again" TZ=Pacific/Kiritimati) ||
    fail "the second signed release failed"
  end_agent "$agent_home"
}

signed() {
  local out=$1 tool=$2 keys home zip f unpacked status
  unpacked=$out/signed-unpacked
  keys=$(keys_of "$out")
  home=$(gnupg_home_of "$out")
  zip=$(zip_of "$out/signed")
  # The commit's time as the signing time: the same key, the same bytes.
  for f in "$zip" QuilloLLK.exe.debug SHA256SUMS BUILDINFO; do
    cmp "$out/signed/$f" "$out/signed-again/$f" || fail "$f differs between the two signed builds"
  done
  rm -rf "$unpacked"
  mkdir -p "$unpacked"
  unzip -q "$out/signed/$zip" -d "$unpacked"
  unzip -q "$out/here/$zip" QuilloLLK.exe -d "$unpacked/here"
  for f in README.txt LICENSE.txt; do
    cmp "$unpacked/$f" <(unzip -p "$out/here/$zip" "$f") || fail "the signed zip's $f is not the unsigned one's"
  done
  # Signed by the certificate the CA issued: it verifies against that CA,
  # and not against another.
  osslsigncode verify -CAfile "$keys/ca.pem" -in "$unpacked/QuilloLLK.exe" >"$out/verify.log" 2>&1 ||
    fail "osslsigncode verify -CAfile ca.pem fails on the signed exe: $(tail -n 8 "$out/verify.log")"
  grep -qF "CN=QuilloLLK release check signer" "$out/verify.log" ||
    fail "osslsigncode verify names no signer CN=QuilloLLK release check signer: $(grep -i signer "$out/verify.log" | head -n 3)"
  if osslsigncode verify -CAfile "$keys/other-ca.pem" -in "$unpacked/QuilloLLK.exe" >"$out/verify-other.log" 2>&1; then
    fail "osslsigncode verify passes the signed exe against a CA that did not issue its certificate"
  fi
  "$tool" pe "$unpacked/QuilloLLK.exe" --machine i386 --gui --debuglink "$out/signed/QuilloLLK.exe.debug" \
    --checksum --signed || fail "the signed QuilloLLK.exe"
  # Without its signature, the unsigned exe of the same commit and address.
  if ! osslsigncode remove-signature -in "$unpacked/QuilloLLK.exe" -out "$unpacked/removed.exe" >"$out/remove.log" 2>&1; then
    fail "osslsigncode remove-signature failed: $(tail -n 5 "$out/remove.log")"
  elif ! cmp "$unpacked/removed.exe" "$unpacked/here/QuilloLLK.exe"; then
    fail "the signed exe without its signature is not the unsigned release's exe; first differing bytes (offset, signed, unsigned in octal):"
    cmp -l "$unpacked/removed.exe" "$unpacked/here/QuilloLLK.exe" | head -n 8 || true
  fi
  check_sums "$out/signed" "$tool"
  status=0
  GNUPGHOME=$home gpg --batch --status-fd 1 --verify "$out/signed/SHA256SUMS.asc" "$out/signed/SHA256SUMS" \
    >"$out/gpg-verify.log" 2>&1 || status=$?
  ((status == 0)) ||
    fail "gpg --verify SHA256SUMS.asc SHA256SUMS fails: $(grep -E 'BADSIG|ERRSIG|NO_PUBKEY|^gpg: (BAD|Can)' "$out/gpg-verify.log" | head -n 3)"
  grep -q "^\[GNUPG:\] VALIDSIG $(cat "$keys/gpg-key") " "$out/gpg-verify.log" ||
    fail "SHA256SUMS.asc is not a valid signature by $(cat "$keys/gpg-key"): $(grep GNUPG "$out/gpg-verify.log" | head -n 4)"
  head -n 1 "$out/signed/SHA256SUMS.asc" | grep -qx -- '-----BEGIN PGP SIGNATURE-----' ||
    fail "SHA256SUMS.asc is not an armoured signature"
  # BUILDINFO: by which certificate, by which key.
  grep -qx "Authenticode: QuilloLLK.exe signed (SHA-256), signing time SOURCE_DATE_EPOCH, no timestamp" "$out/signed/BUILDINFO" ||
    fail "BUILDINFO does not say that the exe is signed"
  grep -qxF "  certificate: $(openssl x509 -in "$keys/signer.pem" -noout -subject -nameopt RFC2253 | sed 's/^subject=//')" \
    "$out/signed/BUILDINFO" || fail "BUILDINFO does not name the signer's subject"
  grep -qxF "  certificate SHA-256: $(openssl x509 -in "$keys/signer.pem" -noout -fingerprint -sha256 | sed 's/^[^=]*=//')" \
    "$out/signed/BUILDINFO" || fail "BUILDINFO does not give the signer's SHA-256 fingerprint"
  grep -q "^OpenPGP: SHA256SUMS.asc, a detached signature of SHA256SUMS by the key $(cat "$keys/gpg-key") " \
    "$out/signed/BUILDINFO" || fail "BUILDINFO does not name the OpenPGP key"
  finish "the signed release ($zip $(stat -c %s "$out/signed/$zip") bytes; signed by $(openssl x509 -in "$keys/signer.pem" -noout -subject))"
}

# bad_input OUT DIST WHAT MESSAGE [VAR=VALUE...]: scripts/release with these
# settings must fail, say MESSAGE, and leave DIST as it was.
bad_input() {
  local out=$1 dist=$2 what=$3 message=$4 log before after status=0
  shift 4
  log=$out/bad/$(echo "$what" | tr -c 'a-zA-Z0-9\n' '-').log
  before=$(cd "$dist" && find . -type f -printf '%p %s\n' | sort && cat ./* | sha256sum)
  "${unsigned[@]}" LLK_BLOG_ADDRESS="$check_address" GNUPGHOME="$(gnupg_home_of "$out")" "$@" scripts/release "$dist" \
    </dev/null >"$log" 2>&1 || status=$?
  if ((status == 0)); then
    fail "$what: scripts/release went on and made a release"
  elif ! grep -qF -- "$message" "$log"; then
    fail "$what: scripts/release failed (exit $status) without saying \"$message\": $(tail -n 3 "$log")"
  else
    echo "ok: $what: $(grep -F -- "$message" "$log" | head -n 1)"
  fi
  after=$(cd "$dist" && find . -type f -printf '%p %s\n' | sort && cat ./* | sha256sum)
  [ "$after" = "$before" ] || fail "$what: DIST changed: $(cd "$dist" && ls -A | tr '\n' ' ')"
}

bad_signing() {
  local out=$1 keys dist
  dist=$out/bad/dist
  keys=$(keys_of "$out")
  agent_home=$(gnupg_home_of "$out")
  trap 'end_agent "$agent_home"' EXIT
  # DIST holds an earlier release's files; a failed release leaves them.
  rm -rf "$out/bad"
  mkdir -p "$dist"
  printf 'an earlier release\r\n' >"$dist/SHA256SUMS"
  printf 'an earlier release\n' >"$dist/BUILDINFO"
  local cert=LLK_SIGN_CERT=$keys/chain.pem
  bad_input "$out" "$dist" "a key that is not the certificate's" "is the key of no certificate in LLK_SIGN_CERT" \
    "$cert" "LLK_SIGN_KEY=$keys/other-key.pem"
  bad_input "$out" "$dist" "a missing certificate" \
    "LLK_SIGN_CERT names $keys/nothing.pem, which is not a file that can be read" \
    "LLK_SIGN_CERT=$keys/nothing.pem" "LLK_SIGN_KEY=$keys/signer-key.pem"
  bad_input "$out" "$dist" "a missing key" "LLK_SIGN_KEY names $keys/nothing.pem, which is not a file that can be read" \
    "$cert" "LLK_SIGN_KEY=$keys/nothing.pem"
  bad_input "$out" "$dist" "a missing passphrase file" \
    "LLK_SIGN_KEY_PASS_FILE names $keys/nothing, which is not a file that can be read" \
    "$cert" "LLK_SIGN_KEY=$keys/signer-key-enc.pem" "LLK_SIGN_KEY_PASS_FILE=$keys/nothing"
  bad_input "$out" "$dist" "a wrong passphrase" "with the passphrase in $keys/wrong-pass (a wrong one?)" \
    "$cert" "LLK_SIGN_KEY=$keys/signer-key-enc.pem" "LLK_SIGN_KEY_PASS_FILE=$keys/wrong-pass"
  bad_input "$out" "$dist" "no passphrase for a key that has one" \
    "(if it has a passphrase, name the file that holds it in LLK_SIGN_KEY_PASS_FILE)" \
    "$cert" "LLK_SIGN_KEY=$keys/signer-key-enc.pem"
  bad_input "$out" "$dist" "a key where the certificate goes" "holds no PEM certificate" \
    "LLK_SIGN_CERT=$keys/signer-key.pem" "LLK_SIGN_KEY=$keys/signer-key.pem"
  bad_input "$out" "$dist" "a certificate without its key" "LLK_SIGN_CERT is set but LLK_SIGN_KEY is not" "$cert"
  bad_input "$out" "$dist" "a key without its certificate" "LLK_SIGN_KEY is set but LLK_SIGN_CERT is not" \
    "LLK_SIGN_KEY=$keys/signer-key.pem"
  bad_input "$out" "$dist" "a timestamp server with nothing to sign" "LLK_SIGN_TIMESTAMP is set, but nothing is signed" \
    "LLK_SIGN_TIMESTAMP=http://timestamp.quillo.example/"
  bad_input "$out" "$dist" "an OpenPGP key the keyring lacks" "has no secret key \"nobody@quillo.example\"" \
    "LLK_SIGN_GPG_KEY=nobody@quillo.example"
  bad_input "$out" "$dist" "an OpenPGP key whose passphrase no one gives" "cannot sign here: gpg: signing failed" \
    "LLK_SIGN_GPG_KEY=locked@quillo.example"
  end_agent "$agent_home"
  finish "bad signing input stops the release, and leaves DIST as it was"
}

case ${1:-} in
  imports) check_imports "$2" "$3" "$4"; finish "the imports of $3" ;;
  terminate-handler) check_terminate_handler "$2"; finish "the terminate handler of $2" ;;
  build-here) build_here "$2" ;;
  build-clone) build_clone "$2"; finish "the second build" ;;
  same-bytes) same_bytes "$2" ;;
  contents) contents "$2" "$3" "$4" "$5" ;;
  zip-names) version=$2; shift 2; zip_names "$version" "$@"; finish "every zip named in $* is QuilloLLK-$version-win32.zip" ;;
  zip-exe) zip_exe "$2" "$3" ;;
  placeholder) placeholder "$2"; finish "the placeholder address said loudly, and recorded" ;;
  guide-tokens) guide_tokens "$2" "$3" "$4"; finish "the guide's @VERSION@ and @BLOG_ADDRESS@ filled in, @UNKNOWN@ refused" ;;
  sign-keys) sign_keys "$2"; finish "the throwaway keys" ;;
  sign-keys-gone) sign_keys_gone "$2"; finish "the keys' GnuPG agent ended" ;;
  build-signed) build_signed "$2"; finish "the two signed builds" ;;
  signed) signed "$2" "$3" ;;
  bad-signing) bad_signing "$2" ;;
  *) echo "usage: release-checks.sh imports|terminate-handler|build-here|build-clone|same-bytes|contents|zip-exe|zip-names|placeholder|guide-tokens|sign-keys|sign-keys-gone|build-signed|signed|bad-signing ..." >&2; exit 2 ;;
esac
