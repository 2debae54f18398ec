#!/usr/bin/env bash
# The settings box's pictures folder, as xscreensaver starts the saver with it: a folder of 40
# photos, all in subfolders, read with --recursive. Three starts (headless) each show photos of
# that folder, not all the same ones; the first converts them into the user's cache, the second
# and third convert nothing (no conversion said, every cached picture's inode and time as they
# were); the delay set in the box is the one used; control.ini stays byte for byte as it was; a
# photo that is gone takes its picture with it; the cache stays within its bound; without a folder
# the saver shows control.ini's list.
#   pictures_folder_test.sh <orvanel binary> <work directory>
set -euo pipefail
orvanel=$1
import_tool="$(dirname "$orvanel")/tools/import/orvanel-import"
command -v convert >/dev/null && convert -version | grep -q ImageMagick || { echo "SKIP: ImageMagick is not installed"; exit 77; }
[ -x "$import_tool" ] || { echo "SKIP: orvanel-import was not built"; exit 77; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-folder.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
mkdir -p bin win cache photos/a photos/b/c photos/d/e/f
cp "$orvanel" "$import_tool" bin/
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
status=0
fail() { echo "FAIL: $*"; status=1; }

# Photo i is one flat colour of its own.
colour() { echo "$(($1 * 6)),$((255 - $1 * 6)),$((($1 * 37) % 256))"; }
for i in $(seq 1 40); do
  case $((i % 3)) in 0) dir=photos/a ;; 1) dir=photos/b/c ;; *) dir=photos/d/e/f ;; esac
  convert -size 160x120 "xc:rgb($(colour $i))" "$dir/photo$i.png"
done
printf '[ScreenSaver.ORVANEL]\r\nSpeed=45\r\nPWProtected=0\r\nBITMAP1=mine.bmp\r\n\r\n[ScreenSaver]\r\nPassword=kiC\r\n' >win/control.ini
convert -size 64x64 xc:red -type TrueColor BMP3:win/mine.bmp
cp win/control.ini control.ini.before

# Which photo a screenshot shows: the commonest colour that is not black.
shown() {
  local rgb
  rgb=$(convert "$1" -format %c histogram:info:- | grep -v '( *0, *0, *0)' | sort -rn |
    head -1 | sed -E 's/.*\( *([0-9]+), *([0-9]+), *([0-9]+)\).*/\1,\2,\3/')
  for i in $(seq 1 40); do [ "$(colour $i)" = "$rgb" ] && { echo "photo$i"; return 0; }; done
  echo "none($rgb)"
}

# Three pictures, one each 10 s (the box's delay; control.ini says 45).
printf 'wait 10500\nshot 1.png\nwait 10000\nshot 2.png\nwait 10000\nshot 3.png\nend\n' >steps.txt
start() {  # n: one start of the saver as xscreensaver makes it, the box's choices after "-s"
  XDG_CACHE_HOME="$tmp/cache" WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$tmp/win" WIN16_SCRIPT=steps.txt \
    bin/orvanel -s --root --delay 10 --pictures "$tmp/photos" --recursive >"start$1.out" 2>"start$1.err" && code=0 || code=$?
  [ "$code" = 124 ] || fail "start $1 ended with $code: $(cat "start$1.err")"
  seen[$1]="$(shown 1.png) $(shown 2.png) $(shown 3.png)"
  case ${seen[$1]} in *none*) fail "start $1 showed something not of the folder: ${seen[$1]}" ;; esac
}
pictures() { find cache/orvanel/pictures -name '*.BMP' -printf '%f %i %T@\n' | sort; }
# Waits until the conversion a start leaves behind it (the next start's photos) has ended.
settled() { for _ in $(seq 1200); do pgrep -f -- "$tmp/bin/orvanel-import" >/dev/null || return 0; sleep 0.1; done; fail "a conversion still runs"; }
declare -A seen

start 1
grep -q "converted 15 photos" start1.err || fail "the first start did not convert its photos: $(cat start1.err)"
# It converts the next start's photos behind it; the next start finds them ready.
settled
[ "$(pictures | wc -l)" = 30 ] || fail "the cache holds $(pictures | wc -l) pictures after the first start, not 30"
for n in 2 3; do
  pictures >"before$n.txt"
  start $n
  grep -q converted "start$n.err" && fail "start $n converted photos: $(cat "start$n.err")"
  # Every picture that was there is the same file, untouched.
  missing=$(join -v1 "before$n.txt" <(pictures) || true)
  [ -z "$missing" ] || fail "start $n made again or removed: $missing"
  settled
done
echo "shown: 1: ${seen[1]}; 2: ${seen[2]}; 3: ${seen[3]}"
[ "${seen[1]}" = "${seen[2]}" ] && [ "${seen[2]}" = "${seen[3]}" ] && fail "the three starts showed the same photos"
cmp -s control.ini.before win/control.ini || fail "control.ini changed"
[ "$(ls win)" = "control.ini
mine.bmp" ] || fail "the Windows directory holds more than before: $(ls win)"

# A photo that is gone takes its picture with it at the next start.
gone=$(awk -F'\t' '$4 ~ /photo/ { print $1 "\t" $4; exit }' cache/orvanel/pictures/index)
picture=${gone%%$'\t'*} photo=${gone#*$'\t'}
[ -f "cache/orvanel/pictures/$picture" ] || fail "no cached picture $picture for $photo"
rm -f "$photo"
start 4
[ -e "cache/orvanel/pictures/$picture" ] && fail "the picture of the removed $photo is still cached"

# The cache is bounded: a folder of 150 photos shown in turn over ten starts (so that all of them
# pass through the cache) leaves at most 120 pictures, each one the index records.
mkdir -p many
for i in $(seq 1 150); do convert -size 8x6 "xc:rgb($i,$((i / 2)),7)" "many/m$i.png"; done
printf 'wait 100\nend\n' >quick.txt
for n in $(seq 10); do
  XDG_CACHE_HOME="$tmp/bounded" WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$tmp/win" WIN16_SCRIPT=quick.txt \
    bin/orvanel -s --pictures "$tmp/many" --in-turn >/dev/null 2>&1 || true
  settled
done
cached=$(find bounded/orvanel/pictures -name '*.BMP' | wc -l)
indexed=$(wc -l <bounded/orvanel/pictures/index)
echo "after ten starts of 150 photos the cache holds $cached pictures"
{ [ "$cached" -le 120 ] && [ "$cached" -ge 105 ]; } || fail "the cache holds $cached pictures after ten starts of 150 photos"
[ "$indexed" = "$cached" ] || fail "the index records $indexed pictures, the cache holds $cached"

# No folder: control.ini's list and delay, as ever (the red picture after 45 s).
printf 'wait 45500\nshot plain.png\nend\n' >plain.txt
XDG_CACHE_HOME="$tmp/cache" WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$tmp/win" WIN16_SCRIPT=plain.txt \
  bin/orvanel -s --root >plain.out 2>&1 || true
convert plain.png -format %c histogram:info:- | grep -q '(255, *0, *0)' || fail "without a folder the saver did not show control.ini's picture"
cmp -s control.ini.before win/control.ini || fail "control.ini changed"
[ $status = 0 ] && echo PASS
exit $status
