# The SDL display's benchmarks on Xvfb, run by tools/bench-display.sh (which says what each line
# means). Every figure is a ratio of two measurements made in this one run.
#   python3 display_bench.py ORVANEL PRESENT_LOG_SO PRESENT_FLOOR PRESENT_METHODS CONVERT WORKDIR
import os
import select
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import saver_names  # noqa: E402

orvanel, preload, floor, methods, magick, work = sys.argv[1:7]
SHOW = 34.0  # three picture changes: the first comes after the 10 s delay, the third at 30 s
SHOW_ROUNDS = 3  # pairs of shows, SDL and headless, alternated
ROW_ROUNDS = 3  # pinned and unpinned row reveals, alternated
ROW_WAIT = 75.0  # one saver's wait for a row reveal: seven ticks, each a row reveal two times in five
METHOD_ROUNDS = 3  # runs of each method, alternated
REPLAYS = {"surface": 5, "software": 5, "opengl": 1}  # times a run replays the log (the server's CPU is in ticks)
KINDS = ["columns from both edges", "columns left to right", "columns right to left", "rows top to bottom",
         "rows bottom to top"]
failures = []
children = []  # every process started, ended on the way out whatever happens


def end_children():
    for p in children:
        if p.poll() is None:
            p.kill()
            p.wait()


def on_signal(number, _frame):
    raise SystemExit(128 + number)


signal.signal(signal.SIGTERM, on_signal)
signal.signal(signal.SIGHUP, on_signal)


def start(cmd, **kw):
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, **kw)
    children.append(p)
    return p


def stop(p):
    """Asks the process to end, and makes it if it does not within 10 s."""
    if p.poll() is None:
        p.terminate()
        try:
            p.wait(timeout=10)
        except subprocess.TimeoutExpired:
            p.kill()
            p.wait()


def goal(ok, text):
    if not ok:
        failures.append(text)
    return "" if ok else "  <-- goal missed"


def median(values):
    return statistics.median(values) if values else float("nan")


def spread(values, fmt="{:.2f}"):
    return "" if len(values) < 2 else " (" + " to ".join(fmt.format(v) for v in (min(values), max(values))) + ")"


class Xvfb:
    """An X server of its own, on the display number it picks (-displayfd)."""

    def __init__(self, w, h):
        for _ in range(3):
            r, wfd = os.pipe()
            self.proc = start(["Xvfb", "-displayfd", str(wfd), "-screen", "0", f"{w}x{h}x24", "-nolisten", "tcp",
                               "-noreset"],  # a client between two savers must not meet a reset
                              pass_fds=(wfd,))
            os.close(wfd)
            with os.fdopen(r) as f:
                ready, _, _ = select.select([f], [], [], 30)
                number = f.readline().strip() if ready else ""
            if number:
                self.display = ":" + number
                return
            stop(self.proc)
        raise RuntimeError("Xvfb did not start in three tries")

    def cpu(self):
        """The server's CPU seconds so far."""
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        stop(self.proc)


def pictures(w, h):
    """Three pictures of the screen's size (8-bit, as the saver's users keep them)."""
    d = os.path.join(work, f"pictures{w}")
    os.makedirs(d, exist_ok=True)
    for i, seed in enumerate(["plasma:red-blue", "plasma:green-yellow", "plasma:fractal"]):
        path = os.path.join(d, f"p{i + 1}.bmp")
        if not os.path.exists(path):
            subprocess.run([magick, "-size", f"{w}x{h}", seed, "-type", "Palette", "-colors", "256", "-depth", "8",
                            f"BMP3:{path}"], check=True, timeout=120, stdout=subprocess.DEVNULL)
    return d


def windows_dir(name, w, h, speed):
    """A Windows directory with the three pictures and a list that cycles through them: an empty
    fourth entry sends the show back to the first (a missing one would name a file "none")."""
    d = os.path.join(work, name)
    os.makedirs(d, exist_ok=True)
    source = pictures(w, h)
    for i in range(1, 4):
        path = os.path.join(d, f"p{i}.bmp")
        if not os.path.exists(path):
            os.link(os.path.join(source, f"p{i}.bmp"), path)
    saver_names.write_settings(orvanel, d, speed, ["p1.bmp", "p2.bmp", "p3.bmp", ""])
    return d


def run(args, env, seconds, pin=None, watch=None):
    """Runs the program for `seconds` (or until it ends, or the watcher has what it wants); its
    CPU seconds, peak RSS (KB), the monotonic time it started, and what the watcher gathered."""
    cmd = ([] if pin is None else ["taskset", "-c", pin]) + [orvanel] + args
    begun = time.monotonic()
    p = start(cmd, env=dict(os.environ, **env))
    gathered = watch(begun) if watch else None
    while not watch and time.monotonic() - begun < seconds:
        pid, _, usage = os.wait4(p.pid, os.WNOHANG)
        if pid:  # ended by itself (its peak RSS may include this script's, see high_water)
            p.returncode = 0
            return usage.ru_utime + usage.ru_stime, usage.ru_maxrss, begun, gathered
        time.sleep(0.05)
    peak = high_water(p.pid)
    try:
        os.kill(p.pid, signal.SIGTERM)
        deadline = time.monotonic() + 10
        while True:
            pid, _, usage = os.wait4(p.pid, os.WNOHANG)
            if pid:
                break
            if time.monotonic() > deadline:  # a saver that does not end when told is made to
                os.kill(p.pid, signal.SIGKILL)
                _, _, usage = os.wait4(p.pid, 0)
                break
            time.sleep(0.02)
    except ChildProcessError:  # already reaped: its CPU is lost with it
        return float("nan"), peak, begun, gathered
    p.returncode = 0
    return usage.ru_utime + usage.ru_stime, peak or usage.ru_maxrss, begun, gathered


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


class CopyLog:
    """The copy log (WIN16_BLTLOG) read as it grows: x y width height ... a line."""

    def __init__(self, path):
        self.path, self.offset, self.rest, self.records = path, 0, b"", []

    def poll(self):
        """The number of new records."""
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                data = f.read()
        except OSError:
            return 0
        self.offset += len(data)
        *lines, self.rest = (self.rest + data).split(b"\n")
        new = [line.split() for line in lines if line.strip()]
        self.records += new
        return len(new)


def reveals(log, until, wanted=None, report=None, halt=None):
    """Watches the copy log: each reveal's kind, start and end (monotonic), each passed to
    `report` as it ends; stops at `until`, once `wanted(kinds)` says enough, or when `halt()`
    does. A reveal is a burst of copies one pixel wide or high, ended by 0.3 s without any."""
    copies = CopyLog(log)
    found, burst, last = [], None, None
    while time.monotonic() < until and not (halt and halt()):
        new = copies.poll()
        now = time.monotonic()
        if new:
            if burst is None:
                burst = [now, len(copies.records) - new]
            last = now
        elif burst is not None and now - last > 0.3:
            strips = [r for r in copies.records[burst[1]:] if r[2] == b"1" or r[3] == b"1"]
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
    if strips[0][3] == b"1":  # one pixel high: rows
        return "rows top to bottom" if ys[-1] > ys[0] else "rows bottom to top"
    if len(xs) > 2 and abs(xs[1] - xs[0]) > 2:
        return "columns from both edges"
    return "columns left to right" if xs[-1] > xs[0] else "columns right to left"


def presents(path):
    refresh, times = 0, []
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
    floor of its presents; then the reveals' timings and present rates. Each run picks its own
    transitions, and a column reveal costs other than a row reveal, so the pairs of runs are
    repeated and the CPU summed over them."""
    win = windows_dir(name, w, h, 10)
    rounds = []
    for i in range(SHOW_ROUNDS):
        log, plog = os.path.join(work, f"{name}-{i}.blt"), os.path.join(work, f"{name}-{i}.presents")
        hlog = os.path.join(work, f"{name}-{i}-headless.blt")
        with Xvfb(w, h) as x:
            env = {"DISPLAY": x.display, "WIN16_DISPLAY": "sdl", "WIN16_WINDIR": win, "WIN16_BLTLOG": log,
                   "PRESENT_LOG": plog, "LD_PRELOAD": preload}
            cpu, rss, begun, found = run(["/s"], env, SHOW, watch=lambda s: reveals(log, s + SHOW))
            refresh, times = presents(plog)
            try:
                r = subprocess.run([floor, str(w), str(h), plog], env=dict(os.environ, DISPLAY=x.display),
                                   capture_output=True, text=True, timeout=300)
                fcpu = float(r.stdout.split()[0]) if r.returncode == 0 else float("nan")
            except subprocess.TimeoutExpired:
                fcpu = float("nan")
            if fcpu != fcpu:
                failures.append(f"floor at {w} did not run")
        henv = {"WIN16_DISPLAY": "headless", "WIN16_SCREEN": f"{w}x{h}", "WIN16_WINDIR": win, "WIN16_BLTLOG": hlog}
        hcpu, hrss, _, hfound = run(["/s"], henv, SHOW, watch=lambda s: reveals(hlog, s + SHOW))
        rounds.append(dict(cpu=cpu, rss=rss, found=found, refresh=refresh or 60, reported=refresh, times=times,
                           floor=fcpu, hcpu=hcpu, hrss=hrss, hkinds=[k for k, _, _ in hfound], plog=plog))
    return rounds


def present_methods(w, h, plog):
    """The show's presents replayed by the window surface and by a streaming texture (software
    and OpenGL renderers), alternated, each on one X server: per method the medians of CPU per
    present (the replay's own, and with the server's), peak RSS, set-up CPU, and the renderer."""
    out = {}
    with Xvfb(w, h) as x:
        env = dict(os.environ, DISPLAY=x.display)
        for _ in range(METHOD_ROUNDS):
            for method in ("surface", "software", "opengl"):
                if out.get(method) == "failed":
                    continue
                before = x.cpu()
                try:
                    r = subprocess.run([methods, method, str(w), str(h), plog, str(REPLAYS[method])], env=env,
                                       capture_output=True, text=True, timeout=300)
                except subprocess.TimeoutExpired:
                    out[method] = "failed"
                    continue
                server = x.cpu() - before
                if r.returncode != 0:
                    out[method] = "failed"
                    print(f"  ({method}: {r.stderr.strip() or 'failed'})")
                    continue
                _, name, setup, replay, n, peak = r.stdout.split()
                n = int(n)
                m = out.setdefault(method, dict(name=name, cpu=[], total=[], rss=[], setup=[]))
                m["cpu"].append(float(replay) / n)
                m["total"].append((float(replay) + server) / n)
                m["rss"].append(int(peak))
                m["setup"].append(float(setup))
    return {k: v for k, v in out.items() if v != "failed"}


def print_methods(w, found):
    base = found.get("surface")
    if not base:
        print("  presents by method: the window surface did not run")
        failures.append(f"present methods at {w}")
        return
    print(f"  presents by method, the show's presents replayed (median of {METHOD_ROUNDS}; CPU a present, the "
          "program's own / with the X server's):")
    for method, label in (("surface", "window surface"), ("software", "texture, software renderer"),
                          ("opengl", "texture, OpenGL renderer")):
        m = found.get(method)
        if not m:
            print(f"    {label:27s} did not run")
            continue
        cpu, total, rss, setup = (median(m[k]) for k in ("cpu", "total", "rss", "setup"))
        line = (f"    {label:27s} {cpu * 1e3:.3f} / {total * 1e3:.3f} ms"
                f"{spread([v * 1e3 for v in m['total']], '{:.3f}')}, peak RSS {rss / 1024:.1f} MiB, set-up {setup:.3f} s")
        if method != "surface":
            line += (f": {cpu / median(base['cpu']):.1f} / {total / median(base['total']):.1f} of the surface's CPU, "
                     f"{rss / median(base['rss']):.2f} of its RSS")
        if method == "opengl":
            line += f" ({m['name'].split(':', 1)[1].replace('_', ' ')})"
        print(line)


def pinned_rows(w, h):
    """Row reveals at this size on two processors (the first two this bench may use) and on all,
    alternated: each saver runs until it has shown one (or its wait is up), ROW_ROUNDS of each.
    None where there are not more than two."""
    seen = {"two": [], "all": []}
    allowed = sorted(os.sched_getaffinity(0))
    if len(allowed) < 3:
        return seen
    two = ",".join(str(c) for c in allowed[:2])
    rows = lambda kinds: any(k.startswith("rows") for k in kinds)
    for attempt in range(ROW_ROUNDS + 2):
        for label, pin in (("two", two), ("all", None)):
            if len(seen[label]) >= ROW_ROUNDS:
                continue
            # Another delay on a retry, so that its ticks come at other times.
            win = windows_dir(f"rows{w}-{attempt % 2}", w, h, 10 + attempt % 2)
            log = os.path.join(work, f"rows-{label}-{attempt}.blt")
            with Xvfb(w, h) as x:
                env = {"DISPLAY": x.display, "WIN16_DISPLAY": "sdl", "WIN16_WINDIR": win, "WIN16_BLTLOG": log}
                _, _, _, found = run(["/s"], env, ROW_WAIT, pin=pin, watch=lambda s: reveals(log, s + ROW_WAIT, rows))
            seen[label] += [(k, e - s) for k, s, e in found if k.startswith("rows")][:1]
        if all(len(v) >= ROW_ROUNDS for v in seen.values()):
            break
    return seen


def every_kind(w, h, savers=4, limit=100):
    """Each tick picks its transition at random: several savers at once, each on its own server
    and with its own delay (so their ticks fall apart), until every kind has been seen."""
    found, lock, finished = [], threading.Lock(), threading.Event()
    until = time.monotonic() + limit
    servers, procs = [], []

    def record(entry):
        with lock:
            found.append((entry[0], entry[2] - entry[1]))
            if all(any(k == want for k, _ in found) for want in KINDS):
                finished.set()

    try:
        logs = []
        for i in range(savers):
            x = Xvfb(w, h)
            servers.append(x)
            log = os.path.join(work, f"kinds{i}.blt")
            logs.append(log)
            env = dict(os.environ, DISPLAY=x.display, WIN16_DISPLAY="sdl",
                       WIN16_WINDIR=windows_dir(f"kinds{w}-{i}", w, h, 10 + i), WIN16_BLTLOG=log)
            procs.append(start([orvanel, "/s"], env=env))
        threads = [threading.Thread(target=reveals, args=(log, until, None, record, finished.is_set)) for log in logs]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return found
    finally:
        for p in procs:
            stop(p)
        for x in servers:
            stop(x.proc)


def start_up(args, w, h):
    """Exec to the last present of the start-up (the screen drawn, the program waiting), and the
    peak RSS of the first seconds."""
    win = windows_dir("start", w, h, 60)
    plog = os.path.join(work, "start.presents")
    with Xvfb(w, h) as x:
        env = {"DISPLAY": x.display, "WIN16_DISPLAY": "sdl", "WIN16_WINDIR": win, "PRESENT_LOG": plog,
               "LD_PRELOAD": preload}
        _, rss, begun, _ = run(args, env, 3)
        _, times = presents(plog)
    burst = [t for i, t in enumerate(times) if i == 0 or t - times[i - 1] < 0.5]
    return (burst[-1] - begun if burst else float("nan")), rss


def main():
    print("SDL display on Xvfb; ratio = ours / reference\n")
    for w, h in ((1920, 1080), (3840, 2160)):
        rounds = show(w, h, f"show{w}")
        r = rounds[0]
        cpu, hcpu, fcpu = (sum(x[key] for x in rounds) for key in ("cpu", "hcpu", "floor"))
        ref = hcpu + fcpu
        ratio = cpu / ref if ref > 0 else float("inf")
        print(f"{w}x{h}: {SHOW:.0f} s show, three picture changes, {len(rounds)} times on SDL and headless, "
              f"alternated; refresh {r['refresh']} Hz" + ("" if r["reported"] else " (Xvfb reports none: the display assumes 60)"))
        for x in rounds:
            each = x["cpu"] / (x["hcpu"] + x["floor"]) if x["hcpu"] + x["floor"] > 0 else float("inf")
            print(f"  CPU {x['cpu']:.2f} s on SDL ({', '.join(k for k, _, _ in x['found']) or 'no reveal seen'}), "
                  f"{x['hcpu']:.2f} s headless ({', '.join(x['hkinds']) or 'no reveal seen'}) + {x['floor']:.2f} s "
                  f"floor of {len(x['times'])} presents: {each:.2f}")
        print(f"  CPU in all: {cpu:.2f} s on SDL, {hcpu:.2f} s headless + {fcpu:.2f} s floor = {ref:.2f} s: "
              f"{ratio:.2f} (goal <= 1.5){goal(ratio <= 1.5, f'CPU at {w}')}")
        for x in rounds:
            for k, s, e in x["found"]:
                n = sum(1 for t in x["times"] if s <= t <= e + 0.02)
                rate = n / (e - s) if e > s else 0
                print(f"  {k:26s} {e - s:5.2f} s on the screen, {rate:5.1f} presents/s = {rate / x['refresh']:.2f} of "
                      f"the refresh" + (goal(rate / x["refresh"] >= 0.9, f"presents at {w}") + " (goal >= 0.9)"
                                        if w == 3840 else ""))
        peak, hpeak = max(x["rss"] for x in rounds), max(x["hrss"] for x in rounds)
        rr = peak / hpeak if hpeak else float("inf")
        print(f"  peak RSS {peak / 1024:.1f} MiB on SDL, {hpeak / 1024:.1f} MiB headless (the highest of each): {rr:.2f}"
              + (f" (goal <= 1.3){goal(rr <= 1.3, 'RSS at 4K')}" if w == 3840 else ""))
        if not any(x["found"] for x in rounds):
            failures.append(f"no reveal seen at {w}")
        if r["times"]:
            print_methods(w, present_methods(w, h, r["plog"]))
        else:
            print("  presents by method: no presents logged")
            failures.append(f"present methods at {w}")

    rows = pinned_rows(3840, 2160)
    two, every = [t for _, t in rows["two"]], [t for _, t in rows["all"]]
    if two and every:
        ratio = median(two) / median(every)
        print(f"\n3840x2160 row reveal (median of {len(two)} and {len(every)}, alternated): {median(two):.2f} s on two "
              f"processors{spread(two)}, {median(every):.2f} s on all{spread(every)}: {ratio:.2f} (goal <= 1.1)"
              f"{goal(ratio <= 1.1, 'pinned rows')}")
    else:
        print(f"\n3840x2160 row reveal: {len(two)} seen on two processors, {len(every)} on all of "
              f"{len(os.sched_getaffinity(0))}")
        failures.append("pinned rows")

    kinds = every_kind(1920, 1080)
    print("\n1920x1080, every reveal kind (several savers at once, each on its own server; median time on the screen):")
    for want in KINDS:
        times = sorted(t for k, t in kinds if k == want)
        print(f"  {want:26s} " + (f"{median(times):5.2f} s ({len(times)} seen{spread(times).replace(' (', ', ').rstrip(')')})"
                                      if times else "not seen"))
        if not times:
            failures.append(f"{want} not seen")

    banner, _ = start_up(["/s"], 1920, 1080)
    dialog, crss = start_up(["/c"], 1920, 1080)
    print(f"\n1920x1080: exec to banner {banner:.3f} s (goal <= 0.3){goal(banner <= 0.3, 'banner')}; "
          f"configuration dialog drawn and ready {dialog:.3f} s (goal <= 0.3){goal(dialog <= 0.3, 'dialog')}; "
          f"peak RSS of /c {crss / 1024:.1f} MiB (goal <= 40){goal(crss <= 40 * 1024, '/c RSS')}")
    print("\n" + ("every goal met" if not failures else "missed: " + ", ".join(failures)))


try:
    main()
finally:
    end_children()
