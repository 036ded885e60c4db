#!/usr/bin/env bash
# Installs the Debian packages Quorvane needs to build, run and test, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
  # the spelling dictionary, converted for the browser engine at build time
  hunspell-en-us
  qt6-webchannel-dev
  qt6-tools-dev-tools libgl-dev
  libsodium-dev libgtest-dev libgmock-dev
  # Markdown import (CommonMark with tables)
  libcmark-gfm-dev libcmark-gfm-extensions-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool libxtst-dev fonts-dejavu-core fonts-liberation desktop-file-utils appstream
  # the crash tests kill the tools (or fail their writes) at every write step through strace
  strace
  # the notification test runs a private session bus
  dbus-daemon
  # the engine benchmark (scripts/bench/20-engine.sh) compares with the sqlite3 program
  sqlite3
)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi
