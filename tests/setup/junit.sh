#!/usr/bin/env bash
# scripts/lib/junit.sh, the one reader of ctest's results, against ctest's own
# JUnit file: a small CMake project made here with a test of each kind that a
# tally must tell apart, run by this machine's ctest with --output-junit.
#
#   tests/setup/junit.sh
set -uo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/junit.sh
. scripts/lib/tmp.sh

work=$(scratch_dir junit) || exit 1
trap 'rm -rf "$work"' EXIT

# name | command | test properties (both as CMake reads them) | what the
# tally must count it as
cases=(
  "passes|true||passed"
  "fails|false||failed"
  "skips|sh -c \"exit 77\"|SKIP_RETURN_CODE 77|skipped"
  "skips_by_output|sh -c \"echo not here; exit 1\"|SKIP_REGULAR_EXPRESSION \"not here\"|skipped"
  "exits_77_unasked|sh -c \"exit 77\"||failed"
  "times_out|sleep 60|TIMEOUT 2|failed"
  "fixture_fails|false|FIXTURES_SETUP broken|failed"
  "needs_fixture|true|FIXTURES_REQUIRED broken|failed"
)

{
  echo 'cmake_minimum_required(VERSION 3.21)'
  echo 'project(tally NONE)'
  echo 'enable_testing()'
  for c in "${cases[@]}"; do
    IFS='|' read -r name command properties _ <<<"$c"
    echo "add_test(NAME $name COMMAND $command)"
    [ -z "$properties" ] || echo "set_tests_properties($name PROPERTIES $properties)"
  done
} >"$work/CMakeLists.txt"
if ! cmake -S "$work" -B "$work/build" >"$work/cmake.log" 2>&1; then
  echo "junit: FAILED: the project could not be configured:"
  sed 's/^/  | /' "$work/cmake.log"
  exit 1
fi
# ctest fails here, since tests fail: what counts is the JUnit file.
(cd "$work/build" && ctest --output-junit "$work/results.xml" >"$work/ctest.log" 2>&1)
xml=$work/results.xml

expected_tally=$(for c in "${cases[@]}"; do echo "${c##*|}"; done |
  awk '{ n[$1]++ } END { printf "%d passed, %d failed, %d skipped\n", n["passed"], n["failed"], n["skipped"] }')
expected_failed=$(for c in "${cases[@]}"; do [ "${c##*|}" != failed ] || echo "${c%%|*}"; done | sort)

failures=0 checks=0
check() {
  local what=$1 expected=$2 got=$3
  checks=$((checks + 1))
  if [ "$got" = "$expected" ]; then
    echo "junit: ok: $what"
  else
    echo "junit: FAILED: $what: expected [$(echo $expected)], got [$(echo $got)]"
    failures=$((failures + 1))
  fi
}
check "junit_tally" "$expected_tally" "$(junit_tally "$xml" 2>&1)"
check "junit_failed" "$expected_failed" "$(junit_failed "$xml" 2>&1 | sort)"
# No results is no tally: a missing file, and a file without a test.
check "junit_tally of a missing file fails" "1" "$(junit_tally "$work/none.xml" >/dev/null 2>&1; echo $?)"
echo '<?xml version="1.0" encoding="UTF-8"?><testsuite name="none" tests="0"></testsuite>' >"$work/empty.xml"
check "junit_tally of a file without tests fails" "1" "$(junit_tally "$work/empty.xml" >/dev/null 2>&1; echo $?)"

if ((failures)); then
  echo "junit: what ctest printed, and its JUnit file:"
  sed 's/^/  | /' "$work/ctest.log" "$xml"
fi
echo "junit: $((checks - failures)) passed, $failures failed"
((failures == 0))
