#!/usr/bin/env bash
# Settings files the copy-and-rename cannot serve, through the real program as a user meets them:
# the dialog's OK on a writable control.ini in a folder the user cannot write stores the change
# (as nobody when run as root, whom permissions do not stop); a sparse control.ini of 1 GiB lets
# the saver and the dialog start at once (each within a generous bound), says so in one line, and
# stays byte for byte as it was after the dialog's OK.
#   settings_writes_test.sh <orvanel binary> <work directory>
set -euo pipefail
orvanel=$1
command -v sha256sum >/dev/null || { echo "SKIP: sha256sum is missing"; exit 77; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/orvanel-settings.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
chmod 755 "$tmp"
cd "$tmp"
mkdir bin
cp "$orvanel" bin/orvanel
chmod 755 bin/orvanel
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
status=0
fail() { echo "FAIL: $*"; status=1; }
if [ "$(id -u)" = 0 ]; then
  user=nobody
  as_user() { runuser -u nobody -- "$@"; }
else
  user=$(id -un)
  as_user() { "$@"; }
fi
run() {  # windir script args...: the program headless, bounded generously
  local windir=$1 script=$2
  shift 2
  as_user env WIN16_DISPLAY=headless WIN16_SCREEN=640x480 WIN16_WINDIR="$windir" WIN16_SCRIPT="$script" \
    timeout 60 bin/orvanel "$@"
}

# 1. A writable control.ini in a folder the user cannot write: OK stores Password Protected.
mkdir locked
printf '[Desktop]\r\nPattern=(None)\r\n\r\n[ScreenSaver.ORVANEL]\r\nSpeed=25\r\nPWProtected=0\r\nBITMAP1=a.bmp\r\n' >locked/control.ini
chown "$user" locked/control.ini
chmod 0644 locked/control.ini
[ "$user" = nobody ] || chmod 0555 locked
inode=$(stat -c %i locked/control.ini)
printf 'wait 500\nkey ALT+P\nkey RETURN\n' >ok.txt
chmod 644 ok.txt
run "$tmp/locked" "$tmp/ok.txt" /c >ok.out 2>&1 && code=0 || code=$?
[ "$code" = 1 ] || fail "the dialog ended with $code: $(cat ok.out)"
# OK writes every key of its section; what lies before them stays.
want='[Desktop]\r\nPattern=(None)\r\n\r\n[ScreenSaver.ORVANEL]\r\nSpeed=25\r\nPWProtected=1\r\nBITMAP1=a.bmp\r\n'
cmp -s -n "$(printf "$want" | wc -c)" <(printf "$want") locked/control.ini || fail "OK did not store the change in place: $(cat -A locked/control.ini)"
[ "$(stat -c %i locked/control.ini)" = "$inode" ] || fail "control.ini is another file now"
[ "$(ls -A locked)" = control.ini ] || fail "the folder holds more than control.ini: $(ls -A locked)"
chmod 0755 locked

# 2. A sparse control.ini of 1 GiB: read as missing, never written through.
mkdir big
printf '[ScreenSaver.ORVANEL]\r\nSpeed=20\r\nBITMAP1=a.bmp\r\n' >big/control.ini
truncate -s 1G big/control.ini
chown -R "$user" big
before=$(sha256sum <big/control.ini)
stat_before=$(stat -c '%s %b %Y' big/control.ini)
printf 'wait 500\ndump %s\nkey SPACE\n' "$tmp/big/saver.txt" >saver.txt
printf 'wait 500\ndump %s\nkey ALT+P\nkey RETURN\n' "$tmp/big/dialog.txt" >dialog.txt
chmod 644 saver.txt dialog.txt
for form in saver dialog; do
  arg=/s
  [ $form = dialog ] && arg=/c
  run "$tmp/big" "$tmp/$form.txt" $arg >$form.out 2>$form.err && code=0 || code=$?
  want_code=0
  [ $form = dialog ] && want_code=1
  [ "$code" = $want_code ] || fail "the $form ended with $code: $(cat $form.err)"
  [ -s "big/$form.txt" ] || fail "the $form did not start"
  lines=$(grep -c 'more than a settings file' $form.err || true)
  [ "$lines" = 1 ] || fail "the $form said $lines lines about the large file: $(cat $form.err)"
done
grep -q 'class="#32770" text="Orvanel  -  Version' big/dialog.txt || fail "the dialog's window is not in its dump"
[ "$(sha256sum <big/control.ini)" = "$before" ] || fail "the large control.ini changed"
[ "$(stat -c '%s %b %Y' big/control.ini)" = "$stat_before" ] || fail "the large control.ini was written"
[ $status = 0 ] && echo PASS
exit $status
