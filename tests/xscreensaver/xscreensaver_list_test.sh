#!/usr/bin/env bash
# orvanel --add-to-xscreensaver on fresh and lived-in accounts, as the account itself (nobody,
# with a home of its own in a world-traversable temporary folder): it adds the saver to the
# programs list of ~/.xscreensaver once, every other byte of the file as it was; xscreensaver's
# daemon runs it from that list, xscreensaver-settings shows it and reads orvanel.xml without a
# warning, and the settings box holds the delay, the folder and its two choices.
#   xscreensaver_list_test.sh <orvanel binary> <work directory> <x11_client>
set -euo pipefail
orvanel=$1
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
helpers="$source_dir/tests/x11/xserver.sh"
. "$helpers"
need Xvfb xscreensaver xscreensaver-settings xscreensaver-command runuser unshare python3 pgrep
[ "$(id -u)" = 0 ] || { echo "SKIP: running xscreensaver as another user needs root"; exit 77; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-xss.XXXXXX")
chmod 755 "$tmp"
trap 'x_cleanup; rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir -p "$tmp/bin"
cp "$orvanel" "$tmp/bin/orvanel"
chmod 755 "$tmp/bin/orvanel"
status=0
fail() { echo "FAIL: $*"; status=1; }

# A home of nobody's own; the command runs as nobody there, with only what a desktop session sets.
make_home() { mkdir -p "$tmp/$1"; chown nobody "$tmp/$1"; }
as_nobody() {  # home, command...
  local home=$1
  shift
  runuser -u nobody -- env -i PATH="$tmp/bin:/usr/bin:/bin" HOME="$tmp/$home" ${DISPLAY:+DISPLAY=$DISPLAY} \
    ASAN_OPTIONS=detect_leaks=0 "$@"
}
entry="  \"Orvanel\"  orvanel -s --root  \\n"
# The savers this test's daemons started: processes of this copy of the binary alone.
our_savers() {
  local pid
  for pid in $(pgrep -u nobody -f -- "orvanel -s --root" || true); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$tmp/bin/orvanel" ] && echo "$pid"
  done
  return 0
}

# 1. A fresh account: the file is made from xscreensaver's defaults, with the saver at the end.
make_home fresh
out=$(as_nobody fresh orvanel --add-to-xscreensaver) || fail "the command failed on a fresh account: $out"
case $out in *"made from xscreensaver's defaults"*) ;; *) fail "it did not say it made the file: $out" ;; esac
python3 - "$tmp/fresh/.xscreensaver" /etc/X11/app-defaults/XScreenSaver "$entry" <<'PY' || status=1
import re, sys
made, defaults, entry = open(sys.argv[1]).read(), open(sys.argv[2]).read(), sys.argv[3]
def programs(text, name):
    m = re.search(r'^' + re.escape(name) + r':((?:[^\n]*\\\n)*[^\n]*)$', text, re.M)
    return m.group(1) if m else None
want, got = programs(defaults, '*programs'), programs(made, 'programs')
if got is None or want is None:
    sys.exit('FAIL: no programs list in the made file or in the defaults')
if got != want + '\\\n' + entry:
    sys.exit('FAIL: the made list is not the defaults\' list with the saver added at its end')
rest = made.replace('programs:' + got, '')
if any(l.strip() and not l.startswith('#') for l in rest.splitlines()):
    sys.exit('FAIL: the made file holds more than the list: ' + rest)
PY
cp "$tmp/fresh/.xscreensaver" "$tmp/fresh.first"
out=$(as_nobody fresh orvanel --add-to-xscreensaver) || fail "the second run failed: $out"
cmp -s "$tmp/fresh.first" "$tmp/fresh/.xscreensaver" || fail "running it twice changed the file again"
case $out in *"already lists Orvanel"*) ;; *) fail "the second run did not say the list has it: $out" ;; esac

# 2. Lived-in files: every byte stays, the entry comes after the last one. "selected" counts
# entries from 0: 3 is the fourth, the saver once added.
make_home lived
cat >"$tmp/lived/.xscreensaver" <<'XSS'
# XScreenSaver Preferences File
# Written by xscreensaver-settings 6.06 for nobody on Sun Dec 20 10:00:00 2026.

timeout:	0:30:00
lock:		False
mode:		one
selected:	3
splash:		False
fade:		False
unfade:		False
! a comment of the user's: programs: "not this" orvanel
programs:								      \
		"Qix (solid)" 	qix -root -solid -segments 100		    \n\
				maze --root				    \n\
- GL: 				superquadrics --root			    \n

pointerHysteresis:	10
XSS
# Its file has no list at all: the defaults' list is added after what is there.
make_home nolist
printf 'timeout:\t0:05:00\nlock:\t\tFalse' >"$tmp/nolist/.xscreensaver"
for home in lived nolist; do
  cp "$tmp/$home/.xscreensaver" "$tmp/$home.before"
  chown nobody "$tmp/$home/.xscreensaver"
  out=$(as_nobody $home orvanel --add-to-xscreensaver) || fail "the command failed on $home: $out"
  python3 - "$tmp/$home.before" "$tmp/$home/.xscreensaver" "$entry" "$home" <<'PY' || status=1
import sys
before, after, entry, home = open(sys.argv[1]).read(), open(sys.argv[2]).read(), sys.argv[3], sys.argv[4]
if home == 'lived':
    at = before.index('superquadrics --root\t\t\t    \\n') + len('superquadrics --root\t\t\t    \\n')
    want = before[:at] + '\\\n' + entry + before[at:]
    if after != want:
        sys.exit('FAIL: lived: the file is not the old one with the entry inserted after the last one:\n' + after)
else:
    if not after.startswith(before + '\nprograms:'):
        sys.exit('FAIL: nolist: the old bytes do not stay in front of the added list:\n' + after[:300])
    if not after.endswith('\\\n' + entry + '\n') or after.count('orvanel -s --root') != 1:
        sys.exit('FAIL: nolist: the list does not end with the saver once')
PY
done

# 3. xscreensaver itself: its daemon, told to show the fourth entry of the lived-in list, runs
# the saver; a daemon running makes the command say to restart it.
start_x Xvfb -screen 0 640x480x24
as_nobody lived xscreensaver -no-splash >"$tmp/daemon.log" 2>&1 &
x_pids+=($!)
for _ in $(seq 100); do as_nobody lived xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
as_nobody lived xscreensaver-command -select 4 >>"$tmp/daemon.log" 2>&1 || fail "xscreensaver-command -select 4 failed"
ran=
for _ in $(seq 200); do
  [ -n "$(our_savers)" ] && { ran=1; break; }
  sleep 0.1
done
[ -n "$ran" ] || { fail "xscreensaver did not run the saver from its list"; cat "$tmp/daemon.log"; }
make_home another
out=$(as_nobody another orvanel --add-to-xscreensaver) || fail "the command failed beside a daemon: $out"
case $out in *"xscreensaver-command -restart"*) ;; *) fail "with a daemon running it did not say to restart it: $out" ;; esac
as_nobody lived xscreensaver-command -exit >/dev/null 2>&1 || true
for _ in $(seq 50); do [ -z "$(our_savers)" ] && break; sleep 0.1; done
# The fresh account's made file too: the saver is its list's last entry.
last=$(python3 -c 'import re,sys; t=open(sys.argv[1]).read(); m=re.search(r"^programs:((?:[^\n]*\\\n)*[^\n]*)$", t, re.M); print(m.group(1).count("\\n"))' "$tmp/fresh/.xscreensaver")
for _ in $(seq 50); do as_nobody lived xscreensaver-command -version >/dev/null 2>&1 || break; sleep 0.1; done
for pid in $(our_savers); do kill "$pid" 2>/dev/null || true; done
for _ in $(seq 50); do [ -z "$(our_savers)" ] && break; sleep 0.1; done
[ -n "$(our_savers)" ] && fail "the first daemon's saver outlived it"
echo "the saver is entry $last of the fresh account's list"
as_nobody fresh xscreensaver -no-splash >"$tmp/daemon-fresh.log" 2>&1 &
x_pids+=($!)
for _ in $(seq 100); do as_nobody fresh xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
as_nobody fresh xscreensaver-command -select "$last" >>"$tmp/daemon-fresh.log" 2>&1 || fail "xscreensaver-command -select $last failed"
ran=
for _ in $(seq 200); do
  [ -n "$(our_savers)" ] && { ran=1; break; }
  sleep 0.1
done
[ -n "$ran" ] || { fail "xscreensaver did not run the saver as entry $last of the fresh account's list"; cat "$tmp/daemon-fresh.log"; }
as_nobody fresh xscreensaver-command -exit >/dev/null 2>&1 || true
for _ in $(seq 50); do [ -z "$(our_savers)" ] && break; sleep 0.1; done

# 4. xscreensaver-settings reads its descriptions from one fixed folder: a private mount puts
# this tree's orvanel.xml there beside the installed ones, for its process alone.
mkdir -p "$tmp/config"
cp /usr/share/xscreensaver/config/*.xml "$tmp/config/" 2>/dev/null || true
cp "$source_dir/packaging/xscreensaver/orvanel.xml" "$tmp/config/"
chmod -R a+rX "$tmp/config"
unshare -m sh -c 'mount --bind "$1" /usr/share/xscreensaver/config && shift && exec "$@"' sh "$tmp/config" \
  runuser -u nobody -- env -i PATH="$tmp/bin:/usr/bin:/bin" HOME="$tmp/lived" DISPLAY="$DISPLAY" \
  ASAN_OPTIONS=detect_leaks=0 xscreensaver-settings --debug >"$tmp/settings.log" 2>&1 &
settings_pid=$!
x_pids+=($settings_pid)
for _ in $(seq 300); do
  grep -q 'scheduling preview "orvanel -s --root"' "$tmp/settings.log" && grep -q 'reading .*orvanel.xml' "$tmp/settings.log" && break
  sleep 0.1
done
grep -q 'scheduling preview "orvanel -s --root"' "$tmp/settings.log" || fail "xscreensaver-settings does not show the saver as the selected entry"
grep -q 'reading .*/orvanel.xml' "$tmp/settings.log" || fail "xscreensaver-settings did not read orvanel.xml"
warnings=$(grep 'orvanel.xml' "$tmp/settings.log" | grep -v 'reading .*orvanel.xml\.\.\.$' || true)
[ -z "$warnings" ] || fail "xscreensaver-settings warns about orvanel.xml: $warnings"
kill "$settings_pid" 2>/dev/null || true
for pid in $(our_savers); do kill "$pid" 2>/dev/null || true; done

# 5. The settings box: the delay (10 to 60 s), the pictures folder, its subfolders and the order,
# each a switch beginning with a hyphen.
python3 - "$source_dir/packaging/xscreensaver/orvanel.xml" <<'PY' || status=1
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
commands = [c.get('arg') for c in root.iter('command')]
if commands != ['-s', '--root']:
    sys.exit('FAIL: the commands are %r' % commands)
delay = [n for n in root.iter('number') if n.get('arg') == '--delay %']
if len(delay) != 1 or (delay[0].get('low'), delay[0].get('high')) != ('10', '60'):
    sys.exit('FAIL: no delay of 10 to 60 seconds')
if [f.get('arg') for f in root.iter('file')] != ['--pictures %']:
    sys.exit('FAIL: no pictures folder')
if [b.get('arg-set') for b in root.iter('boolean')] != ['--recursive']:
    sys.exit('FAIL: no choice of subfolders')
options = [o.get('arg-set') for s in root.iter('select') for o in s.iter('option')]
if options != [None, '--in-turn']:
    sys.exit('FAIL: the order is not random or in turn: %r' % options)
PY
[ $status = 0 ] && echo PASS
exit $status
