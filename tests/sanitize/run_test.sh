#!/bin/sh
# Runs one test program under the sanitizers, as the test runner's wrapper.
#
# The leak check at exit stops every thread to scan it, and its thread tracer now and
# then crashes on a thread of the graphics or audio library (the sanitizer runtime's
# fault, not a finding: "Tracer caught signal 11" in its pointer scan). Such a run is
# made once more without the leak check, so that the address and undefined-behaviour
# checks still judge the test; any other failure stands as it is.
output=$(mktemp)
"$@" >"$output" 2>&1
status=$?
cat "$output"
if [ "$status" -ne 0 ] && grep -q "^Tracer caught signal" "$output" &&
  grep -q "LeakSanitizer has encountered a fatal error" "$output"; then
  echo "run_test: the leak check's thread tracer crashed; running again without the leak check"
  ASAN_OPTIONS="${ASAN_OPTIONS}:detect_leaks=0" "$@"
  status=$?
fi
rm -f "$output"
exit "$status"
