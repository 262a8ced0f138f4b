#!/usr/bin/env bash
# The program on an X server (run it through with_xvfb.sh):  program_smoke.sh <vorn_halvex_os>
# It must show the overlay as the 120x120 bubble at (1776, 936), on top and undecorated, then
# end with exit code 0 on SIGTERM, saying goodbye once and reporting no page error.
set -uo pipefail

program="$1"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [[ -n "$pid" ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
# True while the process runs (an ended child stays a zombie until it is waited for).
running() {
  local state
  state="$(ps -o stat= -p "$1" 2>/dev/null)" && [[ "$state" != Z* ]]
}
fail() {
  echo "program_smoke: $*" >&2
  echo "--- stdout" >&2; cat "$work/out" >&2
  echo "--- stderr" >&2; cat "$work/err" >&2
  exit 1
}

VH_FAKE_DESKTOP=1 "$program" >"$work/out" 2>"$work/err" &
pid=$!

# Each step has its own limit in seconds of wall time, well inside ctest's, so a slow or stuck
# step fails with the program's output and the time it took instead of being cut off unseen.
placed=""
started=$SECONDS
while (( SECONDS - started < 60 )); do
  if ! running "$pid"; then
    # Whether the X server still answers tells a server fault from the program's own.
    if xdpyinfo >/dev/null 2>&1; then answers="answers"; else answers="does not answer"; fi
    fail "the program ended before the bubble showed (the X server $DISPLAY $answers)"
  fi
  info="$(xwininfo -name "VORN Halvex OS" 2>/dev/null || true)"
  if grep -q "Absolute upper-left X:  1776" <<<"$info" &&
     grep -q "Absolute upper-left Y:  936" <<<"$info" &&
     grep -q "Width: 120" <<<"$info" && grep -q "Height: 120" <<<"$info"; then
    placed=1
    break
  fi
  sleep 0.1
done
[[ -n "$placed" ]] || fail "the overlay did not show as a 120x120 bubble at (1776, 936) in 60 s"
echo "program_smoke: the bubble showed after $(( SECONDS - started )) s"

props="$(xprop -name "VORN Halvex OS")"
grep -q "_NET_WM_STATE_ABOVE" <<<"$props" || fail "the overlay is not kept above"
grep -Eq "_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0" <<<"$props" ||
  fail "the overlay is decorated"

sleep 5
kill -TERM "$pid"
stopping=$SECONDS
while running "$pid" && (( SECONDS - stopping < 30 )); do sleep 0.1; done
if running "$pid"; then
  # Where every thread waits, when a debugger is at hand.
  if command -v gdb >/dev/null; then
    gdb -p "$pid" -batch -ex "thread apply all bt" >"$work/threads" 2>&1 || true
    cat "$work/threads" >>"$work/err"
  fi
  fail "still running 30 s after SIGTERM"
fi
wait "$pid"
code=$?
pid=""
echo "program_smoke: ended $(( SECONDS - stopping )) s after SIGTERM"
[[ "$code" == 0 ]] || fail "exit code $code"
[[ "$(grep -c "^Application is exiting. Stopping speech...$" "$work/out")" == 1 ]] ||
  fail "the goodbye line is not on stdout exactly once"
if grep -q "^Page: \[.*\] error:" "$work/err"; then fail "a page reported an error"; fi
echo "program_smoke: passed"
