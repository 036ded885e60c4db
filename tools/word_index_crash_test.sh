#!/usr/bin/env bash
# quortool import and reindex, and the word index engine they start, killed at every
# write-class system call (each the n-th of its kind), and the same calls failed with ENOSPC and
# EIO. After each run the next users come: a search as the window makes it (the notebook's lock
# held elsewhere, so no recovery at opening), quortool search, check, import and reindex. Every
# page stored before reads as it was, every search answers at once, a search agrees with the
# pages whenever check calls the notebook sound, and the next import and reindex leave it sound.
#
#   word_index_crash_test.sh BIN_DIR     (the directory of quortool and quorwd)
set -u
BIN=$1
if ! command -v strace > /dev/null; then
  echo "strace is not installed; skipped"
  exit 77
fi

# In memory where there is a place for it: the runs flush to disk often, and a kill needs no disk.
scratch=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && scratch=/dev/shm
WORK=$(mktemp -d "$scratch/word index crash XXXXXX")
trap 'rm -rf "$WORK"' EXIT
SYSCALLS=(write pwrite64 writev fsync fdatasync rename renameat renameat2 link unlink unlinkat
          ftruncate)
# A program directory whose engine runs under strace when ENGINE_FAULT is set.
PROG="$WORK/prog"
mkdir -p "$PROG"
cp "$BIN/quortool" "$PROG/quortool"
cp "$BIN/quorwd" "$PROG/quorwd.real"
cat > "$PROG/quorwd" << 'EOF'
#!/bin/sh
here=$(dirname "$0")
if [ -n "${ENGINE_FAULT:-}" ]; then
  exec strace -qq -o "$ENGINE_TRACE" -e trace="$ENGINE_CALL" \
    -e inject="$ENGINE_CALL:$ENGINE_FAULT" "$here/quorwd.real" "$@"
fi
exec "$here/quorwd.real" "$@"
EOF
chmod +x "$PROG/quorwd"
Q="$PROG/quortool"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

page() {  # page FILE TITLE
  printf '<html><head><title>%s</title></head><body><p>Red apples and %s grow.</p></body></html>' \
    "$2" "$2" > "$1"
}
page "$WORK/a.html" "Apples first"
page "$WORK/b.html" "Apples second"
page "$WORK/c.html" "Apples third"

BASE="$WORK/base"
"$Q" create "$BASE" > /dev/null || exit 1
"$Q" import "$BASE" "$WORK/a.html" > /dev/null || exit 1
"$Q" list "$BASE" > "$WORK/base.list"

# The pages with an APPLES title as `quortool search` lists them: "N<TAB>title".
expected_apples() { "$Q" list "$1" | awk -F'\t' '$3 ~ /^Apples/ {print $1 "\t" $3}'; }
found_apples() { sed -n 's/^[0-9]*\. \([0-9]*\)\t\(.*\)$/\1\t\2/p'; }

# check_and_search DIR WHAT: a search answers in time; check runs, and when it finds the word
# index sound (no "word index:" fault; faults of the data file are the store's own business) the
# search finds exactly the pages that hold the word. Sets CHECK_RC (0: word index sound).
check_and_search() {
  local dir=$1 what=$2 out rc
  CHECK_RC=1
  out=$(timeout 10 "$Q" search "$dir" apples 2> "$WORK/err")
  rc=$?
  if [ $rc -ne 0 ]; then
    fail "$what: search exit $rc: $(cat "$WORK/err")"
    return
  fi
  "$Q" check "$dir" > "$WORK/check" 2>&1
  rc=$?
  if [ $rc -gt 1 ] || ! grep -q 'record copies, \(sound\|[0-9]* faults\)' "$WORK/check"; then
    fail "$what: check exit $rc: $(tail -3 "$WORK/check")"
    return
  fi
  if ! grep -q '^word index:' "$WORK/check"; then
    CHECK_RC=0
    if [ "$(echo "$out" | found_apples)" != "$(expected_apples "$dir")" ]; then
      fail "$what: check finds the word index sound but the search disagrees with the pages"
    fi
  elif [ $rc -eq 0 ]; then
    fail "$what: check lists word index faults and says sound"
  fi
}

next_users() {  # next_users DIR WHAT
  local dir=$1 what=$2 rc start
  # The window's search: the notebook is open elsewhere, so nothing was recovered at opening.
  start=$SECONDS
  timeout 15 flock -o "$dir/quor.lck" "$Q" search "$dir" apples > /dev/null 2> "$WORK/err"
  rc=$?
  [ $rc -le 1 ] || fail "$what: search beside an open window exit $rc: $(cat "$WORK/err")"
  [ $((SECONDS - start)) -lt 5 ] || fail "$what: search beside an open window took too long"
  # Every page stored before reads as it was.
  if ! "$Q" list "$dir" 2> /dev/null | head -n "$(wc -l < "$WORK/base.list")" |
      cmp -s - "$WORK/base.list"; then
    fail "$what: the pages stored before changed"
  fi
  check_and_search "$dir" "$what"
  "$Q" import "$dir" "$WORK/c.html" > /dev/null 2> "$WORK/err" ||
    fail "$what: the next import failed: $(cat "$WORK/err")"
  "$Q" reindex "$dir" > /dev/null 2> "$WORK/err" || fail "$what: reindex failed: $(cat "$WORK/err")"
  check_and_search "$dir" "$what, after import and reindex"
  [ "$CHECK_RC" = 0 ] || fail "$what: word index not sound after import and reindex: $(cat "$WORK/check")"
}

# faulted_run WHO FAULT CALL N COMMAND...: runs the command with the fault injected at the n-th
# CALL of the tool (WHO=tool) or of its engine (WHO=engine). Returns 1 once there is no n-th call.
faulted_run() {
  local who=$1 fault=$2 call=$3 n=$4 rc
  shift 4
  : > "$WORK/trace"
  if [ "$who" = tool ]; then
    # In a subshell, so the shell does not report the kill.
    (strace -qq -o "$WORK/trace" -e trace="$call" -e inject="$call:$fault:when=$n" \
      "$@" > /dev/null 2> "$WORK/err"; exit $?) 2> /dev/null
    rc=$?
  else
    ENGINE_FAULT="$fault:when=$n" ENGINE_CALL="$call" ENGINE_TRACE="$WORK/trace" \
      "$@" > /dev/null 2> "$WORK/err"
    rc=$?
  fi
  grep -q 'INJECTED\|killed by' "$WORK/trace" || return 1
  if [ "$fault" != signal=KILL ]; then
    # A failing write: a clear message, never a crash.
    [ $rc -lt 128 ] || fail "$who $fault $call #$n: $* crashed ($rc)"
    [ $rc -eq 0 ] || [ -s "$WORK/err" ] || fail "$who $fault $call #$n: $* failed silently"
  fi
  return 0
}

# The failing-write variant: the disk full where data is written, an I/O error elsewhere.
failing() {
  case $1 in
    write | pwrite64 | writev | ftruncate) echo error=ENOSPC ;;
    *) echo error=EIO ;;
  esac
}

runs=0
declare -A counts
for who in tool engine; do
  for kind in kill error; do
    for op in import reindex; do
      for call in "${SYSCALLS[@]}"; do
        if [ $kind = kill ]; then fault=signal=KILL; else fault=$(failing $call); fi
        for ((n = 1; ; n++)); do
          dir="$WORK/nb"
          rm -rf "$dir"
          cp -a "$BASE" "$dir"
          if [ $op = import ]; then
            faulted_run $who $fault $call $n "$Q" import "$dir" "$WORK/b.html" || break
          else
            faulted_run $who $fault $call $n "$Q" reindex "$dir" || break
          fi
          runs=$((runs + 1))
          counts[$who-$kind]=$((${counts[$who-$kind]:-0} + 1))
          next_users "$dir" "$op, $who $fault at $call #$n"
        done
      done
    done
  done
done
for key in "${!counts[@]}"; do echo "$key: ${counts[$key]} runs"; done | sort
echo "$runs faulted runs, $failures failures"
[ $failures -eq 0 ] && [ $runs -gt 0 ]
