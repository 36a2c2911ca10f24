#!/usr/bin/env bash
# Installs the Debian packages that a part of Kestrin's build needs, when any
# of them is missing. As root it uses apt-get; otherwise it prints the one
# command to run and fails, so that nothing half-configured follows.
#   install-deps.sh GROUP...
# Groups: window (the window, kestrin-run and codes), tests (the native tests
# and benchmarks, the window's tests under Valgrind, and the Debian package
# they check), fuzz (the libFuzzer
# targets), node (Node.js and npm), web (the browser page, Node.js
# included), browser (Chromium, which drives the page's tests and
# benchmarks), all (every group).
set -euo pipefail

packages=()
# Installed without what they merely recommend (Chromium's desktop
# services, Emscripten's extras).
lean_packages=()

add_group() {
  case "$1" in
    window)
      packages+=(build-essential cmake make pkg-config
        qt6-base-dev qt6-svg-dev libqt6svg6 qt6-qpa-plugins fonts-liberation
        libcli11-dev nlohmann-json3-dev) ;;
    tests)
      packages+=(libgtest-dev libgmock-dev libbenchmark-dev valgrind
        desktop-file-utils appstream dpkg-dev file) ;;
    fuzz)
      packages+=(build-essential cmake make clang libclang-rt-dev) ;;
    # Node.js and npm come from Debian unless the machine has its own
    # already; the build says which version the page needs.
    node)
      command -v node >/dev/null || lean_packages+=(nodejs)
      command -v npm >/dev/null || lean_packages+=(npm) ;;
    web)
      add_group node
      packages+=(build-essential cmake make xz-utils)
      lean_packages+=(emscripten) ;;
    browser)
      lean_packages+=(chromium) ;;
    all)
      local group
      for group in window tests fuzz web browser; do add_group "$group"; done ;;
    *)
      echo "install-deps.sh: no group '$1' (window, tests, fuzz, node, web, browser, all)" >&2
      exit 2 ;;
  esac
}
(($# > 0)) || set -- all
for group in "$@"; do add_group "$group"; done

not_installed() {
  local p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || echo "$p"
  done
}
mapfile -t missing < <(not_installed "${packages[@]}" | sort -u)
mapfile -t missing_lean < <(not_installed "${lean_packages[@]}" | sort -u)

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
