#!/usr/bin/env python3
"""Checks the relative links of README.md and docs/*.md: each names a file that exists and, after
a '#', a heading of that page (as the forge makes anchors of headings). Prints each broken link
and exits with 1 if there is one.

Usage: tools/check-doc-links.py [SOURCE_DIR]
"""
import os
import re
import sys

LINK = re.compile(r"(?<!\!)\[[^\]]*\]\(([^)\s]+)\)|!\[[^\]]*\]\(([^)\s]+)\)")
FENCE = re.compile(r"^(```|~~~)")


def anchors(path):
    """The anchors of a page's headings: lower case, punctuation dropped, blanks as hyphens."""
    seen = {}
    found = set()
    with open(path, encoding="utf-8") as f:
        fenced = False
        for line in f:
            if FENCE.match(line):
                fenced = not fenced
                continue
            m = None if fenced else re.match(r"^#{1,6}\s+(.*?)\s*#*\s*$", line)
            if not m:
                continue
            slug = re.sub(r"[^\w\- ]", "", m.group(1).lower()).replace(" ", "-")
            n = seen.get(slug, 0)
            seen[slug] = n + 1
            found.add(slug if n == 0 else f"{slug}-{n}")
    return found


def links(path):
    """(line number, target) of every link outside code; a link's text may run over lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    fenced = False
    for i, line in enumerate(lines):
        if FENCE.match(line):
            fenced = not fenced
            lines[i] = ""
        elif fenced:
            lines[i] = ""
        else:
            lines[i] = re.sub(r"`[^`]*`", lambda m: " " * len(m.group(0)), line)
    text = "\n".join(lines)
    for m in LINK.finditer(text):
        yield text.count("\n", 0, m.start()) + 1, m.group(1) or m.group(2)


def main():
    args = sys.argv[1:]
    top = os.path.abspath(args[0] if args else ".")
    pages = ["README.md"] + sorted(os.path.join("docs", f) for f in os.listdir(os.path.join(top, "docs"))
                                   if f.endswith(".md"))
    broken = 0
    checked = 0
    for page in pages:
        for number, target in links(os.path.join(top, page)):
            if re.match(r"^[a-z][a-z0-9+.-]*:", target):
                continue  # a link off the tree (none is expected here, but it is no file)
            file_part, _, anchor = target.partition("#")
            path = os.path.normpath(os.path.join(os.path.dirname(page), file_part)) if file_part else page
            checked += 1
            where = os.path.join(top, path)
            if not os.path.exists(where):
                print(f"{page}:{number}: {target}: no file {path}")
                broken += 1
            elif anchor and (not path.endswith(".md") or anchor not in anchors(where)):
                print(f"{page}:{number}: {target}: no heading '#{anchor}' in {path}")
                broken += 1
    print(f"{checked} links checked in {len(pages)} pages, {broken} broken")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
