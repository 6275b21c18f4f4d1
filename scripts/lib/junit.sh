# The tally of ctest runs from ctest's own results (ctest --output-junit),
# never from the wording of its summary lines. Source it from bash.
#
#   junit_tally FILE...   prints "N passed, M failed, K skipped"; fails when
#                         a file is missing or holds no test
#   junit_failed FILE...  the names of the tests that did not pass, one a line
#
# A test counts as skipped only when it said so itself (SKIP_RETURN_CODE or
# SKIP_REGULAR_EXPRESSION); a test that could not be run (its program
# missing, its fixture failed) counts as failed.

# junit_cases FILE...: "STATE NAME" a test, STATE passed, failed or skipped.
junit_cases() {
  local file
  for file in "$@"; do
    [ -s "$file" ] || { echo "junit: no results in $file" >&2; return 1; }
  done
  awk '
    function flush() { if (name != "") print (failed ? "failed" : skipped ? "skipped" : "passed"), name; name = "" }
    /<testcase / {
      flush()
      name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
      failed = ($0 ~ /status="fail"/); skipped = 0; notrun = ($0 ~ /status="(notrun|disabled)"/)
      if (notrun) failed = 1
    }
    /<failure/ { failed = 1 }
    /<skipped message="SKIP_(RETURN_CODE|REGULAR_EXPRESSION)/ { failed = 0; skipped = 1 }
    END { flush() }' "$@"
}

junit_tally() {
  local cases
  cases=$(junit_cases "$@") || return 1
  [ -n "$cases" ] || { echo "junit: no tests in $*" >&2; return 1; }
  awk '{ n[$1]++ } END { printf "%d passed, %d failed, %d skipped\n", n["passed"], n["failed"], n["skipped"] }' <<<"$cases"
}

junit_failed() { junit_cases "$@" | awk '$1 == "failed" { print $2 }'; }
