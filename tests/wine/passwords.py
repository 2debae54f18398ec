#!/usr/bin/env python3
"""Passwords whose stored form begins and ends with the same quote, under Wine.

Windows' own profile reader strips such a pair; the saver must read the value as stored. For each
password of the table (its stored form computed here by the program's encoding): the
configuration dialog's change-password dialog sets it on a fresh settings file; control.ini then
holds the same lines, byte for byte, as the Linux build writes for the same steps (headless), with
the stored form quoted; typed into the saver's prompt it ends "/s" with 0, on Wine and on the Linux build; and the
change-password dialog accepts it as the old password.
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_password
import winetest
from winetest import check, log

CAPTION = "Orvanel  -  Version 1.2  \\(Nov. 1994\\)"

# (password, its stored form)
PASSWORDS = [
    ("axix", b"'Lz'"),
    ('"##', b'"!"'),
    ("zxrx", b"'Wz'"),
    ("'&", b"''"),
    ('"!', b'""'),
    ("asnpqr", b'"IwpU"'),
]


def acceptable(b):
    return b > 0x20 and b not in (0x3D, 0x5B, 0x5D) and not 0x7F <= b <= 0x90 and not 0x93 <= b <= 0x9F


def encode(text):
    """The program's password encoding: upper case, then two passes of exclusive-or steps, each
    kept only when its result is an acceptable byte."""
    s = bytearray(text.upper().encode("latin-1"))
    n = len(s)

    def step(c, v):
        r = c ^ (v & 255)
        return r if acceptable(r) else c

    def scramble(i, neighbour):
        c = step(s[i], n)
        if neighbour < 0:
            c = step(c, ord("*"))
        else:
            c = step(step(c, i), s[neighbour])
        s[i] = c

    for i in range(n):
        scramble(i, i - 1 if i > 0 else -1)
    if n >= 2:
        for i in range(n - 1, -1, -1):
            scramble(i, i + 1 if i < n - 1 else -1)
    return bytes(s)


def lines_of(data):
    return [line for line in data.split(b"\r\n") if line != b""]


def linux_run(options, windir, mode, steps, name):
    script = os.path.join(windir, name + ".txt")
    with open(script, "w") as f:
        f.write("\n".join(steps) + "\n")
    env = dict(os.environ, WIN16_DISPLAY="headless", WIN16_SCREEN="%dx%d" % (winetest.SCREEN_W, winetest.SCREEN_H),
               WIN16_WINDIR=windir, WIN16_SCRIPT=script)
    env.pop("DISPLAY", None)
    return subprocess.run([options.orvanel, mode], env=env, cwd=windir, capture_output=True, text=True, timeout=120)


def set_on_wine(session, options, password):
    with session.start(options.scr, "/c") as dialog:
        check(len(session.wait_for_windows(CAPTION, 1, 30)) == 1, "the configuration dialog did not open")
        session.xdotool("key", "alt+p")
        session.xdotool("key", "alt+s")
        check(len(session.wait_for_windows("Change Password", 1, 10)) == 1, "Set Password did not open its dialog")
        session.xdotool("type", "--delay", 50, password)
        session.xdotool("key", "Tab")
        session.xdotool("type", "--delay", 50, password)
        session.xdotool("key", "Return")
        check(len(session.wait_for_windows("Change Password", 0, 10)) == 0, "the new password was not taken")
        session.xdotool("key", "Return")
        dialog.expect_exit(1, 20, "OK")


def accepted_as_old_on_wine(session, options, password):
    with session.start(options.scr, "/c") as dialog:
        check(len(session.wait_for_windows(CAPTION, 1, 30)) == 1, "the configuration dialog did not open")
        session.xdotool("key", "alt+s")
        check(len(session.wait_for_windows("Change Password", 1, 10)) == 1, "Set Password did not open its dialog")
        for field in range(3):
            session.xdotool("type", "--delay", 50, password)
            if field < 2:
                session.xdotool("key", "Tab")
        session.xdotool("key", "Return")
        # A wrong old password leaves the dialog up with its notice over it.
        left = session.wait_for_windows("Change Password", 0, 10)
        check(len(left) == 0, "%r was not accepted as the old password" % password)
        check(dialog.poll() is None, "the configuration dialog ended with the change-password dialog")
        session.xdotool("key", "Escape")
        dialog.expect_exit(None, 20, "Escape")


def test(session, options):
    check(options.orvanel and os.path.exists(options.orvanel), "the Linux build is needed for the comparison")
    check(options.artwork and os.path.exists(os.path.join(options.artwork, "candle.bmp")), "candle.bmp is needed")
    settings = session.user_settings_file()
    for number, (password, stored) in enumerate(PASSWORDS):
        check(encode(password) == stored, "the table's stored form of %r is not the encoding's %r" %
              (password, encode(password)))
        check(stored[:1] in (b"'", b'"') and stored[-1:] == stored[:1], "%r is not stored quoted" % password)

        # The Linux build, headless: the same dialog steps, then the prompt.
        windir = os.path.join(session.dir, "linux%d" % number)
        os.makedirs(windir)
        typed = password.replace("\\", "\\\\")
        result = linux_run(options, windir, "/c", ["key ALT+P", "key ALT+S", "type " + typed, "key TAB",
                                                   "type " + typed, "key RETURN", "key RETURN"], "set")
        check(result.returncode == 1, "the Linux build's dialog ended with %d: %s" % (result.returncode, result.stderr))
        with open(os.path.join(windir, "control.ini"), "rb") as f:
            linux_bytes = f.read()
        result = linux_run(options, windir, "/s", ["wait 1000", "key X", "type " + typed, "key RETURN"], "unlock")
        check(result.returncode == 0, "on the Linux build %r did not end the saver (%d: %s)" %
              (password, result.returncode, result.stderr.strip()))

        if os.path.exists(settings):
            os.remove(settings)
        set_on_wine(session, options, password)
        with open(settings, "rb") as f:
            wine_bytes = f.read()
        check(b"Password=" + stored + b"\r\n" in wine_bytes, "control.ini does not hold Password=%r" % stored)
        # Every line the same bytes; the writers differ only in the blank line the Linux platform
        # puts between sections.
        check(lines_of(wine_bytes) == lines_of(linux_bytes),
              "control.ini differs between the builds:\n%r\n%r" % (wine_bytes, linux_bytes))

        with session.start(options.scr, "/s") as saver:
            saver_password.wait_for_saver(session, saver, options)
            saver_password.open_prompt(session)
            session.xdotool("type", "--delay", 50, password)
            session.xdotool("key", "Return")
            saver.expect_exit(0, 20, "%r typed into the prompt" % password)

        accepted_as_old_on_wine(session, options, password)
        with open(settings, "rb") as f:
            check(f.read() == wine_bytes, "the same password set again changed control.ini")
        log("%r, stored as %s: set, typed back, accepted as the old password; control.ini the same on both builds" %
            (password, stored.decode("latin-1")))


if __name__ == "__main__":
    sys.exit(winetest.main(test, "passwords"))
