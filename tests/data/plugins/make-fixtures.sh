#!/usr/bin/env bash
# Makes the codec test pictures and their reference decodes once; the results are checked in.
# Every reference comes from a tool independent of the plug-in: djpeg for JPEG, ImageMagick
# for the other formats. Run from this folder: ./make-fixtures.sh
set -euo pipefail
# The embedded colour profile is the sRGB profile of Debian's ghostscript data (libgs-common).
ICC=/usr/share/color/icc/ghostscript/srgb.icc
[ -r "$ICC" ] || { echo "needs $ICC (Debian package libgs-common)" >&2; exit 1; }
rm -rf ref && mkdir -p ref

# The source picture: a gradient with a circle, small enough to read in a hex dump.
convert -size 48x32 gradient:'#ff2000-#0020ff' -fill '#20e040' -draw 'circle 24,16 24,6' -depth 8 PNG24:base.png
convert base.png -depth 8 ref/base.ppm

# JPEG: colour with EXIF, GPS, XMP and an ICC profile; greyscale; CMYK; progressive; a larger
# one for the scaled decodes.
convert base.png -quality 92 -profile "$ICC" photo.jpg
exiftool -q -overwrite_original -Make=TestMaker -Model='Model 1' '-DateTimeOriginal=2004:10:06 12:34:56' \
  -GPSLatitude=35.5 -GPSLatitudeRef=N -XMP-dc:Title=Sample photo.jpg
djpeg -pnm photo.jpg > ref/photo.jpg.ppm
convert base.png -colorspace Gray -quality 90 grey.jpg
djpeg -pnm grey.jpg > ref/grey.jpg.pgm
convert base.png -colorspace CMYK -quality 95 cmyk.jpg
convert cmyk.jpg -colorspace sRGB -depth 8 ref/cmyk.jpg.ppm
convert base.png -interlace Plane -quality 85 progressive.jpg
djpeg -pnm progressive.jpg > ref/progressive.jpg.ppm
convert -size 320x240 gradient:'#ffffff-#102030' -fill '#c03030' -draw 'rectangle 40,40 200,180' \
  -fill '#3030c0' -draw 'circle 220,120 220,60' -quality 90 scaled.jpg
for s in 1/2 3/8 1/4 1/8; do djpeg -pnm -scale $s scaled.jpg > "ref/scaled.jpg.${s/\//of}.ppm"; done

# PNG: true colour, palette, alpha, 16-bit grey and colour, interlaced.
cp base.png rgb.png
convert base.png -colors 16 PNG8:palette.png
convert palette.png -depth 8 ref/palette.png.ppm
convert base.png -alpha set -channel A -fx 'i/w' +channel PNG32:alpha.png
convert alpha.png -background white -flatten -alpha off -depth 8 ref/alpha.png.ppm
convert base.png -colorspace Gray -depth 16 -define png:color-type=0 -define png:bit-depth=16 grey16.png
convert grey16.png -depth 16 ref/grey16.png.pgm
convert base.png -depth 16 PNG48:rgb16.png
convert rgb16.png -depth 16 ref/rgb16.png.ppm
convert rgb16.png -depth 8 ref/rgb16.png.8bit.ppm
convert base.png -interlace PNG PNG24:interlaced.png

# TIFF: three pages of different sizes and kinds, 16-bit colour, tiles, an ICC profile.
convert base.png \( base.png -rotate 90 \) \( base.png -colorspace Gray -resize 16x16! \) -compress lzw pages.tif
for i in 0 1 2; do convert "pages.tif[$i]" "ref/pages.tif.$i.ppm"; done
convert base.png -depth 16 -compress zip rgb16.tif
convert rgb16.tif -depth 16 ref/rgb16.tif.ppm
tiffcp -t -w 16 -l 16 pages.tif,0 tiled.tif
convert base.png -profile "$ICC" icc.tif
# A palette page taller than one band of the library's RGBA reader, in tiles.
convert -size 40x150 gradient:'#ff0000-#0000ff' -fill '#ffff00' -draw 'circle 20,75 20,60' -colors 16 \
  -type Palette -define tiff:tile-geometry=16x16 palette.tif
convert palette.tif -depth 8 ref/palette.tif.ppm

# GIF: one frame with its palette, an optimised animation (sub-rectangles, transparency),
# an interlaced one.
convert base.png -colors 32 single.gif
convert single.gif -depth 8 ref/single.gif.ppm
convert -delay 20 base.png \( base.png -fill '#ffffff' -draw 'rectangle 4,4 12,12' \) \
  \( base.png -fill '#000000' -draw 'rectangle 30,20 40,28' \) -loop 0 -layers Optimize anim.gif
convert anim.gif -coalesce -background white -alpha remove -depth 8 ref/anim.gif.%d.ppm
convert base.png -colors 64 -interlace GIF interlaced.gif
convert interlaced.gif -depth 8 ref/interlaced.gif.ppm

# BMP: 24, 8, 4 and 1 bits, run-length 8 bits, 16 bits 5-6-5, 32 bits with masks, top-down.
convert base.png BMP3:bmp24.bmp
convert base.png -colors 100 -type Palette -compress none BMP3:bmp8.bmp
convert bmp8.bmp -depth 8 ref/bmp8.bmp.ppm
convert base.png -colors 8 -type Palette -depth 4 BMP3:bmp4.bmp
convert bmp4.bmp -depth 8 ref/bmp4.bmp.ppm
convert base.png -monochrome BMP3:bmp1.bmp
convert bmp1.bmp -depth 8 ref/bmp1.bmp.ppm
convert base.png -colors 16 -type Palette -compress RLE BMP3:rle8.bmp
convert rle8.bmp -depth 8 ref/rle8.bmp.ppm
convert base.png -define bmp:subtype=RGB565 BMP:bmp565.bmp
convert bmp565.bmp -depth 8 ref/bmp565.bmp.ppm
convert base.png -alpha set -define bmp:format=bmp4 BMP:bmp32.bmp
/usr/bin/python3 - <<'PY'
import struct
d = bytearray(open('bmp24.bmp', 'rb').read())
off = struct.unpack_from('<I', d, 10)[0]
w, h = struct.unpack_from('<ii', d, 18)
stride = (w * 3 + 3) // 4 * 4
rows = [d[off + i * stride: off + (i + 1) * stride] for i in range(h)]
struct.pack_into('<i', d, 22, -h)
d[off:off + stride * h] = b''.join(reversed(rows))
open('topdown.bmp', 'wb').write(d)
# A header that claims far more pixels than the file holds.
lying = bytearray(open('bmp24.bmp', 'rb').read()[:200])
struct.pack_into('<ii', lying, 18, 4000, 4000)
open('lying.bmp', 'wb').write(lying)
PY

# WebP: lossy, lossless with alpha, animated.
convert base.png -quality 80 lossy.webp
convert lossy.webp -depth 8 ref/lossy.webp.ppm
convert alpha.png -define webp:lossless=true lossless.webp
convert lossless.webp -background white -flatten -alpha off -depth 8 ref/lossless.webp.ppm
convert -delay 20 base.png \( base.png -negate \) -loop 0 anim.webp

# Deep samples that are not multiples of 257, so dropping them to 8 bits must round, not cut;
# the references keep all 16 bits (colour, and the alpha on its own).
convert -size 48x32 gradient:'#ff2000-#0020ff' -fill '#20e040' -draw 'circle 24,16 24,6' -depth 16 PNG48:deep16.png
convert deep16.png -depth 16 ref/deep16.ppm
convert deep16.png -alpha set -channel A -fx 'i/w' +channel -depth 16 PNG64:deepalpha16.png
convert deepalpha16.png -alpha off -depth 16 ref/deepalpha16.ppm
convert deepalpha16.png -alpha extract -depth 16 ref/deepalpha16.alpha.pgm
convert deep16.png -colorspace Gray -depth 16 -define png:color-type=0 -define png:bit-depth=16 deepgrey16.png
convert deepgrey16.png -depth 16 ref/deepgrey16.pgm
convert deep16.png -depth 16 -compress zip deep16.tif
convert deepgrey16.png -alpha set -channel A -fx 'i/w' +channel -depth 16 -define png:color-type=4 -define png:bit-depth=16 deepgreyalpha16.png
convert deepgreyalpha16.png -alpha off -depth 16 ref/deepgreyalpha16.pgm
convert deepgreyalpha16.png -alpha extract -depth 16 ref/deepgreyalpha16.alpha.pgm
convert deepalpha16.png -depth 16 -compress zip deepalpha16.tif
# CMYK TIFF; its ink samples as ImageMagick reads them, four grey samples per pixel.
convert base.png -colorspace CMYK -depth 8 -compress lzw cmyk.tif
{ printf 'P5\n192 32\n255\n'; convert cmyk.tif -depth 8 cmyk:-; } > ref/cmyk.tif.inks.pgm
convert cmyk.tif -colorspace sRGB -depth 8 ref/cmyk.tif.ppm
# BMP, 32 bits with an alpha mask and real transparency.
convert alpha.png -define bmp:format=bmp4 BMP:bmpalpha.bmp
convert bmpalpha.bmp -background white -flatten -alpha off -depth 8 ref/bmpalpha.bmp.ppm

# Complete pictures without their last bytes: the GIF trailer, the PNG end chunk, the JPEG
# end marker.
head -c -1 anim.gif > notrailer.gif
head -c -1 single.gif > notrailer1.gif
head -c -12 rgb.png > noend.png
head -c -2 photo.jpg > noeoi.jpg

# Bad files: cut in half, empty, not a picture.
head -c $(( $(stat -c %s photo.jpg) / 2 )) photo.jpg > truncated.jpg
head -c $(( $(stat -c %s rgb.png) / 2 )) rgb.png > truncated.png
head -c $(( $(stat -c %s pages.tif) / 3 )) pages.tif > truncated.tif
head -c $(( $(stat -c %s single.gif) / 2 )) single.gif > truncated.gif
head -c $(( $(stat -c %s lossy.webp) / 2 )) lossy.webp > truncated.webp
: > empty.jpg
printf 'This is not a picture at all.\n' > text.png

# EXIF orientation: one upright picture of four coloured quarters (red, green over blue,
# yellow), stored as a camera stores it for each of the eight orientations, the tag written
# by exiftool; and a TIFF whose two pages carry tags of their own (6 and 3).
mkdir -p orientation
convert \( -size 32x24 xc:'#ff0000' -size 32x24 xc:'#00ff00' +append \) \
  \( -size 32x24 xc:'#0000ff' -size 32x24 xc:'#ffff00' +append \) -append orientation/upright.png
stored=("" "" "-flop" "-rotate 180" "-flip" "-transpose" "-rotate 270" "-transverse" "-rotate 90")
for o in 1 2 3 4 5 6 7 8; do
  # shellcheck disable=SC2086
  convert orientation/upright.png ${stored[$o]} -sampling-factor 1x1 -quality 95 "orientation/o$o.jpg"
  exiftool -q -overwrite_original "-Orientation#=$o" "orientation/o$o.jpg"
done
convert orientation/upright.png -rotate 270 -compress none orientation/page0.tif
convert orientation/upright.png -rotate 180 -compress none orientation/page1.tif
tiffcp orientation/page0.tif orientation/page1.tif orientation/pages.tif
tiffset -d 0 -s 274 6 orientation/pages.tif
tiffset -d 1 -s 274 3 orientation/pages.tif
rm orientation/page0.tif orientation/page1.tif
