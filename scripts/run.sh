#!/usr/bin/env bash
# Builds and runs Nestora. With $DISPLAY set it runs there. Without a display it starts a private
# headless X session (Xvfb and openbox) with a few demo applications, starts Nestora in it, writes
# a PNG of the screen to a path it prints, and then ends everything it started.
# Extra arguments are passed to Nestora (for example "-NestoraWelcome NO").
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default --target nestora nestora-screenshot

bin="$root/build/default/src/nestora"
if [ -n "${DISPLAY:-}" ]; then
  exec "$bin" "$@"
fi

work="$(mktemp -d /tmp/nestora-session.XXXXXX)"
pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
}
trap cleanup EXIT

# Xvfb picks a free display number and writes it to the descriptor we give it.
exec {dfd}<> <(:)
Xvfb -displayfd "$dfd" -nolisten tcp -noreset -screen 0 1440x900x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
display=""
for _ in $(seq 100); do
  if read -r -t 0.1 -u "$dfd" display && [ -n "$display" ]; then break; fi
done
[ -n "$display" ] || { echo "Xvfb did not start; see $work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$display"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

xclock -geometry 300x300+60+80 >/dev/null 2>&1 & pids+=($!)
xeyes -geometry 300x200+420+120 >/dev/null 2>&1 & pids+=($!)
xlogo -geometry 240x240+800+300 >/dev/null 2>&1 & pids+=($!)

"$bin" -NestoraWelcome NO "$@" >"$work/nestora.log" 2>&1 &
nestora_pid=$!
pids+=($nestora_pid)
for _ in $(seq 100); do
  xwininfo -name Nestora >/dev/null 2>&1 && break
  kill -0 "$nestora_pid" 2>/dev/null || { cat "$work/nestora.log" >&2; exit 1; }
  sleep 0.1
done
sleep 1  # let the window manager frame and paint it before the picture is taken

shot="$work/nestora-screen.png"
"$root/build/default/tools/screenshot/nestora-screenshot" "$shot"
echo "Screenshot of the headless session: $shot"
echo "Nestora's log: $work/nestora.log"
