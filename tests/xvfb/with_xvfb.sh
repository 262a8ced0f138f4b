#!/usr/bin/env bash
# Runs a command against a private X server with no window manager, so window geometry is
# exactly what the program set:  with_xvfb.sh <command> [args...]
# The command gets temporary HOME, LOCALAPPDATA and XDG folders and the WebKit settings that
# suit a virtual display. The web process sandbox is turned off only when bubblewrap cannot run
# here (a container running as root); the program itself never turns it off.
set -euo pipefail

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [[ -s "$work/display" ]] && break
  sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
  echo "with_xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

mkdir -p "$work/home" "$work/local" "$work/config" "$work/data" "$work/cache" "$work/state" \
  "$work/runtime"
chmod 0700 "$work/runtime"
export HOME="$work/home" LOCALAPPDATA="$work/local"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
export XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work/runtime"
export WEBKIT_DISABLE_COMPOSITING_MODE=1 WEBKIT_DISABLE_DMABUF_RENDERER=1 NO_AT_BRIDGE=1

if ! bwrap --ro-bind / / true >/dev/null 2>&1; then
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi

"$@"
