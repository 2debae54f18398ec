#!/usr/bin/env python3
"""Where the saver finds a picture named without a directory, under Wine.

One case a place: a picture that lies only in the user's folder beside control.ini
(%APPDATA%\\Orvanel), and one that lies only in the Windows directory. For each, "/s" with that
name as "BITMAP1" shows the picture centred on black, pixel for pixel, after the first tick; a
pointer move ends the saver with 0.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_picture
import winetest
from winetest import check, log

# (where, file name, width, height, colour step)
CASES = [
    ("the user's folder", "mine.bmp", 120, 90, 3),
    ("the Windows directory", "shared.bmp", 90, 140, 11),
]


def make_picture(path, width, height, step):
    colours = [((i * step) & 255, i, 255 - ((i * 5) & 255)) for i in range(256)]
    winetest.write_bmp8(path, width, height, colours, lambda x, y: (x * step + y * 2) & 255)


def test(session, options):
    user_folder = os.path.dirname(session.user_settings_file())
    windows_dir = os.path.join(session.prefix, "drive_c", "windows")
    folders = {"the user's folder": user_folder, "the Windows directory": windows_dir}
    for where, name, width, height, step in CASES:
        for folder in folders.values():
            for other in (n for _, n, _, _, _ in CASES):
                if os.path.exists(os.path.join(folder, other)):
                    os.remove(os.path.join(folder, other))
        os.makedirs(folders[where], exist_ok=True)
        path = os.path.join(folders[where], name)
        make_picture(path, width, height, step)
        check(not os.path.exists(os.path.join(session.dir, name)), "the test's own folder holds %s" % name)
        expected = winetest.black_screen()
        expected.paste(winetest.read_bmp(path), (winetest.SCREEN_W - width) // 2, (winetest.SCREEN_H - height) // 2)

        session.write_settings("[ScreenSaver.ORVANEL]\nSpeed=10\nPWProtected=0\nBITMAP1=%s\n" % name)
        with session.start(options.scr, "/s") as saver:
            shot, count, first = session.wait_for_screen(expected, 40, "wine_%s.ppm" % name[:-4])
            check(saver.poll() is None, "the saver ended on its own with %s" % saver.returncode)
            check(count == 0, "a picture only in %s is not shown: %s" % (where, saver_picture.describe(count, first)))
            log("a picture only in %s is shown" % where)
            session.xdotool("mousemove_relative", "--", 10, 0)
            saver.expect_exit(0, 20, "a pointer move")
        os.remove(path)


if __name__ == "__main__":
    sys.exit(winetest.main(test, "pictures"))
