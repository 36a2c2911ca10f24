#!/usr/bin/env bash
# Makes docs/screenshot.png: the window with a small program loaded, drawn on
# Qt's offscreen platform (no display needed), and docs/screenshot-web-*.png:
# the browser page with the same program, drawn by headless Chromium, and
# docs/screenshot-cycle.png: the page's cycle panel.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-screenshot}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target kestrin_screenshot -j "$(nproc)" >/dev/null
mkdir -p "$root/docs"
QT_QPA_PLATFORM=offscreen "$build/ui/kestrin_screenshot" "$root/docs/screenshot.png"
echo "wrote $root/docs/screenshot.png"

# The page beside it, as headless Chromium draws it on a laptop, a phone and
# a large screen.
make -C "$root" web >/dev/null
cmake --build "$root/build-web" --target kestrin_page_screenshot >/dev/null
for screen in 1366x768 390x844 1920x1080; do
  cp "$root/build-web/web/screenshot-$screen.png" "$root/docs/screenshot-web-$screen.png"
  echo "wrote $root/docs/screenshot-web-$screen.png"
done
cp "$root/build-web/web/screenshot-cycle.png" "$root/docs/screenshot-cycle.png"
echo "wrote $root/docs/screenshot-cycle.png"
