#!/usr/bin/env bash
# The configuration dialog on a Wayland compositor through the native display, in a window of its
# own: drawn at once (before any input comes), the keyboard reaches it (a name typed, Alt+A adds
# it, Return is OK, and control.ini holds the name; on sway a held key repeats), Escape ends it
# with 1, and the desktop's close request closes it as Cancel does; the window is the dialog, at
# its size with its caption, and follows the windows over it.
#   config_native_test.sh <orvanel binary> <work directory> <compositor> <wl_input>
# variants: sway weston kwin
set -euo pipefail
orvanel=$1 work=$2 compositor=$3 wl_input=$4
. "$(dirname "$0")/compositor.sh"
W=1024 H=768  # room for the dialog's window to grow to a message box
rm -rf "$work" && mkdir -p "$work/win" && cd "$work"
need convert compare jq
convert -size 32x32 xc:red -type Palette BMP3:win/red.bmp

start_compositor "$compositor"
rest_pointer
status=0
shot desktop.png

# Drawn at once: the window shows the dialog with no input after it started.
start_orvanel dialog.log env WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
await_change dialog.png desktop.png 10 20000 || { echo "FAIL: the dialog was not drawn without input"; cat dialog.log; status=1; }

type_text red.bmp
if [ "$compositor" = sway ]; then
  # Key repeat, as the compositor says (sway: after 600 ms, 25 a second): Delete held for 1.5 s
  # from the start of the name deletes all of it, where one press would delete one letter.
  press_key Home
  send down Delete
  sleep 1.5  # the key is held this long
  send up Delete
  type_text red.bmp
fi
press_key Alt_L+a
press_key Return
wait_end 5
[ "$exit_code" = 1 ] || { echo "FAIL: the dialog did not end with 1 after Return on OK (got $exit_code)"; cat dialog.log; status=1; }
grep -q "^BITMAP1=red.bmp" win/control.ini 2>/dev/null || { echo "FAIL: the typed name did not reach control.ini"; cat win/control.ini 2>/dev/null; status=1; }

start_orvanel dialog-escape.log env WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
await_change dialog-escape.png desktop.png 10 20000 || status=1
press_key Escape
wait_end 5
[ "$exit_code" = 1 ] || { echo "FAIL: Escape did not end the dialog with 1 (got $exit_code)"; cat dialog-escape.log; status=1; }

# The desktop's close request (sway's kill, kwin's Alt+F4: xdg_toplevel.close) reaches the dialog
# as a click on its close box: it closes as Cancel does.
if [ "$compositor" = weston ]; then
  echo "weston has no close request for a window: not checked there"
else
  start_orvanel dialog-close.log env WIN16_SCREEN=640x480 WIN16_WINDIR="$work/win" "$orvanel" /c
  await_change dialog-close.png desktop.png 10 20000 || status=1
  if [ "$compositor" = sway ]; then
    swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)" kill >swaymsg.log 2>&1
  else
    xdotool key alt+F4
  fi
  wait_end 5
  [ "$exit_code" = 1 ] || { echo "FAIL: the desktop's close request did not close the dialog with 1 (got $exit_code)"; cat dialog-close.log; status=1; }
fi

# The window is the dialog: the size of what its windows cover and showing exactly what a
# headless run shows there (no grey screen around it), the dialog's caption as its title; the
# Change Password dialog shows whole, and the window grows to a message box wider than the dialog
# and shrinks back after it. The same steps headless first, on the screen the window's display
# makes (800 x 600); a first run finds Notes... to click on.
mkdir -p win-headless win-window
printf 'wait 500\ndump notes.txt\nkey ESCAPE\n' >steps.txt
WIN16_DISPLAY=headless WIN16_SCREEN=800x600 WIN16_WINDIR="$work/win-headless" WIN16_SCRIPT=steps.txt "$orvanel" /c >headless.log 2>&1 || true
read -r nl nt nr nb < <(grep 'text="&Notes\.\.\."' notes.txt | sed -E 's/.* rect=([-0-9]+),([-0-9]+),([-0-9]+),([-0-9]+) .*/\1 \2 \3 \4/') ||
  { echo "FAIL: no Notes... button headless"; cat headless.log; exit 1; }
notes_x=$(((nl + nr) / 2)) notes_y=$(((nt + nb) / 2))
cat >steps.txt <<STEPS
wait 500
dump d0.txt
shot s0.png
key ALT+P
key ALT+S
wait 500
dump d1.txt
shot s1.png
key ESCAPE
click $notes_x $notes_y
wait 500
dump d2.txt
shot s2.png
key RETURN
wait 500
dump d3.txt
shot s3.png
key ESCAPE
STEPS
WIN16_DISPLAY=headless WIN16_SCREEN=800x600 WIN16_WINDIR="$work/win-headless" WIN16_SCRIPT=steps.txt "$orvanel" /c >headless.log 2>&1 || true
for n in 0 1 2 3; do [ -f "d$n.txt" ] || { echo "FAIL: the headless run made no d$n.txt"; cat headless.log; exit 1; }; done
grep -q 'text="Change Password"' d1.txt || { echo "FAIL: no Change Password dialog headless"; exit 1; }
# What the visible top-level windows of dump $1 cover: "W H X Y".
covered() {
  grep '^window ' "$1" | grep ' visible=1' | sed -E 's/.* rect=([-0-9]+),([-0-9]+),([-0-9]+),([-0-9]+) .*/\1 \2 \3 \4/' |
    awk 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
         { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
         END { print r - l, b - t, l, t }'
}
read -r w0 _ < <(covered d0.txt)
read -r w2 _ < <(covered d2.txt)
[ "$w2" -gt "$w0" ] || { echo "FAIL: the headless message box is not wider than the dialog ($w2, $w0)"; exit 1; }

# Whether all that differs between $1 and $2 fits in a pointer's arrow (at most 12 x 20 pixels):
# weston on a busy machine now and then stops following the X server's pointer, and draws its
# pointer (the program's arrow) over the window however the test moves it; a click would then
# land elsewhere too, so the clicks are not checked (pointer_stuck).
pointer_stuck=
only_pointer() {
  local box
  box=$(convert "$1" "$2" -compose difference -composite -colorspace gray -threshold 0 -format '%@' info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+ ]] && [ "${BASH_REMATCH[1]}" -le 12 ] && [ "${BASH_REMATCH[2]}" -le 20 ] || return 1
  echo "weston draws its pointer over the window: the ${box} it covers is not compared"
  pointer_stuck=1
}

# Whether the window shows as $2 (W H), the headless run's dialog region $1: on sway its
# rectangle in sway's tree has that size and shows $1 (and its title is window_title); on the
# nested compositors what differs from the desktop lies within a rectangle of that size that shows
# $1. The dialog's black outer line is not told from kwin's black desktop, so what differs may be
# up to a pixel smaller on each side; weston places a window anywhere, so one grown to the right
# may reach past the output, and what shows of it is compared. Sets window_size as found.
window_is() {
  local want=$1 w=$2 h=$3 diff
  if [ "$kind" = sway ]; then
    local geometry
    geometry=$(swaymsg -s "$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock | head -1)" -t get_tree 2>/dev/null |
      jq -r '.. | objects | select(.app_id? == "orvanel") |
        "\(.rect.x + .window_rect.x),\(.rect.y + .window_rect.y) \(.window_rect.width)x\(.window_rect.height)\t\(.name)"' | head -1)
    [ -n "$geometry" ] || return 1
    window_title=${geometry#*$'\t'}
    geometry=${geometry%%$'\t'*}
    window_size=${geometry#* }
    window_xy=${geometry%% *}
    window_xy=${window_xy/,/ }
    [ "$window_size" = "${w}x${h}" ] || return 1
    grim -g "$geometry" got.png || return 1
    diff=$(differ "$want" got.png)
    [ "$diff" -le 40 ] 2>/dev/null
    return
  fi
  local panel=() box bw bh bx by cx cy seen
  shot whole.png || return 1
  # Weston's panel (its clock) changes by itself.
  [ "$kind" = weston ] && panel=(-fill black -draw "rectangle 0,0 $W,31")
  box=$(convert view-desktop.png whole.png -compose difference -composite -colorspace gray -threshold 0 "${panel[@]}" \
    -format '%@' info: 2>/dev/null)
  [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  bw=${BASH_REMATCH[1]} bh=${BASH_REMATCH[2]} bx=${BASH_REMATCH[3]} by=${BASH_REMATCH[4]}
  window_size="${bw}x${bh} (what differs from the desktop)"
  [ "$bw" -le "$w" ] && [ "$bh" -le "$h" ] && [ "$bw" -ge $((w - 2)) ] && [ "$bh" -ge $((h - 2)) ] ||
    { [ "$kind" = weston ] && [ $((bx + bw)) = "$W" ] && [ "$bw" -lt "$w" ] && [ "$bh" -ge $((h - 2)) ] && [ "$bh" -le "$h" ]; } ||
    return 1
  for cy in $(seq $((by + bh - h)) "$by"); do
    for cx in $(seq $((bx + bw - w)) "$bx"); do
      [ "$cx" -ge 0 ] && [ "$cy" -ge 0 ] && [ $((cy + h)) -le "$H" ] || continue
      seen=$((W - cx < w ? W - cx : w))  # past the output's right edge: what shows of it
      convert whole.png -crop "${seen}x${h}+${cx}+${cy}" +repage got.png
      convert "$want" -crop "${seen}x${h}+0+0" +repage want-seen.png
      diff=$(differ want-seen.png got.png)
      if [ "$diff" -le 40 ] 2>/dev/null || { [ "$kind" = weston ] && only_pointer want-seen.png got.png; }; then
        window_size=${w}x${h}
        window_xy="$cx $cy"
        [ "$seen" = "$w" ] || echo "the window reaches past the output: its ${seen}x${h} on the output are compared"
        return 0
      fi
    done
  done
  return 1
}

# Waits until the window has state $1's size and shows what the headless screen shows there (a
# blinking caret may differ: at most 40 pixels).
shows() {
  local w h x y
  window_size=
  read -r w h x y < <(covered "d$1.txt")
  convert "s$1.png" -crop "${w}x${h}+${x}+${y}" +repage "want$1.png"
  for try in $(seq 80); do
    window_is "want$1.png" "$w" "$h" 2>/dev/null && { cp got.png "got$1.png"; return 0; }
    # A compositor on a busy machine can miss the pointer's move to the corner and draw it over
    # the window: move it again now and then, to the next pixel and back, since a move to where
    # the pointer already is makes no event.
    [ $((try % 4)) = 0 ] && point_at $((W - 1 - try / 4 % 2)) $((H - 1))
    sleep 0.25
  done
  cp got.png "got$1.png" 2>/dev/null || true
  echo "FAIL: state $1: the window is ${window_size:-not found}, not ${w}x${h}, or does not show what the headless run shows"
  status=1
  return 1
}

point_at() {  # x y on the output
  case $kind in
  sway) send abs "$1" "$2" $((W * outputs)) $H ;;
  *) xdotool mousemove "$1" "$2" ;;
  esac
}
# The pointer out of the way, in the output's corner, where no window of the test's goes.
point_at $((W - 1)) $((H - 1))
if [ "$kind" = weston ]; then
  # Weston's pointer shows in its screenshots: wait until it has left the middle.
  convert desktop.png -crop 64x64+$((W / 2 - 32))+$((H / 2 - 32)) +repage pointer-before.png
  moved=
  for _ in $(seq 40); do
    shot view-desktop.png
    convert view-desktop.png -crop 64x64+$((W / 2 - 32))+$((H / 2 - 32)) +repage pointer-now.png
    [ "$(differ pointer-before.png pointer-now.png)" != 0 ] && { moved=1; break; }
    sleep 0.25
  done
  [ -n "$moved" ] || echo "weston's pointer did not show leaving the middle of the output"
else
  shot view-desktop.png
fi
start_orvanel dialog-view.log env WIN16_WINDIR="$work/win-window" "$orvanel" /c
if shows 0; then
  caption="Orvanel  -  Version 1.2  (Nov. 1994)"
  [ "$kind" != sway ] || [ "$window_title" = "$caption" ] || { echo "FAIL: the window's title is '$window_title', not '$caption'"; status=1; }
  press_key Alt_L+p
  press_key Alt_L+s
  shows 1 || true
  press_key Escape
  # A click on Notes... in the window lands on it on the screen: the window's pixels are the
  # screen's, offset by the part it shows.
  read -r _ _ vx vy < <(covered d0.txt)
  read -r wx wy <<<"$window_xy"
  if [ -n "$pointer_stuck" ]; then
    echo "weston's pointer did not follow the X server's: the click on Notes... is not checked there"
  else
    point_at $((wx + notes_x - vx)) $((wy + notes_y - vy))
    click
    point_at $((W - 1)) $((H - 1))
    # The title stays the caption of the window the message box is over.
    shows 2 && { [ "$kind" != sway ] || [ "$window_title" = "$caption" ] ||
      { echo "FAIL: over the message box the window's title is '$window_title', not '$caption'"; status=1; }; }
    press_key Return
    shows 3 || true
  fi
else
  cat dialog-view.log
fi
press_key Escape
wait_end 10
[ "$exit_code" = 1 ] || { echo "FAIL: Cancel did not end the dialog with 1 (got $exit_code)"; cat dialog-view.log; status=1; }

[ $status = 0 ] && echo PASS
exit $status
