#!/usr/bin/env bash
# Word index benchmark, run by hand (not a test): rebuild time at 2,500 / 5,000 / 10,000 pages,
# whole-process time of quorwd per search and per page update, and the sqlite3 tool with an
# FTS5 table of the same words, one whole process per query, side by side.
#
# Usage: run_bench.sh BINDIR NOTEBOOK CORPUS WORKDIR
#   BINDIR    the build's bin directory (quortool, quorwd, index_bench)
#   NOTEBOOK  a notebook of 10,000 pages (tools/bench/make_notebook.sh NOTEBOOK CORPUS)
#   CORPUS    the corpus it was imported from (the 2,500 and 5,000 page notebooks come from it)
#   WORKDIR   scratch directory for the smaller notebooks, command files and the FTS5 database
# Needs hyperfine and sqlite3. Prints a summary; hyperfine's JSON files stay in WORKDIR.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: run_bench.sh BINDIR NOTEBOOK CORPUS WORKDIR" >&2
  exit 2
fi
bin=$(cd "$1" && pwd)
nb=$(cd "$2" && pwd)
corpus=$(cd "$3" && pwd)
mkdir -p "$4"
work=$(cd "$4" && pwd)
runs=${RUNS:-30}

# hyperfine -N runs its --prepare commands without a shell too: each step is a small script.
prep() {  # prep NAME COMMANDS: writes $work/NAME.sh
  printf '#!/bin/sh\nset -e\n%s\n' "$2" > "$work/$1.sh"
  echo "sh $work/$1.sh"
}

mean_ms() {  # mean, minimum and CPU time (user + system) of a hyperfine JSON file, in ms
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("mean %.2f ms (± %.2f), min %.2f, cpu %.2f" % (r["mean"]*1000, r["stddev"]*1000, r["min"]*1000, (r["user"]+r["system"])*1000))' "$1"
}
cpu_only() {
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print((r["user"]+r["system"])*1000)' "$1"
}
mean_only() {
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"]*1000)' "$1"
}

# Notebooks of the first 2,500 and 5,000 pages of the corpus.
for n in 2500 5000; do
  d="$work/nb$n"
  if [ ! -e "$d/quor.qdb" ]; then
    "$bin/quortool" create "$d" >/dev/null
    find "$corpus" -maxdepth 1 -name '*.html' -print0 | sort -z > "$work/corpus.list"
    head -z -n "$n" "$work/corpus.list" | xargs -0 -n 2000 "$bin/quortool" import "$d" >/dev/null
  fi
done
"$bin/quortool" create "$work/empty" >/dev/null 2>&1 || true

echo "== rebuild (quortool reindex: read pages, extract words, one quorwd run, rename)"
for d in "$work/nb2500" "$work/nb5000" "$nb"; do
  pages=$("$bin/quortool" reindex "$d" | sed -E 's/.*: ([0-9]+) pages.*/\1/')
  hyperfine -N --warmup 1 --runs 5 --export-json "$work/reindex-$(basename "$d").json" \
    "$bin/quortool reindex $d" >/dev/null 2>&1
  # The engine alone on the rebuild's command file, on fresh empty index files.
  "$bin/index_bench" commands "$d" "$work/rebuild.txt" 2>/dev/null
  mkdir -p "$work/eng"
  hyperfine -N --warmup 1 --runs 5 --export-json "$work/engine-$(basename "$d").json" \
    --prepare "$(prep engine "cp $work/empty/quor.ixA $work/empty/quor.ixB $work/empty/quor.ixC $work/eng/ && cp $work/rebuild.txt $work/eng/in.txt")" \
    "$bin/quorwd $work/eng/quor $work/eng/in $work/eng/out" >/dev/null 2>&1
  echo "$pages pages: reindex $(mean_ms "$work/reindex-$(basename "$d").json"), of it quorwd $(mean_ms "$work/engine-$(basename "$d").json")"
done

echo "== FTS5 table of the same words"
"$bin/index_bench" fts "$nb" "$work/fts.tsv" 2>/dev/null
rm -f "$work/fts.db"
sqlite3 "$work/fts.db" "CREATE VIRTUAL TABLE p USING fts5(key UNINDEXED, words);"
sqlite3 "$work/fts.db" ".mode tabs" ".import $work/fts.tsv p"

echo "== searches (whole process each: quorwd on one command file / sqlite3 on one query)"
queries=("STRING" "LIST AND DICT" "STRING OR BYTES NOT UNICODE" "ITER?")
fts=("string" "list AND dict" "(string OR bytes) NOT unicode" "iter*")
for i in "${!queries[@]}"; do
  q=${queries[$i]}
  printf '$X\r\n%s\r\n$L\r\n\r\n' "$q" > "$work/search$i.txt"
  hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/search$i.json" \
    --prepare "$(prep search "cp $work/search$i.txt $nb/in.txt")" \
    "$bin/quorwd $nb/quor $nb/in $nb/out" >/dev/null 2>&1
  found=$(sed -n '/^\$L/{n;p;q}' "$nb/out.txt" | tr -d '\r')
  # The same preparation step before each sqlite3 run, so both sides start alike.
  hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/fts$i.json" \
    --prepare "$(prep ftsprep "cp $work/search$i.txt $work/unused.txt")" \
    "sqlite3 $work/fts.db \"SELECT key FROM p WHERE p MATCH '${fts[$i]}'\"" >/dev/null 2>&1
  ftsfound=$(sqlite3 "$work/fts.db" "SELECT count(*) FROM p WHERE p MATCH '${fts[$i]}'")
  a=$(mean_only "$work/search$i.json")
  b=$(mean_only "$work/fts$i.json")
  ratio=$(python3 -c "print('%.2f' % ($a / $b))")
  cpu_ratio=$(python3 -c "print('%.2f' % ($(cpu_only "$work/search$i.json") / $(cpu_only "$work/fts$i.json")))")
  echo "$q: quorwd $(mean_ms "$work/search$i.json") [$found pages], sqlite3 $(mean_ms "$work/fts$i.json") [$ftsfound pages], ratio of means $ratio, of cpu $cpu_ratio"
done
# The whole client side of one search as the command line sees it (start, engine, titles).
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/quortool-search.json" \
  "$bin/quortool search $nb STRING" >/dev/null 2>&1
echo "quortool search STRING (client + engine + titles): $(mean_ms "$work/quortool-search.json")"

echo "== page update (whole quorwd process: one page saved with one word more)"
key=5000
"$bin/index_bench" update "$nb" "$key" "$work/update.txt" 2>/dev/null
mkdir -p "$work/upd"
cp "$nb/quor.ixA" "$nb/quor.ixB" "$nb/quor.ixC" "$work/upd/"
cp -r "$work/upd" "$work/upd.orig"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/update.json" \
  --prepare "$(prep update "cp $work/upd.orig/quor.ixA $work/upd.orig/quor.ixB $work/upd.orig/quor.ixC $work/upd/ && cp $work/update.txt $work/upd/in.txt")" \
  "$bin/quorwd $work/upd/quor $work/upd/in $work/upd/out" >/dev/null 2>&1
echo "update of page $key ($(grep -c . "$work/update.txt") command lines): $(mean_ms "$work/update.json")"
hyperfine -N --warmup 3 --runs "$runs" --export-json "$work/fts-update.json" \
  "sqlite3 $work/fts.db \"UPDATE p SET words = words || ' BENCHMARKWORD' WHERE rowid = $key\"" >/dev/null 2>&1
echo "sqlite3 FTS5 update of one row: $(mean_ms "$work/fts-update.json")"
rm -rf "$work/upd.orig"
