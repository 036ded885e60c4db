#!/usr/bin/env bash
# Builds Quorvane and starts it on your notebook (a new one is made at the first run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build"
if [ -x "$root/build/bin/quorview" ]; then
  # Chromium refuses to run as root with its sandbox on.
  [ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
  exec "$root/build/bin/quorview" "$@"
fi
exec "$root/build/bin/quortool" --help
