#!/usr/bin/env python3
"""The README's standalone Windows build, run as a reader would: its command, taken from the
README, in a fresh copy of the repository's tracked files (what a clean clone holds), builds
build-win32/orvanel.scr, a Windows program, and orvanel-setup.exe beside it when NSIS is there.

    standalone_build.py --source <repository> --work <folder>
"""

import argparse
import os
import re
import shutil
import subprocess
import sys

SKIP = 77


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    options = parser.parse_args()
    source, work = os.path.abspath(options.source), os.path.abspath(options.work)

    listed = subprocess.run(["git", "-C", source, "ls-files", "-z"], capture_output=True)
    if shutil.which("git") is None or listed.returncode != 0:
        print("SKIP: %s is no git checkout" % source)
        return SKIP
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    commands = sorted(set(re.findall(r"`(cmake -S win32 [^`\n]+)`", readme)))
    if len(commands) != 1:
        print("FAILED: the README shows %d standalone build commands, not one: %s" % (len(commands), commands))
        return 1
    command = commands[0]

    clone = os.path.join(work, "clone")
    shutil.rmtree(clone, ignore_errors=True)
    os.makedirs(clone)
    for name in listed.stdout.decode().split("\0"):
        if not name or not os.path.lexists(os.path.join(source, name)):
            continue
        target = os.path.join(clone, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        shutil.copy2(os.path.join(source, name), target, follow_symlinks=False)

    print("in a copy of the tracked files: " + command, flush=True)
    result = subprocess.run(["bash", "-c", command], cwd=clone, capture_output=True, text=True, timeout=1500)
    if result.returncode != 0:
        print(result.stdout[-3000:] + result.stderr[-3000:])
        print("FAILED: the README's standalone build command ended with %d" % result.returncode)
        return 1
    scr = os.path.join(clone, "build-win32", "orvanel.scr")
    with open(scr, "rb") if os.path.exists(scr) else open(os.devnull, "rb") as f:
        head = f.read(2)
    if head != b"MZ":
        print("FAILED: the standalone build made no Windows program at %s" % scr)
        return 1
    setup = os.path.join(clone, "build-win32", "orvanel-setup.exe")
    if shutil.which("makensis") and not os.path.exists(setup):
        print("FAILED: makensis is installed, but the standalone build made no orvanel-setup.exe")
        return 1
    shutil.rmtree(clone, ignore_errors=True)
    print("passed: build-win32/orvanel.scr%s" % (" and orvanel-setup.exe" if shutil.which("makensis") else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
