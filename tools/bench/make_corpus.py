#!/usr/bin/env python3
"""Cuts the Python HTML documentation into page-sized HTML files for benchmarks.

Usage: make_corpus.py OUTDIR [COUNT]

Writes COUNT (default 10000) files OUTDIR/00001.html ... each a real piece of one document's
body, titled after the heading it sits under, in UTF-8. The pieces are sized so that a new
notebook with all of them imported by "quortool import" lands near, but under, the data file's
limit of 16,777,215 bytes (positions are 24-bit). The documentation comes from the Debian
package python3.11-doc, installed with apt-get when it is missing.
"""

import html
import os
import re
import shutil
import subprocess
import sys

DOC_DIR = "/usr/share/doc/python3.11/html"
DOC_PACKAGE = "python3.11-doc"
DATA_FILE_LIMIT = 16_777_215
# Room left for the welcome page and for the differences between this estimate and the store.
TARGET_BYTES = 16_300_000
FILE_HEADER_BYTES = 27
# Record header line, "<BODY>", the body's last line end and the "</BODY>" line (CR LF each).
RECORD_OVERHEAD = 56 + 2 + 6 + 2 + 9
VOID_TAGS = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta",
             "source", "track", "wbr"}
TAG_RE = re.compile(r"<!--.*?-->|<(/?)([a-zA-Z][a-zA-Z0-9]*)\b[^>]*?(/?)>", re.S)
HEADING_RE = re.compile(r"<h([1-6])\b[^>]*>(.*?)</h\1>", re.S | re.I)
HEADERLINK_RE = re.compile(r'<a class="headerlink"[^>]*>.*?</a>', re.S)
SECTION_TAG_RE = re.compile(r"</?section\b[^>]*>", re.I)


def ensure_docs():
    if os.path.isdir(DOC_DIR):
        return
    print(f"Installing {DOC_PACKAGE} ...", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", DOC_PACKAGE], check=True, env=env)
    if not os.path.isdir(DOC_DIR):
        sys.exit(f"make_corpus.py: {DOC_DIR} is still missing after installing {DOC_PACKAGE}")


def main_body(text):
    """The inner HTML of the document's main body div, or None."""
    m = re.search(r'<div class="body" role="main">', text)
    if not m:
        return None
    start = m.end()
    depth = 1
    for t in re.finditer(r"<(/?)div\b[^>]*>", text[start:]):
        depth += -1 if t.group(1) else 1
        if depth == 0:
            return text[start:start + t.start()]
    return None


def plain_text(fragment):
    return " ".join(html.unescape(re.sub(r"<[^>]*>", "", fragment)).split())


class Node:
    def __init__(self, start, open_end):
        self.start = start          # offset of "<"
        self.open_end = open_end    # offset after the opening tag's ">"
        self.close_start = None
        self.end = None
        self.children = []


def top_units(text):
    """Splits text into top-level units: (start, end, node or None for loose text)."""
    root = Node(0, 0)
    stack = [root]
    for m in TAG_RE.finditer(text):
        if m.group(0).startswith("<!--"):
            continue
        closing, name, selfclose = m.group(1), m.group(2).lower(), m.group(3)
        if closing:
            # Close the nearest open element of that name; unmatched end tags are loose text.
            for i in range(len(stack) - 1, 0, -1):
                if stack[i].name == name:
                    for n in stack[i:]:
                        n.close_start = m.start() if n is stack[i] else m.start()
                        n.end = m.end()
                    del stack[i:]
                    break
        elif name in VOID_TAGS or selfclose:
            n = Node(m.start(), m.end())
            n.name = name
            n.close_start = n.end = m.end()
            stack[-1].children.append(n)
        else:
            n = Node(m.start(), m.end())
            n.name = name
            stack[-1].children.append(n)
            stack.append(n)
    for n in stack[1:]:
        n.close_start = n.end = len(text)
    return root.children


def units_of(text, nodes, lo, hi, max_unit):
    """Units of text[lo:hi] whose element children are nodes; big elements are split open."""
    out = []
    pos = lo
    for n in nodes:
        if n.start > pos and text[pos:n.start].strip():
            out.append(text[pos:n.start])
        piece = text[n.start:n.end]
        if len(piece) > max_unit and n.children:
            open_tag = text[n.start:n.open_end]
            close_tag = text[n.close_start:n.end]
            for inner in units_of(text, n.children, n.open_end, n.close_start, max_unit):
                out.append(open_tag + inner + close_tag)
        else:
            out.append(piece)
        pos = n.end
    if hi > pos and text[pos:hi].strip():
        out.append(text[pos:hi])
    return out


def document_units(path, max_unit):
    """(title, unit) pairs of one document, in order, each unit a piece of balanced HTML."""
    with open(path, encoding="utf-8", errors="replace") as f:
        body = main_body(f.read())
    if body is None:
        return []
    body = SECTION_TAG_RE.sub("", HEADERLINK_RE.sub("", body))
    result = []
    title = None
    for unit in units_of(body, top_units(body), 0, len(body), max_unit):
        h = HEADING_RE.match(unit.strip())
        if h:
            title = plain_text(h.group(2)) or title
        if title:
            result.append((title, unit.strip("\n")))
    return result


def stored_size(text):
    """Bytes the text takes in the data file: Windows-1252 with numeric references, CR LF."""
    return len(text.encode("cp1252", errors="xmlcharrefreplace")) + text.count("\n")


def group(units, target):
    """Consecutive units under one heading grouped into pieces of about target bytes."""
    pieces = []
    cur_title, cur, cur_size, part = None, [], 0, 0
    for title, unit in units:
        size = stored_size(unit) + 2
        if cur and (title != cur_title or cur_size + size > target):
            pieces.append((cur_title if part == 0 else f"{cur_title} ({part + 1})", cur))
            part = part + 1 if title == cur_title else 0
            cur, cur_size = [], 0
        cur_title = title
        cur.append(unit)
        cur_size += size
    if cur:
        pieces.append((cur_title if part == 0 else f"{cur_title} ({part + 1})", cur))
    return [(t, "\n".join(u)) for t, u in pieces]


def record_size(title, body):
    return RECORD_OVERHEAD + stored_size(title) + stored_size(body)


def pick(pieces, count):
    """count pieces spread evenly over the whole documentation."""
    if len(pieces) < count:
        return None
    step = len(pieces) / count
    return [pieces[int(i * step)] for i in range(count)]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: make_corpus.py OUTDIR [COUNT]")
    out_dir = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 10000
    if count < 1:
        sys.exit("make_corpus.py: COUNT must be at least 1")
    ensure_docs()
    paths = sorted(os.path.join(d, f) for d, _, fs in os.walk(DOC_DIR) for f in fs
                   if f.endswith(".html") and "/_" not in d[len(DOC_DIR):])
    budget = TARGET_BYTES - FILE_HEADER_BYTES
    max_unit = max(2000, 4 * budget // count)
    units_by_doc = [document_units(p, max_unit) for p in paths]

    def chosen(target):
        pieces = [p for units in units_by_doc for p in group(units, target)]
        sel = pick(pieces, count)
        if sel is None:
            return None, None
        return sel, sum(record_size(t, b) for t, b in sel)

    # The largest piece size whose selection still fits the budget.
    lo, hi, best = 64, 4 * budget // count + 4096, None
    while lo <= hi:
        mid = (lo + hi) // 2
        sel, total = chosen(mid)
        if sel is not None and total <= budget:
            best = (sel, total)
            lo = mid + 1
        else:
            hi = mid - 1
    if best is None:
        sys.exit(f"make_corpus.py: cannot cut {count} pieces that fit into the data file")
    sel, total = best
    if os.path.isdir(out_dir):
        shutil.rmtree(out_dir)
    os.makedirs(out_dir)
    width = max(5, len(str(count)))
    for i, (title, body) in enumerate(sel, 1):
        with open(os.path.join(out_dir, f"{i:0{width}d}.html"), "w", encoding="utf-8",
                  newline="\n") as f:
            f.write('<!DOCTYPE html>\n<html>\n<head>\n<meta charset="utf-8">\n'
                    f"<title>{html.escape(title, quote=False)}</title>\n</head>\n<body>\n"
                    f"{body}\n</body>\n</html>\n")
    print(f"{count} pages in {out_dir}; expected data file about {total + FILE_HEADER_BYTES:,}"
          f" bytes plus the welcome page (limit {DATA_FILE_LIMIT:,})")


if __name__ == "__main__":
    main()
