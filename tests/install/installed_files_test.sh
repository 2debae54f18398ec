#!/usr/bin/env bash
# cmake --install into a staging directory (DESTDIR) puts exactly the saver, its importer, their
# man pages, the desktop entry and the xscreensaver description where Debian puts them; the man
# pages render without a warning, the entry validates, the description parses.
# Usage: installed_files_test.sh CMAKE BUILD_DIR SOURCE_DIR WORK_DIR
set -euo pipefail
cmake=$1 build=$2 source=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
stage=$work/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix /usr >"$work/install.log"
(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort) >"$work/installed.txt"
diff -u "$source/tests/install/expected_files.txt" "$work/installed.txt" \
  || { echo "FAIL: the installed files are not the expected ones"; exit 1; }
for f in usr/bin/orvanel usr/bin/orvanel-import; do
  [ -x "$stage/$f" ] || { echo "FAIL: $f is not executable"; exit 1; }
done

# The man pages: rendered by man-db and groff with every warning on, and saying what they must.
for page in usr/share/man/man6/orvanel.6.gz usr/share/man/man1/orvanel-import.1.gz; do
  MANWIDTH=250 man --warnings=all -l "$stage/$page" >"$work/page.txt" 2>"$work/page.err" \
    || { echo "FAIL: man -l $page"; cat "$work/page.err"; exit 1; }
  if [ -s "$work/page.err" ]; then echo "FAIL: warnings in $page:"; cat "$work/page.err"; exit 1; fi
  zcat "$stage/$page" | groff -ww -mandoc -z 2>"$work/groff.err"
  if [ -s "$work/groff.err" ]; then echo "FAIL: groff warns about $page:"; cat "$work/groff.err"; exit 1; fi
  grep -q "@PROJECT_VERSION@" "$work/page.txt" && { echo "FAIL: $page has no version"; exit 1; }
  tr -s '[:space:]' ' ' <"$work/page.txt" >"$work/$(basename "$page" .gz).txt"  # one line, to find phrases
done
page=$work/orvanel.6.txt
for words in "/s, -s, s" "/c, -c, c" "--window-id id, -window-id id" "--root, -root" "--help" "--version" \
             "WIN16_WINDIR" "WIN16_SCREEN" "XDG_CONFIG_HOME" "~/.config/orvanel/control.ini" \
             "it is not a screen lock" "SECURITY" "EXIT STATUS" "orvanel-import(1)" \
             "--add-to-xscreensaver" "--pictures folder" "--delay seconds"; do
  grep -qF -- "$words" "$page" || { echo "FAIL: the man page does not say '$words'"; exit 1; }
done
grep -q "^ORVANEL(6)" "$page" || { echo "FAIL: not a section 6 page"; exit 1; }

# The desktop entry: valid, opening the configuration dialog.
entry=$stage/usr/share/applications/orvanel-settings.desktop
desktop-file-validate "$entry" >"$work/entry.log" 2>&1 || { echo "FAIL: desktop-file-validate"; cat "$work/entry.log"; exit 1; }
if [ -s "$work/entry.log" ]; then echo "FAIL: desktop-file-validate says:"; cat "$work/entry.log"; exit 1; fi
grep -qx "Name=Orvanel Settings" "$entry" && grep -qx "Exec=orvanel /c" "$entry" \
  || { echo "FAIL: the entry does not open 'orvanel /c' as Orvanel Settings"; exit 1; }

# The xscreensaver description: the saver's command with the option xscreensaver gives it.
python3 - "$stage/usr/share/xscreensaver/config/orvanel.xml" <<'PY'
import sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
assert root.tag == "screensaver", root.tag
assert root.get("name") == "orvanel" and root.get("_label") == "Orvanel", root.attrib
args = [c.get("arg") for c in root.findall("command")]
assert args == ["-s", "--root"], args  # xscreensaver wants switches that begin with a hyphen
text = root.findtext("_description")
for words in ("~/.config/orvanel", "orvanel /c"):
    assert words in text, words
PY

"$stage/usr/bin/orvanel-import" --version | grep -q "^orvanel-import [0-9]" || { echo "FAIL: orvanel-import --version"; exit 1; }
echo "installed files as expected"
