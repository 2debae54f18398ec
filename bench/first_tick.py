#!/usr/bin/env python3
"""The first tick on time (a benchmark, not a test; tools/bench-feh.sh runs it after the show).

The SDL saver at 3840x2160 on an X server of its own (Xvfb), its presents logged by
bench/present_log.c; the first tick comes 10 s after the start and is the wipe, the conversion and
the reveal, presented in one burst. Prints, for the median of the rounds: the presents a second
over the burst against the refresh rate (goal: at least 0.95) and the longest wait between two of
its presents (the conversion's place). With ORVANEL_BEFORE naming another build, that build's
runs alternate with this one's.
Usage: first_tick.py ORVANEL PRESENT_LOG_SO CONVERT WORKDIR [ROUNDS]
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from feh_bench import Xvfb, median  # noqa: E402
import saver_names  # noqa: E402

W, H = 3840, 2160
RUN = 14.0  # the first tick comes at 10 s; its wipe and reveal take two to three seconds


def presents(path):
    refresh, times = 60, []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w[0] == "refresh":
                refresh = int(w[1]) or 60
            else:
                times.append(int(w[0]) / 1e9)
    return refresh, times


def first_tick(binary, preload, d, log):
    with Xvfb(W, H) as x:
        env = dict(os.environ, DISPLAY=x.display, WIN16_DISPLAY="sdl", WIN16_WINDIR=d, PRESENT_LOG=log,
                   LD_PRELOAD=preload)
        begun = time.monotonic()
        p = subprocess.Popen([binary, "/s"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(RUN)  # a benchmark's fixed run, not a test's wait
        p.terminate()
        p.wait(timeout=30)
    refresh, times = presents(log)
    # The burst of the first tick: presents from 9 s on, each less than half a second after the last.
    times = [t for t in times if t >= begun + 9.0]
    burst = [t for i, t in enumerate(times) if i == 0 or t - times[i - 1] < 0.5]
    end = next((i for i in range(1, len(burst)) if burst[i] - burst[i - 1] >= 0.5), len(burst))
    burst = burst[:end]
    if len(burst) < 2:
        return float("nan"), float("nan"), refresh
    rate = (len(burst) - 1) / (burst[-1] - burst[0])
    gap = max(b - a for a, b in zip(burst, burst[1:]))
    return rate / refresh, gap * 1e3, refresh


def main():
    orvanel, preload, magick, work = sys.argv[1:5]
    rounds = int(sys.argv[5]) if len(sys.argv) > 5 else 3
    d = os.path.join(work, "first-tick")
    os.makedirs(d, exist_ok=True)
    path = os.path.join(d, "p1.bmp")
    if not os.path.exists(path):
        subprocess.run([magick, "-size", f"{W}x{H}", "plasma:red-blue", "-type", "Palette", "-colors", "256", "-depth",
                        "8", f"BMP3:{path}"], check=True, timeout=300, stdout=subprocess.DEVNULL)
    saver_names.write_settings(orvanel, d, 10, ["p1.bmp", ""])
    builds = [("this build", orvanel)]
    if os.environ.get("ORVANEL_BEFORE"):
        builds.append(("before", os.environ["ORVANEL_BEFORE"]))
    results = {name: [] for name, _ in builds}
    for r in range(rounds):
        for name, binary in (builds if r % 2 == 0 else builds[::-1]):
            results[name].append(first_tick(binary, preload, d, os.path.join(work, f"presents-{r}-{len(results[name])}")))
    print(f"{W}x{H}, the first tick (wipe, conversion, reveal), medians of {rounds} rounds:")
    for name, _ in builds:
        rates = [x[0] for x in results[name]]
        gaps = [x[1] for x in results[name]]
        print(f"  {name:10s} presents {median(rates):.2f} of the refresh (rounds: {', '.join(f'{v:.2f}' for v in rates)};"
              f" goal: at least 0.95), longest wait between presents {median(gaps):.0f} ms "
              f"(rounds: {', '.join(f'{v:.0f}' for v in gaps)})")


if __name__ == "__main__":
    main()
