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
fail() {
  echo "program_smoke: $*" >&2
  echo "--- stdout" >&2; cat "$work/out" >&2
  echo "--- stderr" >&2; cat "$work/err" >&2
  exit 1
}

VH_FAKE_DESKTOP=1 "$program" >"$work/out" 2>"$work/err" &
pid=$!

placed=""
for _ in $(seq 1 300); do
  info="$(xwininfo -name "VORN Halvex OS" 2>/dev/null || true)"
  if grep -q "Absolute upper-left X:  1776" <<<"$info" &&
     grep -q "Absolute upper-left Y:  936" <<<"$info" &&
     grep -q "Width: 120" <<<"$info" && grep -q "Height: 120" <<<"$info"; then
    placed=1
    break
  fi
  sleep 0.1
done
[[ -n "$placed" ]] || fail "the overlay never showed as a 120x120 bubble at (1776, 936)"

props="$(xprop -name "VORN Halvex OS")"
grep -q "_NET_WM_STATE_ABOVE" <<<"$props" || fail "the overlay is not kept above"
grep -Eq "_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = 0x2, 0x0, 0x0" <<<"$props" ||
  fail "the overlay is decorated"

sleep 5
kill -TERM "$pid"
wait "$pid"
code=$?
pid=""
[[ "$code" == 0 ]] || fail "exit code $code"
[[ "$(grep -c "^Application is exiting. Stopping speech...$" "$work/out")" == 1 ]] ||
  fail "the goodbye line is not on stdout exactly once"
if grep -q "^Page: \[.*\] error:" "$work/err"; then fail "a page reported an error"; fi
echo "program_smoke: passed"
