#!/usr/bin/env bash
# Builds everything and runs every test: the main build (GCC, window tests headless with the
# real browser engine), then the core again under AddressSanitizer and UndefinedBehaviorSanitizer
# with clang, and each fuzz target for FUZZ_SECONDS (default 15) seconds.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/setup-deps.sh" || exit 1
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update"
fuzz_seconds="${FUZZ_SECONDS:-15}"
failed=0
passed_total=0
failed_total=0

count_ctest() {  # adds the figures of ctest's summary line in $1 to the totals
  local line total failures
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$1" | tail -n 1)
  [ -n "$line" ] || return
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  failures=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  passed_total=$((passed_total + total - failures))
  failed_total=$((failed_total + failures))
}

echo "== main build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
cmake --build "$root/build" -j "$jobs" || exit 1
( cd "$root/build" && ctest --output-on-failure -j "$jobs" ) 2>&1 | tee "$root/build/ctest.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || failed=1
count_ctest "$root/build/ctest.log"

echo "== sanitizer and fuzz build (core)"
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUOR_WITH_QT=OFF -DQUOR_SANITIZE=ON -DQUOR_FUZZ=ON >/dev/null || exit 1
cmake --build "$root/build-fuzz" -j "$jobs" || exit 1
( cd "$root/build-fuzz" && ctest --output-on-failure -j "$jobs" ) 2>&1 | tee "$root/build-fuzz/ctest.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || failed=1
count_ctest "$root/build-fuzz/ctest.log"

while read -r name corpus; do
  [ -n "$name" ] || continue
  echo "== fuzzing $name for ${fuzz_seconds}s"
  work="$root/build-fuzz/corpus/$name"
  mkdir -p "$work"
  seeds=()
  [ -d "$corpus" ] && seeds+=("$corpus")
  if "$root/build-fuzz/bin/$name" -max_total_time="$fuzz_seconds" -max_len=65536 \
      -artifact_prefix="$root/build-fuzz/$name-" "$work" "${seeds[@]}" >"$root/build-fuzz/$name.log" 2>&1; then
    passed_total=$((passed_total + 1))
  else
    tail -n 40 "$root/build-fuzz/$name.log"
    echo "fuzzer $name found a fault; its input is saved as $root/build-fuzz/$name-*"
    failed_total=$((failed_total + 1))
    failed=1
  fi
done <"$root/build-fuzz/fuzzers.txt"

echo "tests: $passed_total passed, $failed_total failed"
exit "$failed"
