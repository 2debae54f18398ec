#!/usr/bin/env python3
"""The password prompt of the saver under Wine.

"/s" with "PWProtected" 1 and the password "abc" stored ("Password=kiC" in section
"ScreenSaver"): a key opens the prompt; a wrong password shows the incorrect-password notice, and
after it the saver runs on; the next key opens a fresh prompt, where "abc" and Return end the
saver with exit code 0.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest
from winetest import check, log

SETTINGS = """[ScreenSaver.ORVANEL]
Speed=60
PWProtected=1
[ScreenSaver]
Password=kiC
"""


def wait_for_saver(session, saver, options):
    """The saver is up once the banner is on the screen."""
    candle = winetest.read_bmp(os.path.join(options.artwork, "candle.bmp"))
    banner = winetest.black_screen()
    banner.paste(candle, (winetest.SCREEN_W - candle.width) // 2, (winetest.SCREEN_H - candle.height) // 2)
    _, count, _ = session.wait_for_screen(banner, 30, "wine_banner.ppm")
    check(saver.poll() is None, "the saver ended on its own with %s" % saver.returncode)
    check(count == 0, "the saver's black screen with the banner did not come up")


def open_prompt(session):
    session.xdotool("key", "x")
    prompts = session.wait_for_windows("Orvanel", 1, 10)
    check(len(prompts) == 1, "a key press did not open one password prompt (%d windows)" % len(prompts))
    return prompts[0]


def test(session, options):
    check(options.artwork and os.path.exists(os.path.join(options.artwork, "candle.bmp")), "candle.bmp is needed")
    session.write_settings(SETTINGS)
    with session.start(options.scr, "/s") as saver:
        wait_for_saver(session, saver, options)

        open_prompt(session)
        session.xdotool("type", "--delay", 50, "abd")
        session.xdotool("key", "Return")
        windows = session.wait_for_windows("Orvanel", 2, 10)
        check(len(windows) == 2, "a wrong password did not bring the notice over the prompt")
        check(saver.poll() is None, "the saver ended after a wrong password")
        session.xdotool("key", "Return")
        windows = session.wait_for_windows("Orvanel", 0, 10)
        check(len(windows) == 0, "the notice and the prompt did not both close after the notice's OK")
        time.sleep(1.5)
        check(saver.poll() is None, "the saver did not run on after a wrong password")
        log("a wrong password: the notice came, then the saver ran on")

        open_prompt(session)
        session.xdotool("type", "--delay", 50, "abc")
        session.xdotool("key", "Return")
        saver.expect_exit(0, 20, "the right password")


if __name__ == "__main__":
    sys.exit(winetest.main(test, "saver_password"))
