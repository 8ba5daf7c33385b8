#!/usr/bin/env bash
# Makes the colour-manager test pictures once; the results are checked in. Two cameras' cards
# hold a picture of the same name, one with an sRGB profile embedded, one with an AdobeRGB
# profile (Debian icc-profiles-free). Run from this folder: ./make-fixtures.sh
set -euo pipefail
ICC=/usr/share/color/icc
for p in "$ICC/sRGB.icc" "$ICC/compatibleWithAdobeRGB1998.icc"; do
  [ -r "$p" ] || { echo "needs $p (Debian package icc-profiles-free)" >&2; exit 1; }
done
mkdir -p cardA cardB
# -profile on a picture without a profile embeds it without converting the pixels.
convert -size 16x8 gradient:'#ff4020-#2040ff' -quality 95 -profile "$ICC/sRGB.icc" cardA/IMG_0001.JPG
convert -size 16x8 gradient:'#ff4020-#2040ff' -quality 95 \
  -profile "$ICC/compatibleWithAdobeRGB1998.icc" cardB/IMG_0001.JPG
convert -size 16x8 gradient:'#ff4020-#2040ff' -quality 95 plain.jpg
