#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running Kestrin need,
# when any of them is missing. As root it uses apt-get; otherwise it prints the
# one command to run and fails, so that nothing half-configured follows.
set -euo pipefail

packages=(
  build-essential cmake make pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins
  fonts-liberation
  libcli11-dev nlohmann-json3-dev
  clang libclang-rt-dev
  xvfb xauth
  desktop-file-utils appstream dpkg-dev file
)

# The browser page: Emscripten builds it, Chromium runs its tests. These come
# without what they merely recommend (Chromium's desktop services). Node.js
# and npm come from Debian unless the machine has its own already.
lean_packages=(emscripten chromium)
command -v node >/dev/null || lean_packages+=(nodejs)
command -v npm >/dev/null || lean_packages+=(npm)

not_installed() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}")
mapfile -t missing_lean < <(not_installed "${lean_packages[@]}")

if ((${#missing[@]} + ${#missing_lean[@]} == 0)); then
  exit 0
fi

if [[ $(id -u) -ne 0 ]]; then
  echo "Kestrin needs these Debian packages. Install them with:" >&2
  ((${#missing[@]} == 0)) || echo "  sudo apt-get install ${missing[*]}" >&2
  ((${#missing_lean[@]} == 0)) || echo "  sudo apt-get install --no-install-recommends ${missing_lean[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]} ${missing_lean[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
((${#missing[@]} == 0)) || apt-get install -y -qq "${missing[@]}"
((${#missing_lean[@]} == 0)) || apt-get install -y -qq --no-install-recommends "${missing_lean[@]}"
