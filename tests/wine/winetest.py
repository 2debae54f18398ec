"""Running the Windows build of the saver under Wine on a private X server, as a user would.

Shared by the scripts of tests/wine/. Each script takes the paths the build gives it, starts Xvfb
(640 x 480, 24 bits), runs `wine orvanel.scr ...` in a Wine prefix of the build tree, drives it
with xdotool and looks at the screen with xwd. Only Python's standard library and Debian's wine,
xvfb, xdotool and x11-apps are used.

A script exits with 77 (CTest's SKIP_RETURN_CODE) when wine or Xvfb is missing, 0 when every
check held, 1 otherwise.
"""

import argparse
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

SKIP = 77
SCREEN_W, SCREEN_H = 640, 480


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def log(message):
    print(message, flush=True)


# ---- Pictures --------------------------------------------------------------------------------------

class Image:
    """An RGB picture: width, height and rows of (r, g, b) tuples packed as bytes (3 a pixel)."""

    def __init__(self, width, height, data=None):
        self.width = width
        self.height = height
        self.data = bytearray(data) if data is not None else bytearray(width * height * 3)

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def paste(self, other, left, top):
        for y in range(other.height):
            ty = top + y
            if ty < 0 or ty >= self.height:
                continue
            for x in range(other.width):
                tx = left + x
                if 0 <= tx < self.width:
                    i = (ty * self.width + tx) * 3
                    j = (y * other.width + x) * 3
                    self.data[i:i + 3] = other.data[j:j + 3]

    def differences(self, other):
        """The number of differing pixels and the first one as (x, y, mine, theirs)."""
        if (self.width, self.height) != (other.width, other.height):
            return self.width * self.height, None
        count, first = 0, None
        a, b = self.data, other.data
        if a == b:
            return 0, None
        for i in range(0, len(a), 3):
            if a[i:i + 3] != b[i:i + 3]:
                count += 1
                if first is None:
                    p = i // 3
                    first = (p % self.width, p // self.width, tuple(a[i:i + 3]), tuple(b[i:i + 3]))
        return count, first

    def save_ppm(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height))
            f.write(bytes(self.data))


def _area_weights(source, target):
    """For each target pixel along one axis: (first source pixel, overlaps). Source pixel j spans
    [j * target, (j + 1) * target) and target pixel i spans [i * source, (i + 1) * source), so the
    overlaps are whole numbers that add up to `source`."""
    axis = []
    for i in range(target):
        begin, end = i * source, (i + 1) * source
        j = begin // target
        first, weights = j, []
        while j < source and j * target < end:
            weights.append(min(end, (j + 1) * target) - max(begin, j * target))
            j += 1
        axis.append((first, weights))
    return axis


def area_scale(image, width, height):
    """The whole image fitted into width x height, each pixel the mean of the area it covers
    (partly covered pixels by their share), rounded to nearest: the preview's own downscale."""
    xs = _area_weights(image.width, width)
    ys = _area_weights(image.height, height)
    total = image.width * image.height
    rows = []
    src = image.data
    for y in range(image.height):
        base = y * image.width * 3
        row = []
        for first, weights in xs:
            r = g = b = 0
            i = base + first * 3
            for w in weights:
                r += w * src[i]
                g += w * src[i + 1]
                b += w * src[i + 2]
                i += 3
            row.append((r, g, b))
        rows.append(row)
    out = Image(width, height)
    for ty, (first, weights) in enumerate(ys):
        for tx in range(width):
            r = g = b = 0
            for k, w in enumerate(weights):
                pr, pg, pb = rows[first + k][tx]
                r += w * pr
                g += w * pg
                b += w * pb
            i = (ty * width + tx) * 3
            out.data[i:i + 3] = bytes(((r + total // 2) // total, (g + total // 2) // total, (b + total // 2) // total))
    return out


def differences_beyond(a, b, tolerance):
    """Like Image.differences, counting only pixels where a channel differs by more than tolerance."""
    if (a.width, a.height) != (b.width, b.height):
        return a.width * a.height, None
    count, first = 0, None
    for i in range(0, len(a.data), 3):
        if any(abs(a.data[i + c] - b.data[i + c]) > tolerance for c in range(3)):
            count += 1
            if first is None:
                p = i // 3
                first = (p % a.width, p // a.width, tuple(a.data[i:i + 3]), tuple(b.data[i:i + 3]))
    return count, first


def black_screen():
    return Image(SCREEN_W, SCREEN_H)


def read_bmp(path):
    """An uncompressed 1, 4, 8 or 24-bit Windows bitmap file, bottom-up, as an Image."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:2] == b"BM", "%s is no bitmap file" % path)
    off_bits = struct.unpack_from("<I", data, 10)[0]
    size, width, height, _planes, bits, compression, _image, _xppm, _yppm, used, _important = \
        struct.unpack_from("<IiiHHIIiiII", data, 14)
    check(compression == 0 and height > 0, "%s: only bottom-up uncompressed bitmaps are read" % path)
    colours = []
    if bits != 24:
        count = used or (1 << bits)
        for i in range(count):
            b, g, r, _ = data[14 + size + 4 * i:14 + size + 4 * i + 4]
            colours.append((r, g, b))
    stride = ((width * bits + 31) // 32) * 4
    image = Image(width, height)
    for y in range(height):
        row = data[off_bits + (height - 1 - y) * stride:]
        for x in range(width):
            if bits == 24:
                b, g, r = row[3 * x:3 * x + 3]
                rgb = (r, g, b)
            else:
                bit = x * bits
                value = (row[bit // 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1)
                rgb = colours[value]
            i = (y * width + x) * 3
            image.data[i:i + 3] = bytes(rgb)
    return image


def write_bmp8(path, width, height, colours, index_of):
    """An uncompressed 8-bit bitmap file in the Windows 3.0 layout (40-byte header, full table)."""
    stride = (width + 3) & ~3
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in colours)
    table += b"\0" * (1024 - len(table))
    bits = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytes(index_of(x, y) for x in range(width))
        bits += row + b"\0" * (stride - width)
    off = 14 + 40 + 1024
    header = struct.pack("<2sIHHI", b"BM", off + len(bits), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(bits), 0, 0, 256, 256)
    with open(path, "wb") as f:
        f.write(header + info + table + bits)


def read_png(path):
    """An 8-bit RGB or RGBA PNG without interlace, as an Image."""
    with open(path, "rb") as f:
        data = f.read()
    check(data[:8] == b"\x89PNG\r\n\x1a\n", "%s is no PNG file" % path)
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack_from(">I4s", data, pos)
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _c, _f, interlace = struct.unpack(">IIBBBBB", body)
            check(depth == 8 and colour in (2, 6) and interlace == 0, "%s: unexpected PNG format" % path)
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    image = Image(width, height)
    previous = bytearray(stride)
    p = 0
    for y in range(height):
        kind = raw[p]
        line = bytearray(raw[p + 1:p + 1 + stride])
        p += 1 + stride
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(up - corner), abs(left - corner), abs(left + up - 2 * corner)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else corner)
                line[i] = (line[i] + predictor) & 255
        for x in range(width):
            i = (y * width + x) * 3
            image.data[i:i + 3] = line[x * channels:x * channels + 3]
        previous = line
    return image


def read_xwd(data):
    """The ZPixmap of `xwd -root` on a 24-bit TrueColor screen, as an Image."""
    header = struct.unpack_from(">25I", data, 0)
    (header_size, _version, pixmap_format, depth, width, height, _xoffset, byte_order, _unit, _bit_order,
     _pad, bits_per_pixel, bytes_per_line, _visual, red_mask, green_mask, blue_mask, _bits_rgb, _map_entries,
     ncolors) = header[:20]
    check(pixmap_format == 2 and bits_per_pixel in (24, 32) and depth == 24,
          "unexpected xwd format: %d bits a pixel, depth %d, format %d" % (bits_per_pixel, depth, pixmap_format))
    pos = header_size + 12 * ncolors
    step = bits_per_pixel // 8
    little = byte_order == 0

    def shift(mask):
        s = 0
        while mask and not mask & 1:
            mask >>= 1
            s += 1
        return s

    rs, gs, bs = shift(red_mask), shift(green_mask), shift(blue_mask)
    image = Image(width, height)
    out = image.data
    for y in range(height):
        row = data[pos + y * bytes_per_line:pos + y * bytes_per_line + width * step]
        base = y * width * 3
        for x in range(width):
            chunk = row[x * step:x * step + step]
            v = int.from_bytes(chunk, "little" if little else "big")
            i = base + 3 * x
            out[i] = (v >> rs) & 255
            out[i + 1] = (v >> gs) & 255
            out[i + 2] = (v >> bs) & 255
    return image


# ---- The session: X server, Wine prefix, the program ----------------------------------------------

def arguments():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scr", required=True, help="orvanel.scr")
    parser.add_argument("--smoke", help="win16_smoke.exe")
    parser.add_argument("--covers", help="win16_covers.exe")
    parser.add_argument("--host", help="win16_preview_host.exe")
    parser.add_argument("--setup", help="orvanel-setup.exe")
    parser.add_argument("--demo", help="folder of the demo pictures and their control.ini")
    parser.add_argument("--orvanel", help="the Linux build, for the headless comparison")
    parser.add_argument("--artwork", help="folder of candle.bmp")
    parser.add_argument("--work", required=True, help="folder of the Wine prefix and the test's files")
    options = parser.parse_args()
    for name in ("scr", "smoke", "covers", "host", "setup", "demo", "orvanel", "artwork", "work"):
        if getattr(options, name):
            setattr(options, name, os.path.abspath(getattr(options, name)))
    return options


def skip_unless_tools():
    missing = [tool for tool in ("wine", "Xvfb", "wineserver") if shutil.which(tool) is None]
    if missing:
        log("SKIP: not installed: " + ", ".join(missing))
        sys.exit(SKIP)
    for tool in ("xdotool", "xwd"):
        check(shutil.which(tool) is not None, "%s is needed to drive the X display" % tool)


def start_x_server(command, env):
    """Starts an X server that picks a free display and says which (-displayfd); returns the
    process and the display's name."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(command[:1] + ["-displayfd", str(write_end)] + command[1:], pass_fds=(write_end,), env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        chunk = os.read(read_end, 16)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        server.terminate()
        raise Failure("%s did not start" % command[0])
    return server, ":" + number.strip().decode()


class Session:
    """One X server and one Wine prefix for a test; ended with close(). With `heads`, a list of
    (width, height), the server is an Xephyr (inside an Xvfb of its own) whose Xinerama heads lie
    side by side; without RandR, so that Wine reports Xinerama's heads as its monitors."""

    def __init__(self, work, name, heads=None, fresh_prefix=False):
        self.work = os.path.abspath(work)
        # A fresh prefix is the test's own, made anew; every other test shares one.
        self.prefix = os.path.join(self.work, "prefix-" + name if fresh_prefix else "prefix")
        if fresh_prefix:
            shutil.rmtree(self.prefix, ignore_errors=True)
        self.dir = os.path.join(self.work, name)
        shutil.rmtree(self.dir, ignore_errors=True)
        os.makedirs(self.dir)
        self.servers = []
        self.heads = heads
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.prefix, WINEDEBUG=os.environ.get("WINETEST_WINEDEBUG", "-all"), WINEARCH="win64",
                        WINEDLLOVERRIDES="mscoree=d;mshtml=d", LC_ALL="C.UTF-8")
        for variable in ("LD_PRELOAD", "ASAN_OPTIONS", "UBSAN_OPTIONS"):
            self.env.pop(variable, None)
        self._start_x()
        self._make_prefix()

    def _start_x(self):
        if not self.heads:
            server, display = start_x_server(["Xvfb", "-screen", "0", "%dx%dx24" % (SCREEN_W, SCREEN_H), "-nolisten", "tcp",
                                              "-noreset"], self.env)
            self.servers.append(server)
            self.env["DISPLAY"] = display
            return
        check(shutil.which("Xephyr") is not None, "Xephyr is needed for a server with two monitors")
        width = sum(w for w, _ in self.heads)
        height = max(h for _, h in self.heads)
        host, host_display = start_x_server(["Xvfb", "-screen", "0", "%dx%dx24" % (width + 16, height + 16), "-nolisten",
                                             "tcp"], self.env)
        self.servers.append(host)
        command = ["Xephyr", "+xinerama", "-extension", "RANDR", "-nolisten", "tcp", "-noreset"]
        for w, h in self.heads:
            command += ["-screen", "%dx%d" % (w, h)]
        server, display = start_x_server(command, dict(self.env, DISPLAY=host_display))
        self.servers.append(server)
        self.env["DISPLAY"] = display

    def _make_prefix(self):
        os.makedirs(self.work, exist_ok=True)
        with open(os.path.join(self.work, "prefix.lock"), "w") as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            if not os.path.exists(os.path.join(self.prefix, "system.reg")):
                log("making the Wine prefix %s" % self.prefix)
                subprocess.run(["wineboot", "-i"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=240)
                self.wait_wineserver()
            check(os.path.exists(os.path.join(self.prefix, "system.reg")), "wineboot made no prefix")

    def wait_wineserver(self):
        subprocess.run(["wineserver", "-w"], env=self.env, timeout=60)

    def close(self):
        try:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            self.wait_wineserver()
        finally:
            for server in reversed(self.servers):
                server.terminate()
                server.wait(timeout=10)

    # -- Files ----------------------------------------------------------------------------------------

    def reg_query(self, key, value):
        """A registry value as `reg query` shows it, or None when it is not there."""
        result = subprocess.run(["wine", "reg", "query", key, "/v", value], env=self.env, cwd=self.dir,
                                capture_output=True, text=True, timeout=60)
        if result.returncode != 0:
            return None
        for line in result.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) >= 2 and parts[0].lower() == value.lower() and parts[1].startswith("REG_"):
                return parts[2] if len(parts) == 3 else ""
        return None

    def reg_set(self, key, value, data):
        if data is None:
            subprocess.run(["wine", "reg", "delete", key, "/v", value, "/f"], env=self.env, cwd=self.dir,
                           capture_output=True, timeout=60)
        else:
            result = subprocess.run(["wine", "reg", "add", key, "/v", value, "/d", data, "/f"], env=self.env,
                                    cwd=self.dir, capture_output=True, text=True, timeout=60)
            check(result.returncode == 0, "reg add %s %s failed: %s" % (key, value, result.stderr))

    def windows_variable(self, name):
        out = subprocess.run(["wine", "cmd", "/c", "echo", "%" + name + "%"], env=self.env, cwd=self.dir,
                             capture_output=True, text=True, timeout=60).stdout.strip()
        check(out.lower().startswith("c:\\"), "no %%%s%% from Wine: %r" % (name, out))
        return out

    def unix_path(self, windows_path):
        return subprocess.run(["winepath", "-u", windows_path], env=self.env, capture_output=True, text=True,
                              timeout=60).stdout.strip()

    def user_settings_file(self):
        """The per-user control.ini of the Windows build, as a Unix path."""
        out = subprocess.run(["wine", "cmd", "/c", "echo", "%APPDATA%"], env=self.env, cwd=self.dir,
                             capture_output=True, text=True, timeout=60).stdout.strip()
        check(out.lower().startswith("c:\\"), "no %%APPDATA%% from Wine: %r" % out)
        unix = subprocess.run(["winepath", "-u", out], env=self.env, capture_output=True, text=True,
                              timeout=60).stdout.strip()
        return os.path.join(unix, "Orvanel", "control.ini")

    def write_settings(self, text):
        path = self.user_settings_file()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text.replace("\n", "\r\n").encode("ascii"))
        return path

    # -- The program and the display -----------------------------------------------------------------------

    def start(self, program, *args):
        """The program started under Wine, its output logged in the test's folder; use it in a
        `with` block, which kills it if it still runs when the block is left."""
        log("wine %s %s" % (os.path.basename(program), " ".join(args)))
        self.runs = getattr(self, "runs", 0) + 1
        output = open(os.path.join(self.dir, "wine%d.log" % self.runs), "wb")
        try:
            return Program(" ".join([os.path.basename(program)] + list(args)), ["wine", program] + list(args),
                           env=self.env, cwd=self.dir, stdout=output, stderr=subprocess.STDOUT)
        finally:
            output.close()

    def run(self, program, *args, timeout=60):
        log("wine %s %s" % (os.path.basename(program), " ".join(args)))
        try:
            return subprocess.run(["wine", program] + list(args), env=self.env, cwd=self.dir,
                                  capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure("wine %s %s still ran after %d s" % (os.path.basename(program), " ".join(args), timeout))

    def screenshot(self):
        result = subprocess.run(["xwd", "-root", "-silent"], env=self.env, capture_output=True, timeout=30)
        check(result.returncode == 0 and len(result.stdout) > 100,
              "xwd took no screenshot: %s" % result.stderr.decode(errors="replace").strip())
        return read_xwd(result.stdout)

    def wait_for_screen(self, expected, timeout, save_as):
        """Polls the screen until it is `expected`; the last shot is kept as a PPM either way."""
        deadline = time.time() + timeout
        while True:
            shot = self.screenshot()
            count, first = shot.differences(expected)
            if count == 0 or time.time() > deadline:
                shot.save_ppm(os.path.join(self.dir, save_as))
                return shot, count, first
            time.sleep(0.25)

    def windows_path(self, unix_path):
        out = subprocess.run(["winepath", "-w", unix_path], env=self.env, capture_output=True, text=True,
                             timeout=60).stdout.strip()
        check(len(out) > 2 and out[1] == ":", "winepath gave no Windows path for %s: %r" % (unix_path, out))
        return out

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True,
                              text=True, timeout=30)

    def windows_named(self, title):
        out = self.xdotool("search", "--onlyvisible", "--name", "^%s$" % title).stdout.split()
        return out

    def wait_for_windows(self, title, count, timeout):
        deadline = time.time() + timeout
        while time.time() < deadline:
            found = self.windows_named(title)
            if len(found) == count:
                return found
            time.sleep(0.25)
        return self.windows_named(title)


class Program(subprocess.Popen):
    """A program the test started (Session.start). Leaving its `with` block kills it if it still
    runs, so that a failed check leaves no saver on the shared prefix for the next test."""

    def __init__(self, name, command, **options):
        self.name = name
        super().__init__(command, **options)

    def __exit__(self, *error):
        if self.poll() is None:
            self.kill()
        return super().__exit__(*error)

    def ended_within(self, timeout):
        """The exit code once the program ends, or None when it still runs after `timeout` s."""
        try:
            return self.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def expect_exit(self, code, timeout, cause):
        """Checks that the program ends within `timeout` s after `cause`, with `code` unless that
        is None."""
        ended = self.ended_within(timeout)
        check(ended is not None, "%s did not end %s within %d s" % (cause, self.name, timeout))
        if code is not None:
            check(ended == code, "%s ended %s with %d, not %d" % (cause, self.name, ended, code))


def main(test, name, heads=None, fresh_prefix=False):
    """Runs test(session, options) in a fresh session and turns the outcome into an exit code."""
    options = arguments()
    skip_unless_tools()
    session = None
    try:
        check(os.path.exists(options.scr), "%s was not built" % options.scr)
        session = Session(options.work, name, heads, fresh_prefix)
        test(session, options)
    except Failure as failure:
        log("FAILED: %s" % failure)
        return 1
    finally:
        if session is not None:
            session.close()
    log("passed")
    return 0
