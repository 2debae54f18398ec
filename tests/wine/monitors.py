#!/usr/bin/env python3
"""Every monitor covered under Wine: on an X server whose two Xinerama heads lie side by side
(Xephyr without RandR, where Wine reports both through EnumDisplayMonitors), `orvanel.scr /s`
shows the saver on the primary monitor and black on the other for as long as it runs; a mouse
move over the other monitor wakes it like one over the primary; when it ends, the other monitor
shows again what it showed before. The layer's covers are also checked against a list of
monitors given to them (win16_covers.exe), and what Wine reported is logged."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest
from winetest import check, log

HEADS = [(640, 480), (640, 480)]


def right_half(shot):
    """The other monitor's pixels: (count of non-black, count of white)."""
    non_black = white = 0
    for y in range(0, shot.height, 4):
        for x in range(HEADS[0][0], shot.width, 4):
            p = shot.pixel(x, y)
            non_black += p != (0, 0, 0)
            white += p == (255, 255, 255)
    return non_black, white


def left_half_lit(shot):
    return any(shot.pixel(x, y) != (0, 0, 0) for y in range(0, shot.height, 2) for x in range(0, HEADS[0][0], 2))


def test(session, options):
    check(options.covers and os.path.exists(options.covers), "win16_covers.exe was not built")
    check(shutil.which("xlogo") is not None, "xlogo (x11-apps) is needed to show something on the other monitor")
    result = session.run(options.covers, timeout=120)
    log(result.stdout.strip())
    check(result.returncode == 0, "%d checks of the covers failed" % result.returncode)
    check("secondary monitors reported: 1" in result.stdout, "Wine did not report the second monitor")

    settings = session.user_settings_file()
    if os.path.exists(settings):
        os.remove(settings)

    # Something white on the other monitor, under the saver.
    logo = subprocess.Popen(["xlogo", "-geometry", "320x240+800+120"], env=session.env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        deadline = time.time() + 20
        while right_half(session.screenshot())[1] == 0:
            check(time.time() < deadline, "xlogo did not show on the other monitor")
            time.sleep(0.25)
        session.xdotool("mousemove", 300, 200)

        with session.start(options.scr, "/s") as saver:
            deadline = time.time() + 30
            while True:
                shot = session.screenshot()
                lit, _ = right_half(shot)
                if (lit == 0 and left_half_lit(shot)) or time.time() > deadline:
                    break
                time.sleep(0.25)
            shot.save_ppm(os.path.join(session.dir, "running.ppm"))
            check(left_half_lit(shot), "the primary monitor does not show the saver")
            check(lit == 0, "the other monitor is not black while the saver runs (%d pixels lit)" % lit)
            time.sleep(2)
            check(saver.poll() is None, "the saver ended by itself (%s)" % saver.poll())

            # A move over the other monitor reaches the saver through the cover.
            session.xdotool("mousemove", 960, 300)
            time.sleep(0.3)
            session.xdotool("mousemove", 1000, 340)
            saver.expect_exit(0, 20, "a mouse move over the other monitor")

        deadline = time.time() + 20
        while right_half(session.screenshot())[1] == 0:
            check(time.time() < deadline, "the other monitor stays black after the saver ended")
            time.sleep(0.25)
    finally:
        logo.kill()
        logo.wait()


if __name__ == "__main__":
    # A prefix of its own: a shared one keeps the monitors of the last test's server, which Wine can
    # still report here before it has seen the two heads.
    sys.exit(winetest.main(test, "monitors", heads=HEADS, fresh_prefix=True))
