#!/usr/bin/env bash
# Benchmarks of the SDL display on a real X server (Xvfb), not tests; every figure is a ratio of
# two measurements made in this one run, at 1920x1080 and 3840x2160:
#   - the CPU of a 34-second SDL show with three picture changes (at 10, 20 and 30 s), against
#     the same show's headless, unpaced run plus the floor of its presents: a plain SDL loop that
#     puts the same rectangles on the screen (bench/present_floor.cpp, from the log that
#     bench/present_log.c keeps of the saver's presents) (goal: at most 1.5);
#   - presents per second during each paced reveal, against the refresh rate (goal: at least
#     0.9 at 3840x2160);
#   - every reveal kind's time on the screen, timed from its first strip to its last through the
#     copy log (WIN16_BLTLOG), from several savers at once until each kind has been seen; a row
#     reveal at 3840x2160 pinned to two processors (taskset) against its time on all of them
#     (goal: at most 1.1);
#   - peak RSS of the SDL saver against the headless run's (goal: at most 1.3) and of /c (goal:
#     at most 40 MiB);
#   - exec to the banner on the screen and the configuration dialog drawn and waiting for input,
#     at 1920x1080 (goal: at most 0.3 s each): the last present of the start-up.
# Usage: tools/bench-display.sh [build directory]   (default: build-bench, made by run-bench.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
orvanel=$PWD/$build/orvanel
preload=$PWD/$build/bench/libpresent_log.so
floor=$PWD/$build/bench/present_floor
for f in "$orvanel" "$preload" "$floor"; do
  [ -e "$f" ] || { echo "build $f first: tools/run-bench.sh, or cmake -DORVANEL_BENCH=ON and its targets"; exit 1; }
done
command -v Xvfb >/dev/null || { echo "needs Xvfb"; exit 1; }
command -v taskset >/dev/null || { echo "needs taskset (util-linux)"; exit 1; }
magick=/usr/bin/convert
"$magick" -version 2>/dev/null | grep -q ImageMagick || { echo "needs ImageMagick's convert at $magick"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

exec python3 - "$orvanel" "$preload" "$floor" "$magick" "$work" <<'PY'
import os, signal, subprocess, sys, time

orvanel, preload, floor, magick, work = sys.argv[1:6]
SHOW = 34.0  # three picture changes: the first comes after the 10 s delay, the third at 30 s
failures = []


def goal(ok, text):
    if not ok:
        failures.append(text)
    return "" if ok else "  <-- goal missed"


class Xvfb:
    """An X server of its own, on the display number it picks (-displayfd)."""

    def __init__(self, w, h):
        r, wfd = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp"],
                                     pass_fds=(wfd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait()


def windows_dir(name, w, h, speed):
    """Three pictures of the screen's size and a list that cycles through them."""
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    for i, seed in enumerate(["plasma:red-blue", "plasma:green-yellow", "plasma:fractal"]):
        path = os.path.join(d, f"p{i + 1}.bmp")
        if not os.path.exists(path):
            subprocess.run([magick, "-size", f"{w}x{h}", seed, "-type", "Palette", "-colors", "256", "-depth", "8",
                            f"BMP3:{path}"], check=True)
    with open(os.path.join(d, "control.ini"), "w", newline="") as f:
        f.write(f"[ScreenSaver.ORVANEL]\r\nSpeed={speed}\r\nBITMAP1=p1.bmp\r\nBITMAP2=p2.bmp\r\nBITMAP3=p3.bmp\r\n")
    return d


def run(args, env, seconds, pin=None, watch=None):
    """Runs the program for `seconds` (or until it ends, or the watcher has what it wants); its
    CPU seconds, peak RSS (KB), the monotonic time it started, and what the watcher gathered."""
    full = dict(os.environ, **env)
    cmd = ([] if pin is None else ["taskset", "-c", pin]) + [orvanel] + args
    start = time.monotonic()
    p = subprocess.Popen(cmd, env=full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    gathered = watch(start, p) if watch else None
    while not watch and time.monotonic() - start < seconds:
        pid, _, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:  # ended by itself (its peak RSS may include this script's, see high_water)
            p.returncode = 0
            return usage.ru_utime + usage.ru_stime, usage.ru_maxrss, start, gathered
        time.sleep(0.05)
    peak = high_water(p.pid)
    p.send_signal(signal.SIGTERM)
    _, _, usage = os.wait4(p.pid, 0)
    p.returncode = 0
    return usage.ru_utime + usage.ru_stime, peak or usage.ru_maxrss, start, gathered


def high_water(pid):
    """The process's peak RSS in KB as the kernel keeps it for its own memory (VmHWM): ru_maxrss
    would also count the memory of this script, which the child shared until its exec."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def reveals(log, until, wanted=None, report=None):
    """Watches the copy log: each reveal's kind, start and end (monotonic), each passed to
    `report` as it ends; stops at `until` or once `wanted(kinds)` says enough."""
    def records():
        try:
            with open(log) as f:
                return [l.split() for l in f.read().splitlines() if l.strip()]
        except OSError:
            return []
    found, seen, burst, last = [], 0, None, None
    while time.monotonic() < until:
        recs = records()
        now = time.monotonic()
        if len(recs) > seen:
            if burst is None:
                burst = [now, seen]
            last, seen = now, len(recs)
        elif burst is not None and now - last > 0.3:
            strips = [r for r in recs[burst[1]:seen] if r[2] == "1" or r[3] == "1"]
            if len(strips) > 100:
                found.append((kind(strips), burst[0], last))
                if report:
                    report(found[-1])
                if wanted and wanted([k for k, _, _ in found]):
                    break
            burst = None
        time.sleep(0.002)
    return found


def kind(strips):
    xs = [int(r[0]) for r in strips]
    ys = [int(r[1]) for r in strips]
    if strips[0][3] == "1":  # one pixel high: rows
        return "rows top to bottom" if ys[-1] > ys[0] else "rows bottom to top"
    if len(xs) > 2 and abs(xs[1] - xs[0]) > 2:
        return "columns from both edges"
    return "columns left to right" if xs[-1] > xs[0] else "columns right to left"


def presents(path):
    refresh, times, rects = 0, [], []
    try:
        with open(path) as f:
            for line in f:
                w = line.split()
                if w[0] == "refresh":
                    refresh = int(w[1])
                    continue
                times.append(int(w[0]) / 1e9)
    except OSError:
        pass
    return refresh, times


def show(w, h, name):
    """The 30-second show three ways: on the SDL display (paced), headless (unpaced), and the
    floor of its presents; then the reveals' timings and present rates."""
    win = windows_dir(name, w, h, 10)
    x = Xvfb(w, h)
    try:
        log, plog = os.path.join(work, f"{name}.blt"), os.path.join(work, f"{name}.presents")
        env = {"DISPLAY": x.display, "WIN16_DISPLAY": "sdl", "WIN16_WINDIR": win, "WIN16_BLTLOG": log,
               "PRESENT_LOG": plog, "LD_PRELOAD": preload}
        cpu, rss, start, found = run(["/s"], env, SHOW, watch=lambda s, p: reveals(log, s + SHOW))
        refresh, times = presents(plog)
        fcpu = float(subprocess.run([floor, str(w), str(h), plog], env=dict(os.environ, DISPLAY=x.display),
                                    capture_output=True, text=True, check=True).stdout.split()[0])
    finally:
        x.close()
    hcpu, hrss, _, _ = run(["/s"], {"WIN16_DISPLAY": "headless", "WIN16_SCREEN": f"{w}x{h}", "WIN16_WINDIR": win}, SHOW)
    return dict(cpu=cpu, rss=rss, found=found, refresh=refresh or 60, reported=refresh, times=times, floor=fcpu,
                hcpu=hcpu, hrss=hrss, changes=len(found))


def pinned_rows(w, h):
    """Row reveals at this size on two processors and on all, each run until it has shown one."""
    win = windows_dir(f"rows{w}", w, h, 10)
    out = {}
    for label, pin in (("two processors", "0,1"), ("all processors", None)):
        x = Xvfb(w, h)
        try:
            log = os.path.join(work, f"rows-{label[0]}.blt")
            env = {"DISPLAY": x.display, "WIN16_DISPLAY": "sdl", "WIN16_WINDIR": win, "WIN16_BLTLOG": log}
            rows = lambda kinds: any(k.startswith("rows") for k in kinds)
            _, _, _, found = run(["/s"], env, 120, pin=pin, watch=lambda s, p: reveals(log, s + 120, rows))
        finally:
            x.close()
        times = [(k, e - s) for k, s, e in found if k.startswith("rows")]
        out[label] = times[0] if times else None
    return out


KINDS = ["columns from both edges", "columns left to right", "columns right to left", "rows top to bottom",
         "rows bottom to top"]


def every_kind(w, h, savers=4, limit=100):
    """Each tick picks its transition at random: several savers at once, each on its own server,
    until every kind has been seen."""
    win = windows_dir(f"kinds{w}", w, h, 10)
    servers, procs, logs = [], [], []
    try:
        for i in range(savers):
            x = Xvfb(w, h)
            servers.append(x)
            log = os.path.join(work, f"kinds{i}.blt")
            logs.append(log)
            env = dict(os.environ, DISPLAY=x.display, WIN16_DISPLAY="sdl", WIN16_WINDIR=win, WIN16_BLTLOG=log)
            procs.append(subprocess.Popen([orvanel, "/s"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        import threading
        found, lock = [], threading.Lock()
        until = time.monotonic() + limit

        def record(entry):
            with lock:
                found.append((entry[0], entry[2] - entry[1]))

        def watch(log):
            reveals(log, until, lambda kinds: done(), record)

        def done():
            with lock:
                return all(any(k == want for k, _ in found) for want in KINDS)
        threads = [threading.Thread(target=watch, args=(log,)) for log in logs]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return found
    finally:
        for p in procs:
            p.terminate()
            p.wait()
        for x in servers:
            x.close()


def start_up(args, w, h):
    """Exec to the last present of the start-up (the screen drawn, the program waiting), and the
    peak RSS of the first seconds."""
    win = windows_dir("start", w, h, 60)
    x = Xvfb(w, h)
    try:
        plog = os.path.join(work, "start.presents")
        env = {"DISPLAY": x.display, "WIN16_DISPLAY": "sdl", "WIN16_WINDIR": win, "PRESENT_LOG": plog,
               "LD_PRELOAD": preload}
        _, rss, start, _ = run(args, env, 3)
        _, times = presents(plog)
    finally:
        x.close()
    burst = [t for i, t in enumerate(times) if i == 0 or t - times[i - 1] < 0.5]
    return (burst[-1] - start if burst else float("nan")), rss


print("SDL display on Xvfb; ratio = ours / reference\n")
results = {}
for w, h in ((1920, 1080), (3840, 2160)):
    r = show(w, h, f"show{w}")
    results[w] = r
    ref = r["hcpu"] + r["floor"]
    ratio = r["cpu"] / ref if ref > 0 else float("inf")
    print(f"{w}x{h}: {SHOW:.0f} s show, {r['changes']} picture changes; refresh {r['refresh']} Hz"
          + ("" if r["reported"] else " (Xvfb reports none: the display assumes 60)"))
    print(f"  CPU {r['cpu']:.2f} s on SDL, {r['hcpu']:.2f} s headless + {r['floor']:.2f} s floor of "
          f"{len(r['times'])} presents = {ref:.2f} s: {ratio:.2f} (goal <= 1.5){goal(ratio <= 1.5, f'CPU at {w}')}")
    for k, s, e in r["found"]:
        n = sum(1 for t in r["times"] if s <= t <= e + 0.02)
        rate = n / (e - s) if e > s else 0
        print(f"  {k:26s} {e - s:5.2f} s on the screen, {rate:5.1f} presents/s = {rate / r['refresh']:.2f} of the "
              f"refresh" + (goal(rate / r["refresh"] >= 0.9, f"presents at {w}") + " (goal >= 0.9)" if w == 3840 else ""))
    rr = r["rss"] / r["hrss"] if r["hrss"] else float("inf")
    print(f"  peak RSS {r['rss'] / 1024:.1f} MiB on SDL, {r['hrss'] / 1024:.1f} MiB headless: {rr:.2f}"
          + (f" (goal <= 1.3){goal(rr <= 1.3, 'RSS at 4K')}" if w == 3840 else ""))
    if not r["found"]:
        failures.append(f"no reveal seen at {w}")

rows = pinned_rows(3840, 2160)
two, every = rows["two processors"], rows["all processors"]
if two and every:
    ratio = two[1] / every[1]
    print(f"\n3840x2160 row reveal: {two[1]:.2f} s on two processors ({two[0]}), {every[1]:.2f} s on all "
          f"({every[0]}): {ratio:.2f} (goal <= 1.1){goal(ratio <= 1.1, 'pinned rows')}")
else:
    print("\n3840x2160 row reveal: none seen in two minutes")
    failures.append("pinned rows")

kinds = every_kind(1920, 1080)
print("\n1920x1080, every reveal kind (several savers at once, each on its own server; median time on the screen):")
for want in KINDS:
    times = sorted(t for k, t in kinds if k == want)
    print(f"  {want:26s} " + (f"{times[len(times) // 2]:5.2f} s ({len(times)} seen)" if times else "not seen"))
    if not times:
        failures.append(f"{want} not seen")

banner, _ = start_up(["/s"], 1920, 1080)
dialog, crss = start_up(["/c"], 1920, 1080)
print(f"\n1920x1080: exec to banner {banner:.3f} s (goal <= 0.3){goal(banner <= 0.3, 'banner')}; "
      f"configuration dialog drawn and ready {dialog:.3f} s (goal <= 0.3){goal(dialog <= 0.3, 'dialog')}; "
      f"peak RSS of /c {crss / 1024:.1f} MiB (goal <= 40){goal(crss <= 40 * 1024, '/c RSS')}")
print("\n" + ("every goal met" if not failures else "missed: " + ", ".join(failures)))
PY
