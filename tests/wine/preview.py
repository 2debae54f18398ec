#!/usr/bin/env python3
"""The saver's preview under Wine, as the display settings run it.

A host program makes a window with two 152 x 112 child windows and starts "orvanel.scr /p <child>"
in the first and "orvanel.scr /p:<child>" in the second, with "PWProtected" 1. For each: within
2 s the saver has a window inside that child; what the preview shows (the layer's capture of it)
is the banner, then the picture, each within a small tolerance of the headless screen of the same
settings scaled into 152 x 112 the same way. Keys and pointer moves over the previews change
nothing: no prompt, the previews run on and show the same. A full saver ("/s") starts beside
them and shows its banner; the password ends it with 0 while both previews run on. Destroying the
first child window, then the host's own window (and the second child with it), ends each saver
within 1 s with 0.
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_password
import saver_picture
import winetest
from winetest import check, log

PREVIEW_W, PREVIEW_H = 152, 112
TOLERANCE = 2
SETTINGS = """[ScreenSaver.ORVANEL]
Speed=10
PWProtected=1
BITMAP1=pic.bmp
[ScreenSaver]
Password=kiC
"""


class Host:
    """The preview host and its line protocol (win32/smoke/preview_host.cpp)."""

    def __init__(self, session, options, forms):
        self.capture_base = os.path.join(session.dir, "capture")
        self.process = subprocess.Popen(
            ["wine", options.host, session.windows_path(options.scr), session.windows_path(session.dir) + "\\capture"]
            + forms, env=session.env, cwd=session.dir, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.lines = []

    def read(self, prefix, timeout):
        """The next line that starts with prefix, as its words; the host itself bounds every wait."""
        deadline = time.time() + timeout
        while time.time() < deadline:
            line = self.process.stdout.readline()
            if not line:
                break
            if not line.startswith("state"):
                log("host: " + line.strip())
            if line.startswith(prefix):
                return line.split()
        raise Failure("the preview host said no %r" % prefix)

    def send(self, command):
        self.process.stdin.write(command + "\n")
        self.process.stdin.flush()

    def state(self, i):
        self.send("state %d" % i)
        return self.read("state %d" % i, 30)[2:]

    def capture(self, i):
        path = "%s%d.bmp" % (self.capture_base, i)
        return winetest.read_bmp(path) if os.path.exists(path) else None

    def close(self):
        if self.process.poll() is None:
            try:
                self.send("quit")
                self.process.wait(timeout=30)
            except (BrokenPipeError, subprocess.TimeoutExpired):
                self.process.kill()


Failure = winetest.Failure


def wait_for_capture(host, i, expected, timeout, what):
    deadline = time.time() + timeout
    count, first = None, None
    while time.time() < deadline:
        shot = host.capture(i)
        if shot is not None:
            count, first = winetest.differences_beyond(shot, expected, TOLERANCE)
            if count == 0:
                log("preview %d shows %s" % (i, what))
                return shot
        time.sleep(0.2)
    shot = host.capture(i)
    if shot is not None:
        shot.save_ppm("%s%d_last.ppm" % (host.capture_base, i))
    raise Failure("preview %d does not show %s: %s" % (i, what, saver_picture.describe(count, first)
                                                         if count is not None else "nothing captured"))


def check_unchanged(session, host, previews, expected, seconds):
    """For `seconds` the previews run on, show `expected` and no prompt opens."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        for i in previews:
            check(host.state(i) == ["running"], "preview %d ended after input" % i)
            count, first = winetest.differences_beyond(host.capture(i), expected, TOLERANCE)
            check(count == 0, "preview %d changed after input: %s" % (i, saver_picture.describe(count, first)))
        check(session.windows_named("Orvanel") == [], "a password prompt opened")
        time.sleep(0.2)


def test(session, options):
    check(options.host and os.path.exists(options.host), "win16_preview_host.exe was not built")
    check(options.orvanel and os.path.exists(options.orvanel), "the Linux build is needed for the comparison")
    headless_banner, headless_picture = saver_picture.headless_shots(session, options)
    banner = winetest.area_scale(headless_banner, PREVIEW_W, PREVIEW_H)
    picture = winetest.area_scale(headless_picture, PREVIEW_W, PREVIEW_H)
    check(winetest.differences_beyond(banner, picture, TOLERANCE)[0] > 0, "the banner and the picture look alike")

    session.write_settings(SETTINGS)
    saver_picture.make_picture(os.path.join(session.dir, "pic.bmp"))
    host = Host(session, options, ["space", "colon"])
    try:
        for i in (0, 1):
            words = host.read("child %d" % i, 60)
            log("preview %d had its window after %s ms" % (i, words[2]))
            check(int(words[2]) <= 2000, "preview %d had no window inside its own after 2 s" % i)
        for i in (0, 1):
            wait_for_capture(host, i, banner, 20, "the banner")
        for i in (0, 1):
            wait_for_capture(host, i, picture, 30, "the picture")

        top = session.wait_for_windows("Preview host", 1, 10)
        check(len(top) == 1, "the host's window is not on the screen")
        session.xdotool("mousemove", "--window", top[0], 90, 90)
        session.xdotool("mousemove_relative", "--", 40, 10)
        session.xdotool("key", "x")
        session.xdotool("mousemove", "--window", top[0], 250, 90)
        session.xdotool("click", 1)
        session.xdotool("key", "Return")
        check_unchanged(session, host, (0, 1), picture, 2)
        log("keys, clicks and pointer moves over the previews changed nothing")

        with session.start(options.scr, "/s") as full:
            saver_password.wait_for_saver(session, full, options)
            for i in (0, 1):
                check(host.state(i) == ["running"], "preview %d ended when a full saver started" % i)
            saver_password.open_prompt(session)
            session.xdotool("type", "--delay", 50, "abc")
            session.xdotool("key", "Return")
            full.expect_exit(0, 20, "the password of the full saver beside two previews")
        log("a full saver ran beside two previews and ended on its password")

        # The first preview's own window goes, then the host's window with the second one in it.
        for i, command in ((0, "destroy 0"), (1, "destroy top")):
            check(host.state(i) == ["running"], "preview %d ended with the full saver" % i)
            host.send(command)
            words = host.read("ended %d" % i, 30)
            check(words[2] == "0", "preview %d ended with %s, not 0" % (i, words[2]))
            check(int(words[3]) <= 1000, "preview %d took %s ms to end after its window went" % (i, words[3]))
            log("preview %d ended %s ms after \"%s\"" % (i, words[3], command))
    finally:
        host.close()


if __name__ == "__main__":
    sys.exit(winetest.main(test, "preview"))
