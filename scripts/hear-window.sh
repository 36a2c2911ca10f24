#!/usr/bin/env bash
# Hears the window as a screen reader would: starts a virtual X server, a
# session bus and the accessibility bus (its launcher and registry), then
# scripts/hear-window.py, which runs the window on that display and prints
# what the bus tells of it. Needs Debian's xvfb, at-spi2-core, dbus-x11 and
# python3-pyatspi; it is a check made by hand, not one of make test's.
#
#   scripts/hear-window.sh [path/to/Kestrin]     (default: build/ui/Kestrin)
#   HEAR_DISPLAY=:98 scripts/hear-window.sh      (another display number)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
binary=$(realpath "${1:-$root/build/ui/Kestrin}")
display=${HEAR_DISPLAY:-:99}

for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/libexec/at-spi2-registryd; do
  command -v "$tool" >/dev/null || { echo "hear-window: $tool is not installed" >&2; exit 2; }
done
[[ -x $binary ]] || { echo "hear-window: no window at $binary (make build first)" >&2; exit 2; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "hear-window: python3-pyatspi is not installed" >&2; exit 2; }

# The X server, stopped however this script ends.
socket=/tmp/.X11-unix/X${display#:}
[[ -e $socket ]] && { echo "hear-window: display $display is taken" >&2; exit 2; }
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [[ -e $socket ]] && break; sleep 0.1; done
[[ -e $socket ]] || { echo "hear-window: Xvfb did not start on $display" >&2; exit 2; }

# Inside a session bus of its own: the accessibility bus and its registry,
# then the script; both are stopped as the session ends.
export DISPLAY=$display
dbus-run-session -- bash -c '
  set -u
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  launcher=$!
  sleep 1
  /usr/libexec/at-spi2-registryd &
  registry=$!
  sleep 1
  export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
  /usr/bin/python3 "$0" "$1"
  status=$?
  kill "$registry" "$launcher" 2>/dev/null
  wait 2>/dev/null
  exit $status
' "$root/scripts/hear-window.py" "$binary"
