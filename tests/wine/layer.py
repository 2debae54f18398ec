#!/usr/bin/env python3
"""The Win32 layer's smoke program under Wine: Windows 3.1 code (the F1 hook, a BOOL dialog
procedure, the crackers, the window words, the per-user settings file, wsprintf, the instance
check and "/p") built against the real Win32 API. It reports each check and fails with their
count."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import winetest
from winetest import check, log


def test(session, options):
    check(options.smoke and os.path.exists(options.smoke), "win16_smoke.exe was not built")
    result = session.run(options.smoke, timeout=120)
    log(result.stdout.strip())
    check(result.returncode == 0, "%d checks of the layer failed" % result.returncode)


if __name__ == "__main__":
    sys.exit(winetest.main(test, "layer"))
