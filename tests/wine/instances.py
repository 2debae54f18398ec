#!/usr/bin/env python3
"""What Windows 95 and later ask of a .scr, under Wine.

"/c:1234" (the display settings' Settings button) opens the configuration dialog. While it is open
a saver start ("/s") creates no window and ends with 0, as on Windows 3.1 when another instance
runs. "/p 1234" (the preview, with a number that names no window) ends at once with 0 and opens
nothing. Escape cancels the dialog:
exit code 1 and nothing written.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest
from winetest import check, log

CAPTION = "Orvanel  -  Version 1.2  \\(Nov. 1994\\)"


def test(session, options):
    settings = session.user_settings_file()
    if os.path.exists(settings):
        os.remove(settings)

    with session.start(options.scr, "/c:1234") as dialog:
        check(len(session.wait_for_windows(CAPTION, 1, 30)) == 1, "\"/c:1234\" did not open the configuration dialog")

        started = time.time()
        second = session.run(options.scr, "/s", timeout=60)
        log("the second instance ended after %.1f s" % (time.time() - started))
        check(second.returncode == 0, "a saver started while the dialog is open ended with %d" % second.returncode)
        check(dialog.poll() is None, "the dialog ended when a second instance started")

        preview = session.run(options.scr, "/p", "1234", timeout=60)
        check(preview.returncode == 0, "\"/p 1234\" ended with %d, not 0" % preview.returncode)
        time.sleep(1)
        check(len(session.windows_named(CAPTION)) == 1, "\"/p 1234\" opened a window")

        session.xdotool("key", "Escape")
        dialog.expect_exit(1, 20, "Escape")
    check(not os.path.exists(settings), "Cancel wrote the settings file")


if __name__ == "__main__":
    sys.exit(winetest.main(test, "instances"))
