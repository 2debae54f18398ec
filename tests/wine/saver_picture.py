#!/usr/bin/env python3
"""The saver under Wine shows the banner, then the picture, exactly as our own platform does.

"/s" with one 8-bit picture and "Speed" 10: before the first tick the screen is black with the
"CANDLE" banner in the centre; after it, the picture is centred on black, pixel for pixel as the
headless run of the Linux build shows it on the same files. A pointer move of 10 pixels ends the
saver with exit code 0.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest
from winetest import check, log

PICTURE_W, PICTURE_H = 200, 120


def make_picture(path):
    colours = [(i, (i * 7) & 255, 255 - i) for i in range(256)]
    winetest.write_bmp8(path, PICTURE_W, PICTURE_H, colours,
                        lambda x, y: (x * 3 + y * 5 + (x * y) // 16) & 255)


def headless_shots(session, options):
    """The banner at 5 s and the picture at 10.5 s, from the Linux build on the same files."""
    windir = os.path.join(session.dir, "windir")
    os.makedirs(windir)
    make_picture(os.path.join(windir, "pic.bmp"))
    with open(os.path.join(windir, "control.ini"), "w") as f:
        f.write("[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=0\nBITMAP1=pic.bmp\n")
    banner, picture = os.path.join(session.dir, "headless_banner.png"), os.path.join(session.dir, "headless_picture.png")
    steps = os.path.join(session.dir, "steps.txt")
    with open(steps, "w") as f:
        f.write("wait 5000\nshot %s\nwait 5500\nshot %s\n" % (banner, picture))
    env = dict(os.environ, WIN16_DISPLAY="headless", WIN16_SCREEN="%dx%d" % (winetest.SCREEN_W, winetest.SCREEN_H),
               WIN16_WINDIR=windir, WIN16_SCRIPT=steps)
    env.pop("DISPLAY", None)
    result = subprocess.run([options.orvanel, "/s"], env=env, cwd=windir, capture_output=True, text=True, timeout=120)
    check(os.path.exists(banner) and os.path.exists(picture),
          "the headless run made no screenshots (exit %d): %s" % (result.returncode, result.stderr[-500:]))
    return winetest.read_png(banner), winetest.read_png(picture)


def describe(count, first):
    if count == 0:
        return "identical"
    if first is None:
        return "of another size"
    x, y, mine, theirs = first
    return "%d pixels differ, the first at (%d, %d): %s against %s" % (count, x, y, mine, theirs)


def test(session, options):
    check(options.orvanel and os.path.exists(options.orvanel), "the Linux build is needed for the comparison")
    check(options.artwork and os.path.exists(os.path.join(options.artwork, "candle.bmp")), "candle.bmp is needed")

    candle = winetest.read_bmp(os.path.join(options.artwork, "candle.bmp"))
    banner_expected = winetest.black_screen()
    banner_expected.paste(candle, (winetest.SCREEN_W - candle.width) // 2, (winetest.SCREEN_H - candle.height) // 2)
    make_picture(os.path.join(session.dir, "pic.bmp"))
    picture_expected = winetest.black_screen()
    picture_expected.paste(winetest.read_bmp(os.path.join(session.dir, "pic.bmp")),
                           (winetest.SCREEN_W - PICTURE_W) // 2, (winetest.SCREEN_H - PICTURE_H) // 2)

    headless_banner, headless_picture = headless_shots(session, options)
    log("our platform, banner against the file's pixels: " + describe(*headless_banner.differences(banner_expected)))
    log("our platform, picture against the file's pixels: " + describe(*headless_picture.differences(picture_expected)))

    session.write_settings("[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=0\nBITMAP1=pic.bmp\n")
    with session.start(options.scr, "/s") as saver:
        shot, count, first = session.wait_for_screen(headless_banner, 30, "wine_banner.ppm")
        log("Wine, banner against the file's pixels: " + describe(*shot.differences(banner_expected)))
        check(saver.poll() is None, "the saver ended on its own with %s" % saver.returncode)
        check(count == 0, "before the first tick Wine's screen is not our platform's: " + describe(count, first))

        shot, count, first = session.wait_for_screen(headless_picture, 25, "wine_picture.ppm")
        log("Wine, picture against the file's pixels: " + describe(*shot.differences(picture_expected)))
        check(count == 0, "after the first tick Wine's screen is not our platform's: " + describe(count, first))

        session.xdotool("mousemove_relative", "--", 1, 0)
        session.xdotool("mousemove_relative", "--", 1, 0)
        check(saver.ended_within(2) is None, "a pointer move of 2 pixels ended the saver")
        session.xdotool("mousemove_relative", "--", 10, 0)
        saver.expect_exit(0, 20, "a pointer move of 10 pixels")


if __name__ == "__main__":
    sys.exit(winetest.main(test, "saver_picture"))
