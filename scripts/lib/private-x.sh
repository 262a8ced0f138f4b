# Sourced by the test scripts: starts a private X server (a free display picked by Xvfb) with a
# window manager, exports DISPLAY, and stops both when the sourcing script exits.

private_x_pids=()
private_x_display_file="$(mktemp)"
private_x_cleanup() {
  for pid in "${private_x_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -f "$private_x_display_file"
}
trap private_x_cleanup EXIT

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$private_x_display_file" 2>/dev/null &
private_x_pids+=($!)
for _ in $(seq 1 100); do
  [[ -s "$private_x_display_file" ]] && break
  sleep 0.1
done
private_x_number="$(head -n1 "$private_x_display_file" | tr -d '[:space:]')"
if [[ -z "$private_x_number" ]]; then
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$private_x_number"
openbox >/dev/null 2>&1 &
private_x_pids+=($!)
