#!/usr/bin/env python3
"""Fails when a file includes across a layer it must not, and prints the offending lines.

  the program (src/)       only the API (api/), its resources' names (resources/) and its own files
  platform/kernel          nothing of GDI, USER, the displays or the session
  platform/gdi             nothing of USER, the displays or the session
  platform/user            the display interface (display/display.h) only, nothing of the session
  platform/display         its own headers, the kernel's public headers and the API only
  platform headers         no SDL: only the display's .cpp files include it

Usage: layer_includes_test.py SOURCE_DIR
"""
import os
import re
import sys

# The kernel headers every layer may use; the rest of platform/kernel is the kernel's own.
KERNEL_PUBLIC = {"platform/kernel/kernel.h", "platform/kernel/handle_table.h",
                 "platform/kernel/little_endian.h"}

# Files that still break a rule, each with why; whoever fixes one takes it off the list.
EXCEPTIONS = {
}

INCLUDE_DIRS = ["platform", "api", "src", "resources", "tests", "tools"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SDL_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]SDL2?/?[^>"]*[>"]')


def under(path, *folders):
    return any(path == f or path.startswith(f.rstrip("/") + "/") for f in folders)


def rule_broken(source, target):
    """The rule `source` breaks by including `target` (both relative to the top), or None."""
    if under(source, "src"):
        if target is None or not under(target, "src", "api", "resources"):
            return "the program includes only the API, its resources' names and its own headers"
        return None
    if target is None:
        return None  # a platform header that is not in the tree (generated, or a system one)
    if under(source, "platform/kernel") and under(target, "platform/gdi", "platform/user", "platform/display",
                                                  "platform/session"):
        return "the kernel includes no layer above it"
    if under(source, "platform/gdi") and under(target, "platform/user", "platform/display", "platform/session"):
        return "GDI never includes USER, a display or the session"
    if under(source, "platform/user"):
        if under(target, "platform/display") and target != "platform/display/display.h":
            return "USER sees a display only through its interface (display/display.h)"
        if under(target, "platform/session"):
            return "USER includes nothing of the session"
    if under(source, "platform/display"):
        if not (under(target, "platform/display", "api") or target in KERNEL_PUBLIC):
            return "a display includes only the display interface, its own headers and the kernel's public headers"
    return None


def resolve(top, source, name):
    candidates = [os.path.join(os.path.dirname(source), name)] + [os.path.join(d, name) for d in INCLUDE_DIRS]
    for c in candidates:
        path = os.path.normpath(c)
        if os.path.isfile(os.path.join(top, path)):
            return path
    return None


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else ".")
    broken = []
    excused = set()
    for folder in ("src", "platform"):
        for root, _, files in os.walk(os.path.join(top, folder)):
            for f in sorted(files):
                if not f.endswith((".cpp", ".h", ".c")):
                    continue
                source = os.path.relpath(os.path.join(root, f), top)
                with open(os.path.join(top, source), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        m = INCLUDE.match(line)
                        if source.startswith("platform/") and source.endswith(".h") and SDL_INCLUDE.match(line):
                            rule = "a platform header includes no SDL (its types are declared by name)"
                        elif not m:
                            continue
                        else:
                            rule = rule_broken(source, resolve(top, source, m.group(1)))
                        if not rule:
                            continue
                        if source in EXCEPTIONS:
                            excused.add(source)
                            continue
                        broken.append(f"{source}:{number}: {line.strip()}\n    {rule}")
    for source in sorted(set(EXCEPTIONS) - excused):
        broken.append(f"{source}: listed as an exception but breaks no rule now: take it off the list")
    for b in broken:
        print(b)
    if broken:
        print(f"{len(broken)} include(s) across a layer")
        return 1
    print("every include keeps to its layer")
    return 0


if __name__ == "__main__":
    sys.exit(main())
