#!/usr/bin/env python3
"""orvanel-setup.exe and its uninstaller under a fresh Wine prefix, run silently ("/S").

One round a row of the table: the saver setting before the install, and one the user picks after
it. Each install puts orvanel.scr under the user's programs folder, makes it the screen saver by
its short path, and lists Orvanel in the user's Apps; the first (a user without settings) also
gets the demo pictures and a control.ini that lists them, and "/s" through the installed path
shows the first two pictures, pixel for pixel as the headless Linux build shows them. The user
then changes control.ini. Each uninstall removes the program and its Apps entry, puts back the
saver setting while it still names Orvanel (else leaves the user's pick), and leaves control.ini
and the pictures byte for byte as they were.
"""

import filecmp
import os
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_picture
import winetest
from winetest import check, log

DESKTOP = "HKCU\\Control Panel\\Desktop"
APPS = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orvanel"
DEMO_PICTURES = ["sunset.bmp", "tiles.bmp", "stained.bmp", "lines.bmp", "poster.bmp"]

# (saver setting before the install, the saver the user picks after it, setting after the uninstall,
#  the folder under the user's programs folder chosen with "/D=" (a long name, so that its short
#  name differs; Wine quotes an argument with blanks, which "/D=" does not take), None for the default)
ROUNDS = [
    (None, None, None, None),
    ("C:\\windows\\system32\\scrnsave.scr", None, "C:\\windows\\system32\\scrnsave.scr", "OrvanelScreenSaver"),
    (None, "C:\\windows\\system32\\other.scr", "C:\\windows\\system32\\other.scr", None),
]


def headless_pictures(session, options):
    """The screen after the first and the second tick, from the Linux build on the demo files."""
    windir = os.path.join(session.dir, "headless")
    shutil.copytree(options.demo, windir)
    shots = [os.path.join(session.dir, "headless%d.png" % i) for i in (1, 2)]
    steps = os.path.join(session.dir, "steps.txt")
    with open(steps, "w") as f:
        f.write("wait 10500\nshot %s\nwait 10000\nshot %s\n" % tuple(shots))
    env = dict(os.environ, WIN16_DISPLAY="headless", WIN16_SCREEN="%dx%d" % (winetest.SCREEN_W, winetest.SCREEN_H),
               WIN16_WINDIR=windir, WIN16_SCRIPT=steps)
    env.pop("DISPLAY", None)
    result = subprocess.run([options.orvanel, "/s"], env=env, cwd=windir, capture_output=True, text=True, timeout=120)
    check(all(os.path.exists(s) for s in shots), "the headless run made no screenshots: %s" % result.stderr[-500:])
    return [winetest.read_png(s) for s in shots]


def is_short_path(path):
    """A path every component of which fits 8.3 without blanks, as Windows' short names do."""
    parts = path.split("\\")
    if not re.fullmatch(r"[A-Za-z]:", parts[0]):
        return False
    for part in parts[1:]:
        name, _, ext = part.partition(".")
        if not name or len(name) > 8 or len(ext) > 3 or " " in part or "." in ext:
            return False
    return True


def wait_until(condition, timeout, what):
    deadline = time.time() + timeout
    while not condition():
        check(time.time() < deadline, what)
        time.sleep(0.25)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def test(session, options):
    check(options.setup and os.path.exists(options.setup), "orvanel-setup.exe was not built")
    check(options.demo and os.path.isdir(options.demo), "the demo pictures were not drawn")
    check(options.orvanel and os.path.exists(options.orvanel), "the Linux build is needed for the comparison")
    expected = headless_pictures(session, options)

    local = session.windows_variable("LOCALAPPDATA")
    settings = session.user_settings_file()
    user_folder = os.path.dirname(settings)
    check(not os.path.exists(settings), "the fresh prefix already has a control.ini")

    for number, (before, picked, after, folder) in enumerate(ROUNDS):
        log("round %d: saver setting before %s, picked after %s, folder %s" % (number + 1, before, picked, folder))
        install_dir = session.unix_path(local + "\\Programs\\" + (folder or "Orvanel"))
        session.reg_set(DESKTOP, "SCRNSAVE.EXE", before)
        kept = read(settings) if os.path.exists(settings) else None

        chosen = ["/D=%s\\Programs\\%s" % (local, folder)] if folder else []
        result = session.run(options.setup, "/S", *chosen, timeout=120)
        check(result.returncode == 0, "orvanel-setup.exe /S ended with %d" % result.returncode)
        installed = os.path.join(install_dir, "orvanel.scr")
        wait_until(lambda: os.path.exists(installed), 30, "orvanel.scr is not in the user's programs folder")
        check(filecmp.cmp(installed, options.scr, shallow=False), "the installed orvanel.scr is not the built one")

        saver = session.reg_query(DESKTOP, "SCRNSAVE.EXE")
        check(saver is not None and is_short_path(saver), "SCRNSAVE.EXE is no short path: %r" % saver)
        check(os.path.samefile(session.unix_path(saver), installed), "SCRNSAVE.EXE %r names another file" % saver)
        log("SCRNSAVE.EXE=%s" % saver)
        check(session.reg_query(APPS, "DisplayName") == "Orvanel", "Orvanel is not in the user's Apps")
        uninstaller = session.reg_query(APPS, "UninstallString")
        check(uninstaller is not None and os.path.exists(session.unix_path(uninstaller.strip('"'))),
              "the Apps entry names no uninstaller: %r" % uninstaller)

        if kept is None:
            for name in DEMO_PICTURES + ["control.ini"]:
                check(filecmp.cmp(os.path.join(user_folder, name), os.path.join(options.demo, name), shallow=False),
                      "%s is not the demo's in the user's folder" % name)
            listed = [line.split("=", 1)[1] for line in read(settings).decode("latin-1").splitlines()
                      if line.startswith("BITMAP") and line.split("=", 1)[1]]
            check(listed == DEMO_PICTURES, "control.ini lists %s, not the demo pictures" % listed)
            log("installed: %s, SCRNSAVE.EXE=%s, the demo pictures listed" % (installed, saver))

            with session.start(saver, "/s") as run:
                for i, picture in enumerate(expected):
                    shot, count, first = session.wait_for_screen(picture, 40, "installed%d.ppm" % (i + 1))
                    check(run.poll() is None, "the installed saver ended on its own with %s" % run.returncode)
                    check(count == 0, "the installed saver does not show demo picture %d: %s" %
                          (i + 1, saver_picture.describe(count, first)))
                    log("the installed saver shows demo picture %d" % (i + 1))
                session.xdotool("mousemove_relative", "--", 10, 0)
                run.expect_exit(0, 20, "a pointer move")
            # The user's own changes, and a picture of their own.
            with open(settings, "ab") as f:
                f.write(b"; my own note\r\n")
            with open(settings, "r+b") as f:
                data = f.read().replace(b"Speed=10", b"Speed=25")
                f.seek(0)
                f.write(data)
                f.truncate()
            winetest.write_bmp8(os.path.join(user_folder, "mine.bmp"), 4, 4, [(9, 9, 9)], lambda x, y: 0)
        else:
            check(read(settings) == kept, "the install changed the user's control.ini")
        kept = read(settings)
        kept_pictures = {name: read(os.path.join(user_folder, name)) for name in os.listdir(user_folder)
                         if name.endswith(".bmp")}

        if picked is not None:
            session.reg_set(DESKTOP, "SCRNSAVE.EXE", picked)
        result = session.run(session.unix_path(uninstaller.strip('"')), "/S", timeout=120)
        check(result.returncode == 0, "the uninstaller /S ended with %d" % result.returncode)
        # The uninstaller runs on from a copy of itself in the temporary folder.
        wait_until(lambda: not os.path.exists(install_dir), 60, "the uninstaller left %s" % install_dir)
        wait_until(lambda: session.reg_query(APPS, "DisplayName") is None, 60, "the Apps entry is still there")
        now = session.reg_query(DESKTOP, "SCRNSAVE.EXE")
        check(now == after, "after the uninstall SCRNSAVE.EXE is %r, not %r" % (now, after))
        check(read(settings) == kept, "the uninstaller changed the user's control.ini")
        for name, data in kept_pictures.items():
            check(os.path.exists(os.path.join(user_folder, name)) and read(os.path.join(user_folder, name)) == data,
                  "the uninstaller removed or changed %s" % name)
        log("uninstalled: program and Apps entry gone, SCRNSAVE.EXE %s, control.ini and %d pictures kept" %
            (now, len(kept_pictures)))


if __name__ == "__main__":
    sys.exit(winetest.main(test, "installer", fresh_prefix=True))
