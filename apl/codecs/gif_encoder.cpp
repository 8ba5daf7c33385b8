// GIF through giflib: palette pages of up to 8 bits as frames, each with its own colour
// table; several frames make an animation with the frame delay of the options.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>

#include "encoder.h"

namespace codecs {
namespace {

// Collects pages as frames and writes them out as one GIF in memory. AddFrame unpacks a page to
// one byte per pixel and keeps it with its palette and delay; Write later streams the kept frames
// through giflib, which calls Append to grow the output vector. Write needs at least one frame and
// leaves the frames unchanged, so it can be called again.
int Append(GifFileType* gif, const GifByteType* data, int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

// The smallest colour-table size giflib takes (a power of two from 2) that holds n colours.
int TableBits(size_t n) {
  // Counts of 0 to 2 give 1 bit, 5 gives 3 bits (8 entries) and 256 gives 8.
  int bits = 1;
  while ((size_t(1) << bits) < n) ++bits;
  return bits;
}

}  // namespace

int GifWriter::AddFrame(const PageView& page, const GifOptions& options,
                        const EncodeProgress& progress) {
  // GIF stores widths and heights in 16 bits.
  if (page.bpp > 8 || page.width > 0xFFFF || page.height > 0xFFFF) return IEP_ERR_PIXEL_FORMAT;
  Frame f;
  f.width = page.width;
  f.height = page.height;
  f.delay = options.frameDelay < 0 ? 0 : options.frameDelay;
  f.interlace = options.interlace != 0;
  f.palette = page.palette;
  // Multiplied as size_t, because 65535 by 65535 does not fit in an int.
  f.indices.resize(size_t(page.width) * size_t(page.height));
  for (int y = 0; y < page.height; ++y) {
    const uint8_t* row = page.Row(y);
    for (int x = 0; x < page.width; ++x)
      f.indices[size_t(y) * size_t(page.width) + size_t(x)] = page.Index(row, x);
    // Reports after every 64th row. Cancelling returns before the frame is stored, so the earlier
    // frames stay as they were.
    if ((y & 63) == 63 && !progress.Report(y + 1, page.height)) return IEP_ERR_CANCELLED;
  }
  frames_.push_back(std::move(f));
  return IEP_OK;
}

int GifWriter::Write(std::vector<uint8_t>& out) const {
  out.clear();
  if (frames_.empty()) return IEP_ERR_PARAM;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, Append, &error);
  if (!gif) return IEP_ERR_WRITE;
  int width = 0, height = 0;
  // The canvas takes the largest width and height separately: frames of 100x50 and 80x120 give
  // 100x120.
  for (const Frame& f : frames_) {
    width = std::max(width, f.width);
    height = std::max(height, f.height);
  }
  bool ok = true;
  // Must precede the screen descriptor, which writes the header with the version; the extensions
  // of an animation need the 89a form.
  EGifSetGifVersion(gif, frames_.size() > 1);
  ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK;
  if (ok && frames_.size() > 1) {
    // Loop for ever, as animations are shown.
    const GifByteType app[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    // Sub-block 1 followed by a 16-bit repeat count, where 0 means endless.
    const GifByteType loop[] = {1, 0, 0};
    ok = EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof app, app) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof loop, loop) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
  }
  for (const Frame& f : frames_) {
    if (!ok) break;
    const int bits = TableBits(f.palette.size());
    // Entries past the palette stay black: 5 colours get a table of 8.
    ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
    if (!map) {
      ok = false;
      break;
    }
    for (size_t i = 0; i < f.palette.size(); ++i)
      map->Colors[i] =
          GifColorType{f.palette[i].rgbRed, f.palette[i].rgbGreen, f.palette[i].rgbBlue};
    if (frames_.size() > 1) {
      GraphicsControlBlock gcb{};
      // Milliseconds to hundredths, rounded down: 45 becomes 4, and less than 10 becomes 0.
      gcb.DelayTime = f.delay / 10;
      // Has to be set, as the zeroed block would otherwise name index 0 as transparent.
      gcb.TransparentColor = NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      EGifGCBToExtension(&gcb, ext);
      ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext) == GIF_OK;
    }
    ok = ok && EGifPutImageDesc(gif, 0, 0, f.width, f.height, f.interlace, map) == GIF_OK;
    // The library has made its own copy of the table, so this one is released whether or not the
    // call succeeded.
    GifFreeMapObject(map);
    if (!ok) break;
    if (f.interlace) {
      // The four passes of an interlaced image: every 8th row from 0, from 4, every 4th from
      // 2, every 2nd from 1.
      static const int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4 && ok; ++pass)
        for (int y = kStart[pass]; y < f.height && ok; y += kStep[pass])
          ok = EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * size_t(f.width)]),
                           f.width) == GIF_OK;
    } else {
      for (int y = 0; y < f.height && ok; ++y)
        ok = EGifPutLine(gif, const_cast<GifPixelType*>(&f.indices[size_t(y) * size_t(f.width)]),
                         f.width) == GIF_OK;
    }
  }
  // Runs after a failure too, because it also frees the handle.
  if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
  if (!ok) out.clear();
  return ok ? IEP_OK : IEP_ERR_WRITE;
}

}  // namespace codecs
