#!/usr/bin/env bash
# Creates a benchmark notebook in OUTDIR, imports a corpus of HTML pages into it with quortool and
# rebuilds its word index.
#
# Usage: make_notebook.sh OUTDIR [CORPUSDIR]
#   CORPUSDIR defaults to OUTDIR.corpus; it is made with make_corpus.py (10000 pieces) when it
#   does not exist yet. QUORTOOL names the quortool binary (default: the first of
#   build/bin/quortool, build-tools/bin/quortool beside this source tree, or quortool on PATH).
# Prints the time of each step. Run by hand; not part of the tests.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: make_notebook.sh OUTDIR [CORPUSDIR]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1%/}
corpus=${2:-$out.corpus}
quortool=${QUORTOOL:-}
if [ -z "$quortool" ]; then
  for c in "$root/build/bin/quortool" "$root/build-tools/bin/quortool"; do
    if [ -x "$c" ]; then quortool=$c; break; fi
  done
  quortool=${quortool:-$(command -v quortool || true)}
fi
if [ -z "$quortool" ] || [ ! -x "$quortool" ]; then
  echo "make_notebook.sh: quortool not found; build it or set QUORTOOL" >&2
  exit 1
fi
now() { date +%s.%N; }
took() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.2f s", b - a }'; }

if [ ! -d "$corpus" ]; then
  t=$(now)
  python3 "$here/make_corpus.py" "$corpus"
  echo "corpus: $(took "$t")"
fi
if [ -e "$out/quor.qdb" ]; then
  echo "make_notebook.sh: $out already holds a notebook" >&2
  exit 1
fi
t=$(now)
"$quortool" create "$out"
echo "create: $(took "$t")"
count=$(find "$corpus" -maxdepth 1 -name '*.html' | wc -l)
t=$(now)
find "$corpus" -maxdepth 1 -name '*.html' -print0 | sort -z |
  xargs -0 -n 2000 "$quortool" import "$out" > "$out.import.log"
echo "import of $count pages: $(took "$t") (numbers given: $out.import.log)"
t=$(now)
if "$quortool" reindex "$out"; then
  echo "reindex: $(took "$t")"
else
  echo "make_notebook.sh: the word index was not rebuilt" >&2
fi
t=$(now)
"$quortool" check "$out"
echo "check: $(took "$t")"
ls -l "$out"
