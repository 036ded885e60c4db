#!/bin/sh
# Runs every speed benchmark side by side and prints each figure with its ratio.
# Each part is a script in scripts/bench/, run in name order with the project root as the
# current directory and BUILD_DIR naming the build to measure (default: build).
# scripts/bench.sh [PART...]   e.g. scripts/bench.sh engine   runs only the parts whose name holds "engine".
set -eu
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
export BUILD_DIR
if [ ! -x "$BUILD_DIR/bin/quorview" ]; then
    scripts/setup-deps.sh
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" >/dev/null
status=0
for part in scripts/bench/*.sh; do
    [ -e "$part" ] || continue
    if [ $# -gt 0 ]; then
        wanted=no
        for w in "$@"; do case "$part" in *"$w"*) wanted=yes ;; esac; done
        [ $wanted = yes ] || continue
    fi
    echo "== $(basename "$part" .sh)"
    sh "$part" || { echo "   (part failed: $part)"; status=1; }
done
exit $status
