#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: packages already present are left alone, and apt-get update runs only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git clang libclang-rt-14-dev
  # test and benchmark frameworks
  libgtest-dev libgmock-dev libbenchmark-dev
  # the updater's tests make their own certificate and signatures
  openssl
  # core libraries
  libssl-dev libargon2-dev libicu-dev nlohmann-json3-dev
  # backend
  libboost-dev libcurl4-openssl-dev
  # window and web view
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  # emoji in the page's texts (folders, notices, tabs) in colour instead of boxes
  fonts-noto-color-emoji
  # the real window under test
  xvfb xauth xdotool x11-utils x11-apps imagemagick dbus dbus-x11 fonts-dejavu-core
  # key presses from the paint probe (XTest)
  libxtst-dev
  # another program's copy on the clipboard, for the clipboard clearing's window test
  xclip
  # the page's end-to-end tests
  chromium poppler-utils
  # saves descheduled or failed at chosen system calls, in the command host's tests
  strace
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node and npm build the page; a machine that already has them keeps its own.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  missing+=(nodejs npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi
