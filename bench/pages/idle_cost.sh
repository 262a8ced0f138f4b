#!/usr/bin/env bash
# What the desktop face costs at rest: the program and every process it started (WebKit's web
# and network processes included), on a private X server with openbox, fresh data folders.
#   bench/pages/idle_cost.sh <program> [display number] [sample seconds]
# Three phases, each sampled after SETTLE seconds at rest: the orb only; the command center open
# on Mission Control (opened by a click on the orb); the command center closed again. For each:
# processor time of the whole process tree in % of one core (utime+stime from /proc/<pid>/stat
# over the sample), and the tree's resident memory in MiB at the end. Also the time from the
# click to the command center's window being mapped.
set -euo pipefail

program="$(realpath "$1")"
display_number="${2:-91}"
sample="${3:-20}"
settle="${SETTLE:-15}"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

export DISPLAY=":$display_number"
Xvfb "$DISPLAY" -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null &
pids+=($!)
sleep 1
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

mkdir -p "$work/home" "$work/local" "$work/runtime"
chmod 0700 "$work/runtime"
export HOME="$work/home" LOCALAPPDATA="$work/local" XDG_RUNTIME_DIR="$work/runtime"
export NO_AT_BRIDGE=1 VH_FAKE_DESKTOP=1
if ! bwrap --ro-bind / / true >/dev/null 2>&1; then
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi

"$program" >"$work/out.log" 2>"$work/err.log" &
root=$!
pids=("$root" "${pids[@]}")
ticks_per_second="$(getconf CLK_TCK)"

# The pids of the program's process tree.
tree() {
  local frontier=("$root") found=("$root")
  while ((${#frontier[@]})); do
    local next=()
    for parent in "${frontier[@]}"; do
      for child in $(cat /proc/"$parent"/task/*/children 2>/dev/null); do
        next+=("$child")
        found+=("$child")
      done
    done
    frontier=("${next[@]}")
  done
  echo "${found[@]}"
}

# Processor ticks per pid: "pid ticks" lines.
ticks() {
  for pid in $(tree); do
    # Fields after the command's closing parenthesis: utime is the 12th, stime the 13th.
    local rest
    rest="$(sed 's/^.*) //' /proc/"$pid"/stat 2>/dev/null)" || continue
    [[ -n "$rest" ]] || continue
    awk -v pid="$pid" '{print pid, $12 + $13}' <<<"$rest"
  done
}

resident_mib() {
  local kib=0
  for pid in $(tree); do
    local rss
    rss="$(awk '/^VmRSS:/ {print $2}' /proc/"$pid"/status 2>/dev/null || true)"
    kib=$((kib + ${rss:-0}))
  done
  awk -v k="$kib" 'BEGIN {printf "%.1f", k / 1024}'
}

measure() {
  local name="$1"
  sleep "$settle"
  ticks >"$work/before"
  sleep "$sample"
  ticks >"$work/after"
  local percent
  percent="$(awk -v hz="$ticks_per_second" -v s="$sample" '
    NR == FNR {before[$1] = $2; next}
    {used += $2 - (($1 in before) ? before[$1] : 0)}
    END {printf "%.1f", used / hz / s * 100}' "$work/before" "$work/after")"
  echo "$name: cpu ${percent}% of one core over ${sample} s, resident $(resident_mib) MiB," \
    "$(wc -w <<<"$(tree)") processes"
  # Each process's share, by its command name.
  awk -v hz="$ticks_per_second" -v s="$sample" '
    NR == FNR {before[$1] = $2; next}
    {used = $2 - (($1 in before) ? before[$1] : 0)
     name = ""; getline name < ("/proc/" $1 "/comm"); close("/proc/" $1 "/comm")
     printf "  %s (%s): %.1f%%\n", name, $1, used / hz / s * 100}' "$work/before" "$work/after"
}

sleep 2
if ! kill -0 "$root" 2>/dev/null; then
  echo "idle_cost: the program ended at its start:" >&2
  tail -n 20 "$work/err.log" >&2
  exit 1
fi
measure "orb only"
clicked="$(date +%s.%N)"
xdotool mousemove 1844 1004 click 1
window="$(xdotool search --sync --onlyvisible --name "VORN Command Center" | head -n1)"
mapped="$(date +%s.%N)"
awk -v a="$clicked" -v b="$mapped" 'BEGIN {printf "click to mapped command center: %.2f s\n", b - a}'
measure "command center on Mission Control"
xdotool windowclose "$window" 2>/dev/null || xdotool windowkill "$window"
measure "command center closed"
grep -c "web process of .* ended" "$work/err.log" | sed 's/^/web-process ends logged: /' || true
