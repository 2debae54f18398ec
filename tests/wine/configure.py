#!/usr/bin/env python3
"""The configuration dialog under Wine writes the per-user settings file.

"/c": the name of a file that exists is typed into the name field, Alt+A adds it, Return presses
OK. The program ends with exit code 1, and %APPDATA%\\Orvanel\\control.ini holds the name as
"BITMAP1" with the other 16 keys of the section: "Speed", "PWProtected", "BITMAP2" to "BITMAP15"
empty.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest
from winetest import check, log

CAPTION = "Orvanel  -  Version 1.2  \\(Nov. 1994\\)"


def read_section(path, section):
    """The keys of one section of an .ini file, in file order, as (key, value) pairs."""
    with open(path, "rb") as f:
        lines = f.read().decode("latin-1").splitlines()
    pairs, inside = [], False
    for line in lines:
        line = line.strip()
        if line.startswith("["):
            inside = line[1:-1].lower() == section.lower()
        elif inside and "=" in line:
            key, value = line.split("=", 1)
            pairs.append((key, value))
    return pairs


def test(session, options):
    settings = session.user_settings_file()
    if os.path.exists(settings):
        os.remove(settings)
    winetest.write_bmp8(os.path.join(session.dir, "sky.bmp"), 8, 8, [(0, 0, 255)], lambda x, y: 0)

    with session.start(options.scr, "/c") as dialog:
        windows = session.wait_for_windows(CAPTION, 1, 30)
        check(len(windows) == 1, "the configuration dialog did not open")
        session.xdotool("type", "--delay", 50, "sky.bmp")
        session.xdotool("key", "alt+a")
        session.xdotool("key", "Return")
        dialog.expect_exit(1, 20, "Return")

    check(os.path.exists(settings), "nothing was written to %s" % settings)
    pairs = read_section(settings, "ScreenSaver.ORVANEL")
    log("stored: " + ", ".join("%s=%s" % pair for pair in pairs))
    expected_keys = ["Speed", "PWProtected"] + ["BITMAP%d" % i for i in range(1, 16)]
    check([key for key, _ in pairs] == expected_keys, "the section's keys are not the 17 of the dialog")
    values = dict(pairs)
    check(values["BITMAP1"] == "sky.bmp", "BITMAP1 is %r, not the added name" % values["BITMAP1"])
    check(all(values["BITMAP%d" % i] == "" for i in range(2, 16)), "BITMAP2 to BITMAP15 are not all empty")
    check(values["Speed"] == "30" and values["PWProtected"] == "0",
          "a first save did not store the defaults Speed=30 and PWProtected=0")


if __name__ == "__main__":
    sys.exit(winetest.main(test, "configure"))
