#!/bin/sh
# Remakes the icon fixtures with ImageMagick: a 16x16 8-bit image first, then a 16x16 32-bit
# one (mid-grey 128 opaque, a white pixel at (1,0), a half-transparent pixel at (2,0), the
# lower right quarter fully transparent); and a file whose 32-bit image is 32x32 only.
set -e
cd "$(dirname "$0")"
tmp=$(mktemp -d)
convert -size 16x16 xc:gray +noise Random -colors 200 -type Palette png8:"$tmp/p8.png"
# The 32-bit image as raw RGBA: ImageMagick's drawing would blend the clear pixels away.
/usr/bin/python3 -c '
import sys
px = bytearray()
for y in range(16):
    for x in range(16):
        if x >= 8 and y >= 8: px += bytes((0, 0, 0, 0))
        elif (x, y) == (1, 0): px += bytes((255, 255, 255, 255))
        elif (x, y) == (2, 0): px += bytes((200, 100, 50, 128))
        else: px += bytes((128, 128, 128, 255))
sys.stdout.buffer.write(px)' > "$tmp/p32.rgba"
convert -size 16x16 -depth 8 rgba:"$tmp/p32.rgba" PNG32:"$tmp/p32.png"
convert -size 32x32 xc:'rgba(10,20,30,1.0)' PNG32:"$tmp/p32big.png"
convert "$tmp/p8.png" "$tmp/p32.png" mixed-8-and-32.ico
convert "$tmp/p8.png" "$tmp/p32big.png" no-16-in-32.ico
rm -r "$tmp"
