#!/usr/bin/env python3
"""The show's CPU beside an image viewer's (a benchmark, not a test; tools/bench-feh.sh runs it).

At 1920x1080 and 3840x2160, on an X server of its own each run (Xvfb), in alternating rounds:
feh showing three pictures full screen at a 10 s pace, Orvanel's SDL saver on the same pictures
at Speed=10, the saver's headless run, and the SDL saver unpaced (WIN16_PACE=0: each reveal and
wipe drawn at once and shown by one present), which tells what the paced presents cost. Each run
lasts SHOW seconds (two picture changes). Prints the medians of the rounds' CPU (client + X
server) and the ratios:
  - the SDL show against feh, client + X server (goal: at most 1.0);
  - the SDL saver's own CPU against its headless run (goal: at most 1.3).
With ORVANEL_BEFORE naming another build of the saver, its SDL and headless runs join every
round, and the ratios of this build's CPU to that one's are printed too.
Usage: feh_bench.py ORVANEL CONVERT WORKDIR [ROUNDS]
"""
import os
import select
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_names  # noqa: E402

SHOW = 24.0
SIZES = [(1920, 1080), (3840, 2160)]


def cpu_of(pid):
    """A running process's CPU seconds: from the scheduler's nanoseconds, summed over its threads,
    where the kernel keeps them (the X server's share of a show is a few hundredths of a second,
    and /proc's stat counts in whole clock ticks); from the ticks otherwise."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, ValueError, IndexError):
        pass
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Xvfb:
    def __init__(self, w, h):
        r, wfd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x24", "-nolisten",
                                      "tcp", "-noreset"], pass_fds=(wfd,), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        os.close(wfd)
        with os.fdopen(r) as f:
            ready, _, _ = select.select([f], [], [], 30)
            number = f.readline().strip() if ready else ""
        if not number:
            self.proc.kill()
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.proc.terminate()
        self.proc.wait(timeout=30)


def run(cmd, env, seconds):
    """The client's CPU seconds over `seconds`, ended by SIGTERM and reaped for its rusage."""
    p = subprocess.Popen(cmd, env=dict(os.environ, **env), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(seconds)  # a benchmark's fixed length of show, not a test's wait
    os.kill(p.pid, signal.SIGTERM)
    deadline = time.monotonic() + 10
    while True:
        pid, _, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:
            return usage.ru_utime + usage.ru_stime
        if time.monotonic() > deadline:
            os.kill(p.pid, signal.SIGKILL)
        time.sleep(0.02)


def on_x(w, h, cmd, env):
    """Client and X server CPU of one run on a fresh server."""
    with Xvfb(w, h) as x:
        before = cpu_of(x.proc.pid)
        client = run(cmd, dict(env, DISPLAY=x.display), SHOW)
        server = cpu_of(x.proc.pid) - before
    return client, server


def median(v):
    v = sorted(v)
    n = len(v)
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def main():
    orvanel, magick, work = sys.argv[1:4]
    rounds = int(sys.argv[4]) if len(sys.argv) > 4 else 3
    for w, h in SIZES:
        d = os.path.join(work, f"show{w}")
        os.makedirs(d, exist_ok=True)
        names = []
        for i, seed in enumerate(["plasma:red-blue", "plasma:green-yellow", "plasma:fractal"]):
            path = os.path.join(d, f"p{i + 1}.bmp")
            if not os.path.exists(path):
                subprocess.run([magick, "-size", f"{w}x{h}", seed, "-type", "Palette", "-colors", "256", "-depth",
                                "8", f"BMP3:{path}"], check=True, timeout=300, stdout=subprocess.DEVNULL)
            names.append(path)
        saver_names.write_settings(orvanel, d, 10, ["p1.bmp", "p2.bmp", "p3.bmp", ""])
        feh, sdl, sdl_client, headless = [], [], [], []
        unpaced, unpaced_client = [], []
        before = os.environ.get("ORVANEL_BEFORE")
        bsdl, bheadless = [], []
        for r in range(rounds):
            # Alternated, and the order turned each round, so that the machine's load falls on all.
            runs = ["feh", "sdl", "headless", "unpaced"] + (["before-sdl", "before-headless"] if before else [])
            if r % 2:
                runs.reverse()
            for what in runs:
                binary = before if what.startswith("before") else orvanel
                if what == "feh":
                    c, s = on_x(w, h, ["feh", "--fullscreen", "--hide-pointer", "--slideshow-delay", "10"] + names, {})
                    feh.append(c + s)
                elif what == "unpaced":
                    c, s = on_x(w, h, [binary, "/s"], {"WIN16_DISPLAY": "sdl", "WIN16_WINDIR": d, "WIN16_PACE": "0"})
                    unpaced.append(c + s)
                    unpaced_client.append(c)
                elif what.endswith("sdl"):
                    c, s = on_x(w, h, [binary, "/s"], {"WIN16_DISPLAY": "sdl", "WIN16_WINDIR": d})
                    (bsdl if binary == before else sdl).append(c + s)
                    if binary == orvanel:
                        sdl_client.append(c)
                else:
                    (bheadless if binary == before else headless).append(
                        run([binary, "/s"], {"WIN16_DISPLAY": "headless", "WIN16_SCREEN": f"{w}x{h}", "WIN16_WINDIR": d},
                            SHOW))
        f, s, sc, hl = median(feh), median(sdl), median(sdl_client), median(headless)
        print(f"{w}x{h}, {SHOW:.0f} s shows, medians of {rounds} alternated rounds:")
        print(f"  feh, client + X server          {f:7.2f} s  (rounds: {', '.join(f'{v:.2f}' for v in feh)})")
        print(f"  SDL saver, client + X server    {s:7.2f} s  (rounds: {', '.join(f'{v:.2f}' for v in sdl)})")
        print(f"  SDL saver, client alone         {sc:7.2f} s  (rounds: {', '.join(f'{v:.2f}' for v in sdl_client)})")
        print(f"  SDL saver unpaced, client + X   {median(unpaced):7.2f} s  (rounds: {', '.join(f'{v:.2f}' for v in unpaced)}; "
              f"client alone {median(unpaced_client):.2f} s)")
        print(f"  headless saver                  {hl:7.2f} s  (rounds: {', '.join(f'{v:.2f}' for v in headless)})")
        print(f"  of which the paced presents     {s - median(unpaced):7.2f} s  (SDL saver less its unpaced run)")
        print(f"  SDL show / feh                  {s / f:7.2f}   (goal: at most 1.0)")
        print(f"  SDL client / headless           {sc / hl:7.2f}   (goal: at most 1.3)")
        if before:
            print(f"  before: SDL show {median(bsdl):.2f} s (rounds: {', '.join(f'{v:.2f}' for v in bsdl)}), "
                  f"headless {median(bheadless):.2f} s (rounds: {', '.join(f'{v:.2f}' for v in bheadless)})")
            print(f"  this build / before: SDL show {s / median(bsdl):.2f}, headless {hl / median(bheadless):.2f}; "
                  f"before's SDL show / feh {median(bsdl) / f:.2f}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
