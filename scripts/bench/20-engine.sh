#!/bin/sh
# Word index engine: each kind of search as one whole quorwd process against the sqlite3 program
# on an FTS5 table of the same words, a rebuild of the whole index, a one-page update, and a
# search from the window's search box to its results page shown, all on 10,000 real pages.
# The corpus and its notebook are made once and kept under $BUILD_DIR/bench-engine.
# RUNS (default 30) sets the processes per figure; WINDOW_ROUNDS (default 7) the window rounds.
set -eu
bin=$(cd "$BUILD_DIR/bin" && pwd)
cache=$(mkdir -p "$BUILD_DIR/bench-engine" && cd "$BUILD_DIR/bench-engine" && pwd)
nb=$cache/notebook
if [ ! -e "$nb/quor.qdb" ]; then
    rm -rf "$nb"
    QUORTOOL=$bin/quortool tools/bench/make_notebook.sh "$nb" "$cache/corpus" >"$cache/make_notebook.log"
fi
python3 tools/bench/engine_bench.py "$bin" "$nb" "$cache/work"

# The window: the search box to the results page, on the same notebook.
if [ -x "$bin/search_window_bench" ]; then
    printf '231\r\n"%s/"\r\n' "$nb" >"$cache/notebook.kzd"
    home=$(mktemp -d)
    HOME=$home QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1 \
    QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update" \
        "$bin/search_window_bench" "$cache/notebook.kzd" "${WINDOW_ROUNDS:-7}" \
        >"$cache/window.txt" 2>"$cache/window.err" || { cat "$cache/window.err"; rm -rf "$home"; exit 1; }
    rm -rf "$home"
    awk '/^all searches/ { printf "engine  window search  median %s ms from the search box to the results page (%s runs)\n", $4, $7 }
         /^from a results page/ { printf "engine  window search  median %s ms when a results page is shown (%s runs)\n", $6, $9 }' "$cache/window.txt"
fi
