#!/usr/bin/env bash
# Times the reminder scanner over a data file of about 16 MB against cat of the same file.
# Run by hand, not part of the tests.
#
# Usage: remind_bench.sh REMIND_BINARY [WORKDIR]
#   WORKDIR (default: a new temporary directory) receives quor.qdb, quor.ix0 and the scanner's
#   output files. Needs python3 and hyperfine.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: remind_bench.sh REMIND_BINARY [WORKDIR]" >&2
  exit 2
fi
remind=$(realpath "$1")
work=${2:-$(mktemp -d)}
mkdir -p "$work"
python3 - "$work" <<'PY'
import random, sys
random.seed(1)
words = b"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor".split()
parts = [b"H00100000000000000 000001\r\n"]
size, key = len(parts[0]), 0
while size < 16_000_000:
    key += 1
    copies = random.choice([1, 1, 1, 2, 3])
    for n in range(copies):
        status = b"A" if n == copies - 1 else b"D"  # older versions of a page are "D"
        rem = random.choice([b"00000000"] * 8 + [b"01012020", b"12312030"])
        header = (b"R" + status + b"%06d" % key + b"0000" + b"12012025" + rem +
                  b"12012025120000" + b"000000" * 2 + b"\r\n")
        lines = [b" ".join(random.choice(words) for _ in range(12))
                 for _ in range(random.randint(2, 30))]
        record = header + b"Page %d\r\n" % key + b"<BODY><P>" + b"\r\n".join(lines) + b"</P>\r\n</BODY>\r\n"
        parts.append(record)
        size += len(record)
open(sys.argv[1] + "/quor.qdb", "wb").write(b"".join(parts))
open(sys.argv[1] + "/quor.ix0", "wb").write(b"")
print(f"data file: {size} bytes, {key} pages")
PY
hyperfine -N --warmup 5 --runs 50 "$remind $work" "cat $work/quor.qdb"
