#!/usr/bin/env bash
# Draws docs/screen-depths.png: one photo as the saver shows it on a true-colour screen, on a
# 256-colour palette screen and on a 16-colour VGA screen, side by side, each taken from a
# headless run of the saver. The top row is the photo as a 24-bit bitmap (what orvanel-import
# writes), the bottom row as a 256-colour bitmap with its own palette (as pictures of 1994 were).
#   tools/make-depth-figure.sh <orvanel binary of a build> <photo> [out.png]
set -euo pipefail
orvanel=$1
photo=$2
out=${3:-$(dirname "$0")/../docs/screen-depths.png}
# The saver's settings names, as the build of that orvanel read them from the program.
. "$(dirname "$orvanel")/saver_names.sh"
convert -version | grep -q ImageMagick || { echo "make-depth-figure: convert is not ImageMagick" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/win"
convert "$photo" -resize 320x320 -type TrueColor BMP3:"$work/win/true.bmp"
convert "$photo" -resize 320x320 -colors 256 -type Palette BMP3:"$work/win/palette.bmp"
rows=()
for picture in true palette; do
  tiles=()
  for bits in 24 8 4; do
    printf '[%s]\n%s=10\n%s=%s.bmp\n%s=\n' "$ORVANEL_SAVER_SECTION" "$ORVANEL_SPEED_KEY" \
      "${ORVANEL_LIST_KEY_FORMAT/\%d/1}" "$picture" "${ORVANEL_LIST_KEY_FORMAT/\%d/2}" >"$work/win/$ORVANEL_SETTINGS_FILE"
    printf 'wait 10000\nshot %s\nkey SPACE\n' "$work/$picture-$bits.png" >"$work/steps.txt"
    WIN16_DISPLAY=headless WIN16_SCREEN=640x480x$bits WIN16_WINDIR="$work/win" WIN16_SCRIPT="$work/steps.txt" \
      "$orvanel" /s
    # The picture is centred on the 640 x 480 screen.
    w=$(identify -format %w "$work/win/$picture.bmp")
    h=$(identify -format %h "$work/win/$picture.bmp")
    convert "$work/$picture-$bits.png" -crop "${w}x${h}+$(((640 - w) / 2))+$(((480 - h) / 2))" +repage \
      "$work/tile-$picture-$bits.png"
    tiles+=(-label "$([ "$picture" = true ] && echo "24-bit file" || echo "256-colour file"), ${bits}-bit screen" "$work/tile-$picture-$bits.png")
  done
  montage "${tiles[@]}" -tile 3x1 -geometry +4+4 -background white "$work/row-$picture.png"
  rows+=("$work/row-$picture.png")
done
convert "${rows[@]}" -append +repage -depth 8 "$out"
echo "wrote $out"
