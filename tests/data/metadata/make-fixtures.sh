#!/usr/bin/env bash
# Makes the EXIF test pictures once; the results are checked in. ImageMagick draws them,
# exiftool tags them, and the exiv2 tool writes the one comment exiftool cannot: Shift-JIS
# bytes behind the "JIS" code. Run from this folder: ./make-fixtures.sh
set -euo pipefail
convert -size 16x16 xc:'#336699' -quality 90 base.jpg

# A camera's usual settings: 1/250 s, f/2.8, ISO 200, flash fired in auto mode (0x19), a GPS
# latitude of 35/1 30/1 0/1 and a plain ASCII comment.
cp base.jpg exif.jpg
exiftool -q -overwrite_original -Make='Maker Co' -Model='Model 7' -ExposureTime=1/250 \
  -FNumber=2.8 -ISO=200 -EXIF:Flash#=25 -GPSLatitude=35.5 -GPSLatitudeRef=N \
  '-DateTimeOriginal=2024:05:06 07:08:09' -UserComment='Plain words' exif.jpg

# A comment outside ASCII: exiftool writes it as UTF-16 in the file's (big-endian) order.
cp base.jpg unicode.jpg
exiftool -q -overwrite_original -Make='Maker Co' -UserComment='攝影 ok' unicode.jpg

# A Shift-JIS comment.
cp base.jpg jis.jpg
{
  printf 'set Exif.Photo.UserComment charset=Jis '
  printf '日本語 test' | iconv -f UTF-8 -t CP932
  echo
} > jis.cmd
exiv2 -m jis.cmd jis.jpg
rm -f jis.cmd
# A picture without metadata, into which the maker-note tests write their own EXIF block.
mv base.jpg plain.jpg
