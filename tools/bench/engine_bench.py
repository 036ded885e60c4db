#!/usr/bin/env python3
"""Times the word index engine against the sqlite3 program with an FTS5 table of the same words.

Usage: engine_bench.py BINDIR NOTEBOOK WORKDIR

BINDIR holds quorwd and index_bench; NOTEBOOK is a notebook with its word index built
(tools/bench/make_notebook.sh); WORKDIR is scratch room (the FTS5 database, command files).
RUNS (default 30) sets the number of whole processes per figure, REBUILD_RUNS (default 5)
those of a rebuild.

Each search is one whole quorwd process as the window runs it (the command file in.txt written
beforehand, the answer in out.txt) against one sqlite3 process on the same query (its answer
into a file); the two are run in turn so both see the same machine. Prints one line per figure
with the medians and the ratio quorwd / sqlite3, and the ratio of the median CPU times (user and
system), which a busy machine disturbs less than the elapsed times.
"""

import os
import shutil
import statistics
import subprocess
import sys
import time

# The engine answers at most this many references; sqlite3 is asked for no more either.
MAX_REFS = 2000
RUNS = int(os.environ.get("RUNS", "30"))
REBUILD_RUNS = int(os.environ.get("REBUILD_RUNS", "5"))

# (label, engine expression, FTS5 query)
QUERIES = [
    ("single word", "INTERPRETER", "interpreter"),
    ("frequent word", "THE", "the"),
    ("AND", "LIST AND DICT", "list AND dict"),
    ("OR", "STRING OR BYTES", "string OR bytes"),
    ("NOT", "STRING NOT UNICODE", "string NOT unicode"),
    ("parentheses", "LIST AND (STRING OR BYTES)", "list AND (string OR bytes)"),
    ("prefix", "ITER?", "iter*"),
]


def run(argv, stdout=None):
    """Milliseconds of one whole process from its start to its end, and of CPU time (user and
    system) it took; ends the benchmark when the process failed."""
    actions = []
    if stdout is not None:
        actions.append((os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC,
                        0o644))
    t0 = time.perf_counter_ns()
    pid = os.posix_spawn(argv[0], argv, os.environ, file_actions=actions)
    _, status, ru = os.wait4(pid, 0)
    ms = (time.perf_counter_ns() - t0) / 1e6
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"engine_bench.py: {' '.join(argv)} failed with status {status}")
    return ms, (ru.ru_utime + ru.ru_stime) * 1e3


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def line(what, a, b):
    """One figure: medians of elapsed time, their ratio, and the ratio of median CPU times."""
    print(f"engine  {what:<14} quorwd {a[0]:7.2f} ms  sqlite3 {b[0]:7.2f} ms  "
          f"ratio {a[0] / b[0]:.2f}  (cpu ratio {a[1] / b[1]:.2f})", flush=True)


def paired(runs, prep_a, argv_a, prep_b, argv_b, out_b=None):
    """Medians (elapsed, CPU) of `runs` runs of each side, in turn, each after its
    preparation."""
    ta, tb = [], []
    for i in range(runs + 1):
        prep_a()
        a = run(argv_a)
        prep_b()
        b = run(argv_b, out_b)
        if i > 0:  # the first round warms the caches
            ta.append(a)
            tb.append(b)

    def medians(t):
        return statistics.median(x[0] for x in t), statistics.median(x[1] for x in t)
    return medians(ta), medians(tb)


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: engine_bench.py BINDIR NOTEBOOK WORKDIR")
    bindir, nb, work = (os.path.abspath(p) for p in sys.argv[1:])
    quorwd = os.path.join(bindir, "quorwd")
    sqlite3 = shutil.which("sqlite3")
    if sqlite3 is None:
        sys.exit("engine_bench.py: the sqlite3 program is missing (scripts/setup-deps.sh)")
    os.makedirs(work, exist_ok=True)
    nbq = os.path.join(nb, "quor")

    # The words of every page, once for the engine (the rebuild's command file) and once as
    # "key<TAB>words" for the FTS5 table; remade when the notebook changed.
    commands = os.path.join(work, "rebuild.txt")
    tsv = os.path.join(work, "fts.tsv")
    fts = os.path.join(work, "fts.db")
    stamp = str(os.stat(os.path.join(nb, "quor.qdb")).st_mtime_ns)
    stamp_file = os.path.join(work, "stamp")
    if not os.path.exists(stamp_file) or open(stamp_file).read() != stamp:
        for f in (commands, tsv, fts):
            if os.path.exists(f):
                os.remove(f)
        bench = os.path.join(bindir, "index_bench")
        subprocess.run([bench, "commands", nb, commands], check=True, stderr=subprocess.DEVNULL)
        subprocess.run([bench, "fts", nb, tsv], check=True, stderr=subprocess.DEVNULL)
        fts_build = [sqlite3, fts, "CREATE VIRTUAL TABLE p USING fts5(key UNINDEXED, words)",
                     ".mode tabs", f".import {tsv} p"]
        subprocess.run(fts_build, check=True)
        write(stamp_file, stamp.encode())
    sq_out = os.path.join(work, "sqlite3-out.txt")
    unused = os.path.join(work, "unused.txt")

    # Searches.
    in_txt = os.path.join(nb, "in.txt")
    for label, xpr, match in QUERIES:
        cmd = f"$X\r\n{xpr}\r\n$L\r\n\r\n".encode("cp1252")
        a, b = paired(RUNS, lambda: write(in_txt, cmd),
                      [quorwd, nbq, os.path.join(nb, "in"), os.path.join(nb, "out")],
                      lambda: write(unused, cmd),  # the same preparation on both sides
                      [sqlite3, fts,
                       f"SELECT key FROM p WHERE p MATCH '{match}' LIMIT {MAX_REFS}"], sq_out)
        line(label, a, b)

    # Rebuild: the engine on the rebuild's command file and fresh empty index files as a rebuild
    # makes them (the hash table of the notebook's size, the reference file holding only that
    # size, an empty prefix table), against sqlite3 making the FTS5 table of the same words.
    hash_size = open(nbq + ".ixB", "rb").read(4)
    empty = {".ixA": bytes(4 * int.from_bytes(hash_size, "big")), ".ixB": hash_size,
             ".ixC": bytes(os.path.getsize(nbq + ".ixC"))}
    build = os.path.join(work, "build")
    os.makedirs(build, exist_ok=True)
    rebuild_text = open(commands, "rb").read()

    def prep_engine():
        for ext, data in empty.items():
            write(os.path.join(build, "quor" + ext), data)
        write(os.path.join(build, "in.txt"), rebuild_text)

    fts_new = os.path.join(work, "fts-build.db")

    def prep_fts():
        if os.path.exists(fts_new):
            os.remove(fts_new)

    a, b = paired(REBUILD_RUNS, prep_engine,
                  [quorwd, os.path.join(build, "quor"), os.path.join(build, "in"),
                   os.path.join(build, "out")],
                  prep_fts,
                  [sqlite3, fts_new, "CREATE VIRTUAL TABLE p USING fts5(key UNINDEXED, words)",
                   ".mode tabs", f".import {tsv} p"])
    line("rebuild", a, b)
    for ext in (".ixA", ".ixB", ".ixC"):  # the same index as the notebook's, byte for byte
        same = open(os.path.join(build, "quor" + ext), "rb").read() == \
            open(nbq + ext, "rb").read()
        if not same:
            print(f"engine  rebuild: quor{ext} differs from the notebook's", flush=True)

    # One page saved with one word more, on a copy of the whole index.
    key = "5000"
    upd = os.path.join(work, "update")
    os.makedirs(upd, exist_ok=True)
    update_cmd = os.path.join(work, "update.txt")
    subprocess.run([os.path.join(bindir, "index_bench"), "update", nb, key, update_cmd],
                   check=True, stderr=subprocess.DEVNULL)
    update_text = open(update_cmd, "rb").read()
    originals = {ext: open(nbq + ext, "rb").read() for ext in (".ixA", ".ixB", ".ixC")}

    def prep_update():
        for ext, data in originals.items():
            write(os.path.join(upd, "quor" + ext), data)
        write(os.path.join(upd, "in.txt"), update_text)

    fts_upd = os.path.join(work, "fts-update.db")  # the searches' table stays as it was
    shutil.copyfile(fts, fts_upd)
    a, b = paired(RUNS, prep_update,
                  [quorwd, os.path.join(upd, "quor"), os.path.join(upd, "in"),
                   os.path.join(upd, "out")],
                  lambda: None,
                  [sqlite3, fts_upd, "UPDATE p SET words = words || ' benchmarkword' "
                   f"WHERE rowid = {key}"])
    line("page update", a, b)


if __name__ == "__main__":
    main()
