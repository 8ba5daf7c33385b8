/*
 * Turns one page of a decoder plug-in's image into a bitmap, either in one call or band by band.
 * Decode takes the whole page from the plug-in and then shrinks, reduces and gamma-corrects it in
 * FinishDecode. Start instead prepares a scaler, a colour reducer and an empty result bitmap, and
 * repeated Step calls pull lines from the plug-in through those stages into its rows. Both routes
 * begin with Reset, which also ends an earlier decode. The decoding side works on state_, and
 * Publish copies it under a mutex to published_, which painters read through Snapshot.
 */
#include "plugins/image/page_decode.h"

#include <malloc.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <new>

#include "imaging/colour/reduce_colors.h"
#include "imaging/pixel_format.h"
#include "imaging/resize.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/interface_pixels.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

namespace plugins {

using imaging::Dib;
using imaging::RGBQUAD;

// ---- what painters read ------------------------------------------------------------------

int DecodeSnapshot::Progress(bool wholeImage) const {
  // Progress runs from 0 to 10000. A vector page without an active band decode arrived whole, so
  // it counts as finished.
  if (vector && !active) return 10000;
  if (passCount == 2) {
    // Two passes share the scale, decoding taking the first half and mapping to the chosen colours
    // the second. With 50 of 200 rows mapped this gives 5000 + 50 * 5000 / 200 = 6250. The max
    // keeps the divisor above zero before a result height is known.
    if (pass == 2) return 5000 + MulDiv(rowsMapped, 5000, std::max(1, resultHeight));
    return pageProgress / 2;
  }
  return wholeImage ? imageProgress : pageProgress;
}

// Returns a copy made under the lock, so a painter works from one consistent state while decoding
// goes on.
DecodeSnapshot DecodeSession::Snapshot() const {
  std::lock_guard lock(publishedMutex_);
  return published_;
}

void DecodeSession::Publish() {
  bool grown = false;
  {
    std::lock_guard lock(publishedMutex_);
    // The comparison has to come before the assignment, which would make both areas equal.
    grown = !(published_.filled == state_.filled);
    published_ = state_;
  }
  // The callback runs after the lock is released, so a callback that takes a Snapshot does not
  // wait on a lock held here. An emptied area, as after Reset, is not announced.
  if (grown && areaFilled_ && !state_.filled.IsEmpty()) areaFilled_(state_.filled);
}

// ---- helpers ---------------------------------------------------------------------------

namespace {

// Gives the length of a DIB row with its padding: 10 pixels of 24 bits take 30 bytes, padded to
// 32.
int BytesPerLine(int pixels, int bits) {
  return int(imaging::DibStride64(pixels, bits));
}

// Widens a line of 1, 4, 8 (through the palette), 16 (5-5-5) or 24 bits to 24 bits.
const BYTE* WidenTo24(const BYTE* line, int bits, int n, const RGBQUAD* palette, BYTE* out) {
  switch (bits) {
    // No copy is made here and out stays untouched, so callers must go on with the returned
    // pointer and not with out.
    case 24:
      return line;
    case 16:
      imaging::Row555To24(line, out, n);
      return out;
    case 8:
      imaging::Row8To24(line, out, n, palette);
      return out;
    case 4:
      imaging::Row4To24(line, out, n, palette);
      return out;
    case 1:
      imaging::Row1To24(line, out, n, palette);
      return out;
    default:
      return nullptr;
  }
}

// These are the depths WidenTo24 can read. StartBands and RowTarget::Prepare refuse others, while
// 32 and 64 bits can still arrive in a packed block through DecodeWhole.
bool SupportedLineDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24;
}

// Swaps rows from the outside inwards through one spare row. With 5 rows it swaps 0 with 4 and 1
// with 3, and the middle row stays where it is.
void FlipRows(BYTE* bits, int stride, int height) {
  std::vector<BYTE> swap(static_cast<size_t>(stride));
  for (int a = 0, b = height - 1; a < b; ++a, --b) {
    BYTE* ra = bits + size_t(a) * size_t(stride);
    BYTE* rb = bits + size_t(b) * size_t(stride);
    std::memcpy(swap.data(), ra, size_t(stride));
    std::memcpy(ra, rb, size_t(stride));
    std::memcpy(rb, swap.data(), size_t(stride));
  }
}

}  // namespace

// Makes out a view of a header, colour table and rows that lie one after another in block. Nothing
// is copied and out owns neither part, so the block must outlive out and the caller still has to
// free it. On failure out is left emptied. The block itself may be changed: top-down rows are
// turned over and 64-bit pixels may be reordered.
bool WrapPackedDib(void* block, size_t size, Dib& out) {
  out.Free();
  if (!block || size < sizeof(imaging::BITMAPINFOHEADER)) return false;
  auto* base = static_cast<BYTE*>(block);
  auto* h = reinterpret_cast<imaging::BITMAPINFOHEADER*>(base);
  const int bpp = h->biBitCount;
  // The lowest 32-bit height is refused because its positive counterpart does not fit in a LONG,
  // and the height is negated further down.
  if (h->biSize < 40 || h->biSize > size || h->biWidth <= 0 || h->biHeight == 0 ||
      h->biHeight == LONG(0x80000000))
    return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32 && bpp != 64)
    return false;
  // The rows start after the header and four bytes per colour. An 8-bit page of 100 by 50 with a
  // 40-byte header and 256 colours has its rows at 40 + 1024 = 1064 and needs 1064 + 100 * 50 =
  // 6064 bytes in all.
  const int64_t colours = imaging::GetDibColorCount(h);
  const int64_t offset = int64_t(h->biSize) + colours * 4;
  const int64_t height = h->biHeight < 0 ? -int64_t(h->biHeight) : h->biHeight;
  const int64_t stride = imaging::DibStride64(h->biWidth, bpp);
  if (offset + stride * height > int64_t(size) || stride * height > imaging::kMaxDibImageBytes)
    return false;
  BYTE* rows = base + offset;
  if (h->biHeight < 0) {
    // The library's images are bottom-up: turn a top-down page over where it lies.
    FlipRows(rows, int(stride), int(height));
    // The sign changes together with the rows, so header and pixels agree on which row comes
    // first.
    h->biHeight = LONG(height);
  }
  // The reordering happens in place and the compression field keeps its value, so wrapping the
  // same block a second time would swap its pixels again.
  if (bpp == 64 && h->biCompression == PI_BI_RGB64)
    SwapRgb64Order(rows, rows, size_t(stride), int(h->biWidth), int(height));
  out.header = h;
  out.bits = rows;
  out.ownsHeader = 0;
  out.ownsBits = 0;
  return true;
}

// Rasterises the SVG text to a new 24-bit Dib that the caller owns. Empty text, a size of zero or
// less, or text that Qt cannot read gives null.
Dib* RenderSvg(const std::string& svg, int width, int height) {
  if (svg.empty() || width <= 0 || height <= 0) return nullptr;
  QByteArray bytes(svg.data(), qsizetype(svg.size()));
  QBuffer buffer(&bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buffer, "svg");
  // Set before read, so that the drawing is rasterised at the target size instead of being
  // stretched as pixels afterwards.
  reader.setScaledSize(QSize(width, height));
  const QImage picture = reader.read();
  if (picture.isNull()) return nullptr;
  auto dib = std::make_unique<Dib>();
  dib->Create(width, height, 24);
  if (dib->IsEmpty()) return nullptr;
  // Drawn over the window colour (white) straight into the rows, through a mirrored painter
  // because the rows are stored bottom-up.
  QImage rows(dib->bits, width, height, dib->GetStride(), QImage::Format_BGR888);
  rows.fill(Qt::white);
  QPainter painter(&rows);
  // Together these two send y to height - y. The picture's top edge lands at the end of the
  // memory, where a bottom-up image keeps its top row.
  painter.translate(0, height);
  painter.scale(1, -1);
  painter.drawImage(QRect(0, 0, width, height), picture);
  // The painter draws into memory that belongs to the Dib and is merely borrowed by rows, so it
  // has to finish before the Dib is handed out.
  painter.end();
  return dib.release();
}

// ---- DecodeSession -----------------------------------------------------------------------

DecodeSession::DecodeSession(ID_PlugIn* decoder, IDP_HIMAGE handle)
    : decoder_(decoder), handle_(handle) {}

// Reset stops a running decode and returns the decoder's block. The state it publishes has an
// empty area, so areaFilled_ is not called from here.
DecodeSession::~DecodeSession() {
  Reset();
}

namespace {

// Blocks made by a decoder go back through the host's own free function when the plug-in manager
// offers one, otherwise through the C heap. Null is accepted, so callers need not test optional
// outputs.
void FreeHostBlock(ID_PlugIn* decoder, void* block) {
  if (!block) return;
  const PI_HostInfoS* host =
      decoder && decoder->manager() ? decoder->manager()->HostInfo() : nullptr;
  if (host && host->hostFree)
    host->hostFree(block);
  else
    std::free(block);
}

// The host's allocator is the C heap, so the block's usable size bounds what its header may
// describe.
size_t HostBlockSize(void* block) {
  // A null block counts as zero bytes, which WrapPackedDib refuses.
  return block ? malloc_usable_size(block) : 0;
}

}  // namespace

// Brings the session back to its idle state and may be called repeatedly. The request, the source
// size and the working palette keep their old values, because DecodeWhole and StartBands set what
// they need from these afterwards.
void DecodeSession::Reset() {
  // Stop is owed just when PageDecodeStart succeeded. An emulated band decode has nothing open in
  // the decoder.
  if (started_ && decoder_) decoder_->PageDecodeStop(handle_);
  started_ = false;
  retiredPalettes_.clear();
  bitmap_.reset();
  palette_.reset();
  metafile_.reset();
  dib_.reset();
  resultBits_ = nullptr;
  resultStride_ = 0;
  resultDepth_ = 0;
  resampler_.reset();
  fast_ = false;
  gamma_.reset();
  reducer_.reset();
  optimized_.reset();
  widenForReducer_ = false;
  // A plain handle, unlike the owning members above, so it is deleted by hand. The null in
  // intermediateBits_ also tells the row writers that no 24-bit copy is kept.
  if (intermediate_) imaging::DeleteObject(intermediate_);
  intermediate_ = nullptr;
  intermediateBits_ = nullptr;
  buffer1_.clear();
  buffer2_.clear();
  wide_.clear();
  lastLine_.clear();
  rowsDelivered_ = 0;
  paletteBuilt_ = false;
  state_ = DecodeSnapshot{};
  // emulated_ points into emulatedBlock_, so the view is dropped before the block is freed.
  emulated_.Free();
  FreeHostBlock(decoder_, emulatedBlock_);
  emulatedBlock_ = nullptr;
  emulatedRow_ = 0;
  pageCount_ = 1;
  layout_ = IDP_BandLayoutS{};
  Publish();
}

// Reads request_, which must be set first. StartBands calls this before it replaces missing sizes,
// so the decoder sees the width and height as the caller gave them.
void DecodeSession::FillDecoderParams(IDP_DecodeParamsS& params) const {
  params = IDP_DecodeParamsS{};
  params.flags = request_.raw ? IDP_DECODE_RAW : 0;
  params.page = request_.page;
  params.width = request_.width;
  params.height = request_.height;
  params.hint = request_.decoderHint;
  params.progress = request_.progress;
  params.progressContext = request_.progressContext;
}

// ---- one-call decode -------------------------------------------------------------------

ImageResult DecodeSession::Decode(const DecodeRequest& request) {
  // The result is published after failures too, so that painters do not go on with the state of
  // the page before.
  const ImageResult rc = DecodeWhole(request);
  Publish();
  return rc;
}

namespace {

// The host's side of a decode straight into its rows: a bottom-up Dib whose pixels the decoder
// writes (only the row padding is cleared first).
struct RowTarget {
  IDP_RowTargetS abi{};
  Dib page;

  RowTarget() {
    // The decoder hands this pointer back to Prepare, so a RowTarget has to stay at the address
    // where it was built until the decode call returns.
    abi.prepare = &RowTarget::Prepare;
    abi.context = this;
  }

  // Called by the decoder once it knows the page's size and depth. It creates the page and returns
  // its top row, or null to refuse the layout.
  static uint8_t* Prepare(void* context, const IDP_BandLayoutS* layout, int64_t* rowStep) {
    auto* self = static_cast<RowTarget*>(context);
    if (!layout || !rowStep || !self->page.IsEmpty()) return nullptr;  // one page per decode
    const int w = layout->width, h = layout->height, bits = layout->bitsPerPixel;
    if (w <= 0 || h <= 0 || !SupportedLineDepth(bits) ||
        imaging::DibStride64(w, bits) * h > imaging::kMaxDibImageBytes)
      return nullptr;
    // The colour table gets its full size here, 16 entries for 4 bits, because the number of
    // colours really used is read later in TakePalette.
    self->page.Create(w, h, bits, bits <= 8 ? 1 << bits : 0);
    if (self->page.IsEmpty()) return nullptr;
    *rowStep = -int64_t(self->page.GetStride());
    // The top row lies last in memory, so the step to the next row down is negative: -300 for 100
    // pixels of 24 bits.
    return self->page.RowFromTop(0);
  }

  // The colour table the decoder reported once it finished.
  void TakePalette() {
    const int bits = page.GetBitCount();
    if (page.IsEmpty() || bits > 8) return;
    // The count comes from the decoder and is held to the table's size, so 300 colours reported
    // for an 8-bit page copy 256.
    const int count = std::clamp(int(abi.layout.colorCount), 0, 1 << bits);
    std::memcpy(page.GetPalette(), abi.layout.palette, size_t(count) * sizeof(RGBQUAD));
    // A partial table is noted in the header. With no colours or a full table the header stays as
    // Create left it.
    if (count > 0 && count < (1 << bits)) page.header->biClrUsed = DWORD(count);
  }
};

}  // namespace

ImageResult DecodeSession::DecodeWhole(const DecodeRequest& request) {
  Reset();
  request_ = request;
  IDP_DecodeParamsS params;
  FillDecoderParams(params);
  {
    // Straight into rows of our own when the decoder can; else its packed block below.
    RowTarget target;
    // The first choice, as it needs no packed block. The decoder calls Prepare during this call
    // and writes its pixels into target.page.
    const ImageResult direct = FromDecoder(decoder_->PageDecodeInto(handle_, &params, &target.abi));
    // As with the packed block, a decode that failed gives no picture.
    if (!target.page.IsEmpty() && direct == kImageOk) {
      target.TakePalette();
      return FinishDecode(target.page, direct);
    }
    // Just the answer "not implemented" leads on to the packed block. Other errors are returned as
    // they are, and a success that brought no page counts as a failure.
    if (direct != kImageNotImplemented) return direct < 0 ? direct : kImageFailed;
  }
  IDP_PageOutputS output{};
  const ImageResult result = FromDecoder(decoder_->PageDecode(handle_, &params, &output));
  // The text is copied into the session before its block goes back to the host. A page can bring
  // an SVG, a packed bitmap or both.
  if (output.svg) {
    metafile_.reset(new (std::nothrow) VectorPicture{std::string(output.svg)});
    state_.vector = true;
    FreeHostBlock(decoder_, output.svg);
  }

  Dib page;
  std::unique_ptr<Dib> rendered;
  if (output.dib) {
    emulatedBlock_ = output.dib;  // freed by Reset or below
    if (!WrapPackedDib(output.dib, HostBlockSize(output.dib), page)) {
      FreeHostBlock(decoder_, emulatedBlock_);
      emulatedBlock_ = nullptr;
      return result < 0 ? result : kImageFailed;
    }
  } else if (metafile_ && (request_.flags & kRequestRenderVector)) {
    // Reached when the page is a drawing alone and the caller wants pixels. Without that flag the
    // drawing itself is the outcome.
    IDP_PageInfoS info{};
    const ImageResult rc = FromDecoder(decoder_->GetPageInfo(handle_, request_.page, &info));
    if (rc != 0) return rc;
    // Oversampling draws at four times the size and leaves the shrinking to FinishDecode. A 200 by
    // 100 page is drawn at 800 by 400 and averaged down if the request names 200 by 100.
    const int scale = (request_.flags & kRequestOversampleVector) ? 4 : 1;
    rendered.reset(RenderSvg(metafile_->svg, info.width * scale, info.height * scale));
    if (!rendered) return result;
  }
  if (page.IsEmpty() && !rendered) {
    // A drawing without pixels is a valid outcome, so the decoder's own result stands.
    if (metafile_) return result;
    // The decoder's own reason (a cancel, a file it cannot read) says more than "nothing".
    return result < 0 ? result : kImageFailed;
  }
  const ImageResult rc = FinishDecode(rendered ? *rendered : page, result);
  // The view goes first, because it points into the block freed next.
  page.Free();
  FreeHostBlock(decoder_, emulatedBlock_);
  emulatedBlock_ = nullptr;
  return rc;
}

// Applies the request to a complete page and makes it the session's bitmap. The order matters:
// shrinking averages full colours, so it comes before the reduction to fewer colours. If all of it
// succeeds, the decoder's own result is handed back.
ImageResult DecodeSession::FinishDecode(Dib& page, ImageResult decoderResult) {
  IDP_PageInfoS info{};
  const ImageResult rc = FromDecoder(decoder_->GetPageInfo(handle_, request_.page, &info));
  if (rc != 0) return rc;

  // The latest processed copy. The page itself is this session's to change: rows decoded
  // for it, or the decoder's block, which is freed after.
  std::unique_ptr<Dib> owned;
  Dib* current = &page;
  // Setting owned deletes the copy before it, so next must be a finished image that no longer
  // needs its source.
  auto replace = [&](Dib* next) {
    owned.reset(next);
    current = next;
  };
  if (!request_.raw) {
    const int width = request_.width > 0 ? request_.width : current->GetWidth();
    const int height = request_.height > 0 ? request_.height : current->GetHeight();
    // A page that exceeds the request in neither direction keeps its size, so a small picture is
    // not enlarged here.
    if (current->GetWidth() > width || current->GetHeight() > height) {
      int method = imaging::kResizeArea;
      const bool deepOrGrey =
          current->GetBitCount() > 8 || (current->GetBitCount() == 8 && current->IsGrayscale());
      // Nearest-pixel scaling is kept to deep or grey pages, even for a quick request. The
      // sharpening test divides whole numbers: 4000 / 1000 is 4 and sharpens, 3900 / 1000 is 3 and
      // does not. It uses the page's own size, so a page the decoder has already shrunk still
      // counts as strongly reduced.
      if ((request_.flags & kRequestQuick) && deepOrGrey)
        method = imaging::kResizeNearest;
      else if (info.width / width > 3 || info.height / height > 3)
        method = imaging::kResizeAreaSharpen;
      Dib* resized = imaging::ResizeDib(current, width, height, method);
      if (!resized) return kImageFailed;
      replace(resized);
    }
    int ditherMode = request_.ditherMode;
    // A palette variant does without mode 3, so at 8 bits it is reduced to 240 colours and not to
    // 236.
    if ((request_.flags & kRequestPaletteVariant) && ditherMode == 3) ditherMode = 2;
    if (request_.bitsPerPixel < current->GetBitCount() ||
        (request_.flags & kRequestPaletteVariant)) {
      const int colours = request_.bitsPerPixel == 8 ? (ditherMode == 3 ? 236 : 240) : 0;
      Dib* reduced = imaging::ReduceDibColors(current, ditherMode, request_.bitsPerPixel, colours);
      if (!reduced) return kImageFailed;
      replace(reduced);
    }
    // Without an earlier copy, current is the page itself and is changed in place.
    if (request_.gamma != 1.0) {
      imaging::GammaTable table;
      table.SetGamma(request_.gamma);
      current->ApplyGamma(table);
    }
  }

  // These formats end up in dib_ and leave bitmap_ null. They are copied because DecodeWhole
  // returns the decoder's block straight after this call.
  const int format = current->GetPixelFormat();
  if (format == imaging::kFormatRgb64 || format == imaging::kFormatGrey16Bit) {
    std::unique_ptr<Dib> deep(new (std::nothrow) Dib);
    if (!deep) return kImageFailed;
    deep->Copy(*current);
    if (deep->IsEmpty()) return kImageFailed;
    dib_ = std::move(deep);
    return decoderResult;
  }
  // Palette, depth and size are read before ReleaseToDIBSection, which hands the rows over to the
  // bitmap.
  if (current->GetBitCount() <= 8) palette_.reset(current->CreatePalette());
  resultDepth_ = current->GetBitCount();
  state_.filled = RECT{0, 0, LONG(current->GetWidth()), LONG(current->GetHeight())};
  // Rows decoded or processed here become the bitmap as they are: a large page is not copied.
  bitmap_.reset(current->ReleaseToDIBSection());
  // Takes back the palette and the filled area, so the next Publish does not announce pixels that
  // have no bitmap.
  if (!bitmap_) {
    palette_.reset();
    state_.filled = RECT{};
    return kImageFailed;
  }
  imaging::DIBSECTION ds;
  imaging::GetDibSection(bitmap_.get(), &ds);
  resultBits_ = ds.bits;
  resultStride_ = ds.widthBytes;
  state_.pageProgress = 10000;
  state_.imageProgress = 10000;
  return decoderResult;
}

// ---- band decode: start ------------------------------------------------------------------

ImageResult DecodeSession::StartEmulation(IDP_DecodeParamsS& params) {
  // Stands in for a decoder that cannot deliver bands: the page is decoded whole here, and
  // NextBand then serves its rows one at a time.
  IDP_PageOutputS output{};
  const ImageResult rc = FromDecoder(decoder_->PageDecode(handle_, &params, &output));
  // The band route works on rows, so a drawing is dropped.
  FreeHostBlock(decoder_, output.svg);
  if (rc != 0) {
    FreeHostBlock(decoder_, output.dib);
    return rc;
  }
  if (!output.dib) return kImageFailed;
  // Stored before the check below, so that Reset frees the block whether or not it can be wrapped.
  emulatedBlock_ = output.dib;
  if (!WrapPackedDib(output.dib, HostBlockSize(output.dib), emulated_)) return kImageFailed;
  layout_ = IDP_BandLayoutS{};
  // WrapPackedDib has already turned top-down pages over, so bottom-up holds for them as well.
  layout_.flags = IDP_BAND_BOTTOM_UP;
  layout_.width = emulated_.GetWidth();
  layout_.height = emulated_.GetHeight();
  layout_.bitsPerPixel = emulated_.GetBitCount();
  // A count in the header wins, up to 256. With zero, 4 bits mean 16 colours, and depths above 8
  // have none. The copy below takes the smaller of this count and the Dib's own, so it stays
  // inside both tables.
  const int used = int(emulated_.header->biClrUsed);
  const int bpp = emulated_.GetBitCount();
  layout_.colorCount = used > 0 ? std::min(used, 256) : (bpp <= 8 ? 1 << bpp : 0);
  if (layout_.colorCount > 0 && emulated_.GetPalette())
    std::memcpy(
        layout_.palette, emulated_.GetPalette(),
        size_t(std::min(layout_.colorCount, emulated_.GetColorCount())) * sizeof(PI_RGBQUAD));
  emulatedRow_ = 0;
  return kImageOk;
}

ImageResult DecodeSession::Start(const DecodeRequest& request) {
  const ImageResult rc = StartBands(request);
  Publish();
  return rc;
}

// Prepares a band decode, and just a success here lets Step deliver rows. After a failure, what
// was built so far stays until the next Reset.
ImageResult DecodeSession::StartBands(const DecodeRequest& request) {
  Reset();
  request_ = request;
  IDP_ImageInfoS imageInfo{};
  ImageResult rc = FromDecoder(decoder_->GetImageInfo(handle_, &imageInfo));
  if (rc != 0) return rc;
  // At least one page, which keeps the total work reported by NextBand above zero.
  pageCount_ = std::max(1, int(imageInfo.pageCount));
  IDP_PageInfoS pageInfo{};
  rc = FromDecoder(decoder_->GetPageInfo(handle_, request_.page, &pageInfo));
  if (rc != 0) return rc;
  if (pageInfo.flags & IDP_PAGE_VECTOR) {
    // A vector page arrives whole; Step then has nothing more to do.
    rc = Decode(request);
    // Full progress makes later Steps return at once. If a picture did arrive, it outweighs an
    // error from the decoder and the start counts as a success.
    if (bitmap_ || metafile_) state_.pageProgress = 10000;
    return rc < 0 && (bitmap_ || metafile_) ? kImageOk : rc;
  }

  IDP_DecodeParamsS params;
  FillDecoderParams(params);
  // Zero means the decoder delivers bands and has filled layout_. From then on started_ makes
  // Reset close the decode. With another answer StartEmulation writes the layout afresh.
  if (decoder_->PageDecodeStart(handle_, &params, &layout_) == 0) {
    started_ = true;
  } else {
    rc = StartEmulation(params);
    if (rc != 0) return rc;
  }
  sourceWidth_ = layout_.width;
  sourceHeight_ = layout_.height;
  sourceBits_ = layout_.bitsPerPixel;
  if (sourceWidth_ <= 0 || sourceHeight_ <= 0 || !SupportedLineDepth(sourceBits_))
    return kImageFailed;
  // A missing size becomes that of the page as the decoder delivers it, which is known only now.
  if (request_.width <= 0) request_.width = sourceWidth_;
  if (request_.height <= 0) request_.height = sourceHeight_;
  std::memcpy(workingPalette_, layout_.palette, sizeof workingPalette_);
  grey_ = sourceBits_ <= 8 && (pageInfo.flags & IDP_PAGE_GRAY);
  columns_ = (layout_.flags & (IDP_BAND_LEFT_RIGHT | IDP_BAND_RIGHT_LEFT)) != 0;

  // The order is fixed: the scaler settles the working depth and palette, the reducer is built for
  // these and sets the result's depth, and CreateResult sizes the bitmap from both.
  rc = PrepareScaler(pageInfo);
  if (rc != 0) return rc;
  rc = PrepareReduction();
  if (rc != 0) return rc;
  return CreateResult();
}

// Picks how lines are shrunk: not at all, by nearest pixel (fast_) or by averaging (resampler_).
// The working depth starts as the source's and changes with averaging alone.
ImageResult DecodeSession::PrepareScaler(const IDP_PageInfoS& pageInfo) {
  workingBits_ = sourceBits_;
  if (request_.width >= sourceWidth_ && request_.height >= sourceHeight_) return kImageOk;
  // A column is a line of its own: the scaler sees the page turned on its side.
  const int inLength = columns_ ? sourceHeight_ : sourceWidth_;
  const int inLines = columns_ ? sourceWidth_ : sourceHeight_;
  const int outLength = columns_ ? request_.height : request_.width;
  const int outLines = columns_ ? request_.width : request_.height;
  // Palette pages go through the averaging scaler even when the request is quick.
  if ((request_.flags & kRequestQuick) && sourceBits_ > 8) {
    fast_ = true;
    return kImageOk;
  }
  const bool sharpen =
      (pageInfo.width / request_.width > 3) || (pageInfo.height / request_.height > 3);
  resampler_ = std::make_unique<imaging::Resampler>();
  if (resampler_->Init(std::max(inLength, 1), inLines, std::min(outLength, inLength),
                       std::min(outLines, inLines), sourceBits_, grey_ ? 1 : 0, workingPalette_,
                       sharpen ? 1 : 0) != 0)
    return kImageFailed;
  // One direction may not grow while the other shrinks: a 100 by 100 page asked for at 50 by 200
  // ends here.
  if (outLength > inLength || outLines > inLines) return kImageFailed;
  // Averaged lines are new colours rather than indices into the source's palette. Grey pages
  // therefore get a ramp in which entry 128 is grey 128, and other pages go on in 24 bits.
  workingBits_ = grey_ ? 8 : 24;
  if (grey_)
    for (int i = 0; i < 256; ++i) workingPalette_[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  return kImageOk;
}

// Chooses how lines get to the requested depth, and must run after PrepareScaler.
ImageResult DecodeSession::PrepareReduction() {
  // A reference, so the adjusted mode stays in the request. The two rules add up: mode 3 with a
  // palette variant becomes 2, and on rows in any order then 1.
  int& ditherMode = request_.ditherMode;
  if ((request_.flags & kRequestPaletteVariant) && ditherMode == 3) ditherMode = 2;
  // Rows in any order cannot carry a diffusion error from one row to the next.
  if ((layout_.flags & IDP_BAND_ANY_ROW) && ditherMode == 2) ditherMode = 1;
  const int lineLength = columns_ ? request_.height : request_.width;
  resultDepth_ = workingBits_;
  // This mode picks its colours from the whole page, so the pixels are kept in 24 bits until the
  // last row has been counted. The copy has the same row order as the result, which lets one row
  // number address both.
  if (ditherMode == 3 && request_.bitsPerPixel == 8) {
    imaging::BITMAPINFO header{};
    header.bmiHeader.biSize = 40;
    header.bmiHeader.biWidth = request_.width;
    header.bmiHeader.biHeight =
        (request_.flags & kRequestTopDown) ? -request_.height : request_.height;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 24;
    intermediate_ =
        imaging::CreateDIBSection(&header, imaging::DIB_RGB_COLORS, nullptr, &intermediateBits_);
    if (!intermediate_) return kImageNoBitmap;
    intermediateStride_ = BytesPerLine(request_.width, 24);
  }
  // With no reducer, lines reach the result at the working depth set above.
  if (!(request_.bitsPerPixel < workingBits_ || (request_.flags & kRequestPaletteVariant)))
    return kImageOk;
  reducer_ = std::make_unique<imaging::ColorCubeQuantizer>();
  if (request_.bitsPerPixel == 16) {
    // Modes 0 and 1 are the ones offered for 16 bits. The reducer is set up for 24-bit input, so
    // shallower lines are widened first.
    if (ditherMode != 0 && ditherMode != 1) return kImageBadParameter;
    widenForReducer_ = workingBits_ != 24;
    const int method = ditherMode == 0 ? imaging::ColorCubeQuantizer::kNone
                                       : imaging::ColorCubeQuantizer::kOrdered555;
    if (!reducer_->Init(65536, method, lineLength, 24, nullptr)) return kImageFailed;
  } else if (request_.bitsPerPixel == 8) {
    if (ditherMode < 0 || ditherMode > 3) return kImageBadParameter;
    // Mode 3 also runs the reducer in mode 2, so the first pass already shows a picture with the
    // general palette. The second pass then replaces its rows.
    const int method = ditherMode == 3 ? 2 : ditherMode;
    // The plain mapping reads 24-bit lines; dithering reads indices and 5-5-5 itself.
    widenForReducer_ = method == 0 && workingBits_ != 24;
    // The reducer is given a palette just when the lines it reads are indices.
    const bool palette = workingBits_ <= 8 && !widenForReducer_;
    if (!reducer_->Init(240, method, lineLength, widenForReducer_ ? 24 : workingBits_,
                        palette ? workingPalette_ : nullptr))
      return kImageFailed;
    if (ditherMode == 3) {
      optimized_.reset(new (std::nothrow) imaging::MedianCutQuantizer);
      // Sized for the longer of a row and a column: columns are counted, rows are mapped.
      const int longest = std::max(request_.width, request_.height);
      if (!optimized_ || !optimized_->Init(236, true, longest, nullptr)) return kImageFailed;
    }
  } else {
    return kImageFailed;
  }
  resultDepth_ = request_.bitsPerPixel;
  return kImageOk;
}

// Gives the bitmap and the logical palette the same colours. For results of up to 8 bits this is
// where gamma is applied, on a copy, so the caller's entries stay as they were. At most 256
// entries fit.
void DecodeSession::MakeResultPalette(const RGBQUAD* entries, int count) {
  RGBQUAD corrected[256];
  std::memcpy(corrected, entries, size_t(count) * sizeof(RGBQUAD));
  if (gamma_) gamma_->ApplyPalette(corrected, count);
  // The bitmap's pixels are indices, so this alone changes how rows already written look.
  if (bitmap_) imaging::SetDIBColorTable(bitmap_.get(), 0, count, corrected);
  imaging::PALETTEENTRY logical[256];
  for (int i = 0; i < count; ++i)
    logical[i] =
        imaging::PALETTEENTRY{corrected[i].rgbRed, corrected[i].rgbGreen, corrected[i].rgbBlue, 0};
  // A painter may still hold the palette being replaced: it goes with the session.
  if (palette_ && state_.active) retiredPalettes_.push_back(std::move(palette_));
  palette_.reset(imaging::CreatePalette(logical, count));
}

// Creates the bitmap the bands are written to, and the line buffers. It relies on the choices made
// in PrepareScaler and PrepareReduction.
ImageResult DecodeSession::CreateResult() {
  state_.passCount = optimized_ ? 2 : 1;
  state_.resultHeight = request_.height;
  if (request_.gamma != 1.0) {
    gamma_ = std::make_unique<imaging::GammaTable>();
    gamma_->SetGamma(request_.gamma);
  }
  RGBQUAD entries[256] = {};
  int count = 0;
  if (reducer_ && resultDepth_ <= 8) {
    count = reducer_->GetPalette(entries);
  } else if (resultDepth_ <= 8) {
    // Without a reducer the lines keep their indices and need the working palette: 256 greys after
    // averaging, otherwise the decoder's count, held to what the depth can address. A 4-bit page
    // that reports no count gets 16.
    count = (resampler_ && grey_)    ? 256
            : layout_.colorCount > 0 ? std::min(int(layout_.colorCount), 1 << resultDepth_)
                                     : 1 << resultDepth_;
    std::memcpy(entries, workingPalette_, size_t(count) * sizeof(RGBQUAD));
  }

  // A header followed directly by room for 256 colours, as CreateDIBSection expects. The colours
  // are still zero at that call, and MakeResultPalette sets them once the bitmap exists.
  struct {
    imaging::BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = 40;
  info.header.biWidth = request_.width;
  // A negative height stores the top row first. ResultRow follows the same flag, so the two must
  // be changed together.
  info.header.biHeight = (request_.flags & kRequestTopDown) ? -request_.height : request_.height;
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(resultDepth_);
  info.header.biClrUsed = DWORD(count);
  info.header.biClrImportant = DWORD(count);
  bitmap_.reset(imaging::CreateDIBSection(reinterpret_cast<const imaging::BITMAPINFO*>(&info),
                                          imaging::DIB_RGB_COLORS, nullptr, &resultBits_));
  if (!bitmap_) return kImageNoBitmap;
  resultStride_ = BytesPerLine(request_.width, resultDepth_);
  if (count > 0) MakeResultPalette(entries, count);

  // The buffers hold a row or a column, before or after scaling. For a longest side of 1000 that
  // is 4004 bytes, enough for a 24-bit line of 3000 with its padding.
  const int longest = std::max({sourceWidth_, sourceHeight_, request_.width, request_.height});
  buffer1_.assign(size_t(longest) * 4 + 4, 0);
  buffer2_.assign(size_t(longest) * 4 + 4, 0);
  wide_.assign(size_t(longest) * 4 + 4, 0);
  rowsDelivered_ = 0;
  state_.pageProgress = 0;
  // Set last, so StepBands refuses to work on a result that was not completed.
  state_.active = true;
  return kImageOk;
}

// ---- band decode: steps ------------------------------------------------------------------

ImageResult DecodeSession::NextBand(IDP_BandS& band) {
  // Gets the next band from the decoder, or makes one from the emulated page.
  band = IDP_BandS{};
  if (started_) return FromDecoder(decoder_->PageDecodeStep(handle_, &band));
  // Rows of the decoder's whole page, bottom row first.
  if (emulated_.IsEmpty() || emulatedRow_ >= sourceHeight_) return kImageBadBand;
  // Row r counts from the bottom, while a band's place counts from the top. In a page of 100 rows,
  // r = 0 gives top 99 and bottom 100.
  const int r = emulatedRow_++;
  band.left = 0;
  band.top = sourceHeight_ - r - 1;
  band.right = sourceWidth_;
  band.bottom = sourceHeight_ - r;
  band.pixels = emulated_.Row(r);
  band.rowsDone = r + 1;
  band.rowsTotal = sourceHeight_;
  // Work is counted in thousandths of a page. Row 50 of 100 on page 2, counted from 0, gives 500 +
  // 2000 = 2500, out of 4000 for four pages.
  band.workDone = (r * 1000 / sourceHeight_) + request_.page * 1000;
  band.workTotal = pageCount_ * 1000;
  return kImageOk;
}

// Maps a row counted from the top of the picture to its place in memory. In a bottom-up bitmap of
// 100 rows, display row 0 is memory row 99.
BYTE* DecodeSession::ResultRow(int displayRow) const {
  const int memoryRow =
      (request_.flags & kRequestTopDown) ? displayRow : request_.height - 1 - displayRow;
  return resultBits_ + size_t(memoryRow) * size_t(resultStride_);
}

// Same mapping as ResultRow, with the 24-bit copy's own stride. MapSecondPass pairs the two by
// display row, so they have to agree.
BYTE* DecodeSession::IntermediateRow(int displayRow) const {
  const int memoryRow =
      (request_.flags & kRequestTopDown) ? displayRow : request_.height - 1 - displayRow;
  return intermediateBits_ + size_t(memoryRow) * size_t(intermediateStride_);
}

// Takes a scaled line through gamma, counting and reduction. The returned pointer is the line
// itself, buffer1_ or buffer2_, so the caller must copy it out before the next line. With
// intermediate set, the 24-bit pixels are stored there for the second pass.
const BYTE* DecodeSession::ProcessLine(const BYTE* line, int length, int lineIndex,
                                       BYTE* intermediate, int intermediateStep) {
  const BYTE* work = line;
  // Pixels are corrected here just for results deeper than 8 bits, as MakeResultPalette corrects
  // the palette of the others. A scaled line already lies in buffer1_ and is then corrected in
  // place.
  if (gamma_ && resultDepth_ > 8 && (workingBits_ == 24 || workingBits_ == 16)) {
    if (workingBits_ == 24)
      gamma_->ApplyRgb(work, buffer1_.data(), length);
    else
      gamma_->Apply555(work, buffer1_.data(), length);
    work = buffer1_.data();
  }
  if (optimized_ || widenForReducer_) {
    const BYTE* wide = WidenTo24(work, workingBits_, length, workingPalette_, wide_.data());
    if (optimized_) {
      optimized_->width = length;  // the histogram reads the quantizer's own width
      optimized_->CountRow(wide);
      if (intermediate) {
        for (int i = 0; i < length; ++i)
          std::memcpy(intermediate + size_t(i) * size_t(intermediateStep), wide + 3 * i, 3);
      }
    }
    // The wide line may have been made for counting alone. The reducer gets it only if it was set
    // up for 24 bits, and otherwise reads the working depth.
    if (widenForReducer_) work = wide;
  }
  if (reducer_) {
    reducer_->QuantizeRow(work, buffer2_.data(), lineIndex);
    work = buffer2_.data();
  }
  return work;
}

// Takes the next source row and returns 1 if it completed a result row, 0 if it did not, or a
// negative error. Rows must come in the order the layout names, since the target follows from the
// number delivered so far.
int DecodeSession::WriteRow(const BYTE* line, int bandTop) {
  // A scaler may finish its lines before the decoder's last band: the rest adds nothing.
  if (rowsDelivered_ >= request_.height) return (resampler_ || fast_) ? 0 : kImageBadBand;
  const bool topFirst = (layout_.flags & IDP_BAND_TOP_DOWN) != 0;
  // Bottom-up pages fill from the end: in a result of 100 rows the first one goes to display row
  // 99.
  const int index = rowsDelivered_;
  const int displayRow = topFirst ? index : request_.height - 1 - index;
  const BYTE* work = line;
  if (fast_) {
    // The source row this result row is taken from; others are skipped. From 400 rows down to 100,
    // display row 10 waits for source row 40.
    const int wanted =
        std::min(sourceHeight_ - 1, MulDiv(displayRow, sourceHeight_, request_.height));
    if (bandTop != wanted) return 0;
    imaging::ScaleRowNearest(line, sourceWidth_, buffer1_.data(), request_.width, sourceBits_);
    work = buffer1_.data();
  } else if (resampler_) {
    // The scaler returns zero until it has enough source lines for a result line. That line is
    // moved from buffer2_ to buffer1_, because the reducer in ProcessLine writes to buffer2_.
    if (!resampler_->PutLine(line, buffer2_.data())) return 0;
    std::memcpy(buffer1_.data(), buffer2_.data(),
                size_t(BytesPerLine(request_.width, workingBits_)));
    work = buffer1_.data();
  }
  const BYTE* out = ProcessLine(work, request_.width, displayRow,
                                intermediateBits_ ? IntermediateRow(displayRow) : nullptr, 3);
  std::memcpy(ResultRow(displayRow), out, size_t(BytesPerLine(request_.width, resultDepth_)));
  // Counted after the copy, as StepBands derives the filled area from this number.
  ++rowsDelivered_;
  return 1;
}

// The counterpart of WriteRow for pages delivered column by column, where height is the line's
// length and width the number of lines.
int DecodeSession::WriteColumn(const BYTE* line, int bandLeft) {
  if (rowsDelivered_ >= request_.width) return (resampler_ || fast_) ? 0 : kImageBadBand;
  // Below 8 bits neighbouring pixels share a byte, and the loop at the end copies whole bytes.
  if (resultDepth_ < 8) return kImageFailed;
  const bool fromLeft = (layout_.flags & IDP_BAND_LEFT_RIGHT) != 0;
  const int column = fromLeft ? rowsDelivered_ : request_.width - 1 - rowsDelivered_;
  const BYTE* work = line;
  if (fast_) {
    const int wanted = std::min(sourceWidth_ - 1, MulDiv(column, sourceWidth_, request_.width));
    if (bandLeft != wanted) return 0;
    imaging::ScaleRowNearest(line, sourceHeight_, buffer1_.data(), request_.height, sourceBits_);
    work = buffer1_.data();
  } else if (resampler_) {
    if (!resampler_->PutLine(line, buffer2_.data())) return 0;
    std::memcpy(buffer1_.data(), buffer2_.data(),
                size_t(BytesPerLine(request_.height, workingBits_)));
    work = buffer1_.data();
  }
  // The intermediate copy goes down the column too: gather it in a line, then scatter.
  std::vector<BYTE> column24;
  if (intermediateBits_) column24.assign(size_t(request_.height) * 3, 0);
  const BYTE* out =
      ProcessLine(work, request_.height, column, intermediateBits_ ? column24.data() : nullptr, 3);
  // With 16 bits a pixel is 2 bytes, so column 5 goes to offset 10 of every row.
  const int bytes = resultDepth_ / 8;
  for (int y = 0; y < request_.height; ++y) {
    std::memcpy(ResultRow(y) + size_t(column) * size_t(bytes), out + size_t(y) * size_t(bytes),
                size_t(bytes));
    if (intermediateBits_)
      std::memcpy(IntermediateRow(y) + size_t(column) * 3, column24.data() + size_t(y) * 3, 3);
  }
  ++rowsDelivered_;
  return 1;
}

// Handles rows that come in any order, so the target follows from the band's place and not from a
// counter. rowsDelivered_ is left alone.
int DecodeSession::WriteSingleRow(const BYTE* line, int bandTop, int* bandCount, RECT* rects,
                                  int capacity) {
  // From 200 source rows to 100, source row 50 goes to display row 25. Row 51 goes there too, and
  // the later one stays. The product is formed in 64 bits so that large pages do not overflow it.
  const int displayRow = int(int64_t(bandTop) * request_.height / sourceHeight_);
  if (displayRow < 0 || displayRow >= request_.height) return kImageBadBand;
  const BYTE* work = line;
  if (fast_) {
    imaging::ScaleRowNearest(line, sourceWidth_, buffer1_.data(), request_.width, sourceBits_);
    work = buffer1_.data();
  } else if (resampler_) {
    // Scales along the row alone: neighbouring rows may not have arrived, so nothing can be
    // averaged across them.
    resampler_->ScaleLine(line, buffer1_.data());
    work = buffer1_.data();
  }
  const BYTE* out = ProcessLine(work, request_.width, displayRow,
                                intermediateBits_ ? IntermediateRow(displayRow) : nullptr, 3);
  std::memcpy(ResultRow(displayRow), out, size_t(BytesPerLine(request_.width, resultDepth_)));
  // Once the caller's array is full, further rows are still written but no longer listed.
  if (bandCount && rects && *bandCount < capacity)
    rects[(*bandCount)++] = RECT{0, LONG(displayRow), LONG(request_.width), LONG(displayRow + 1)};
  return 1;
}

// Maps one row per call from the 24-bit copy to the colours chosen for this page, from the top
// down whatever order the decoder used.
ImageResult DecodeSession::MapSecondPass(int* bandCount, RECT* rects) {
  // Runs once, when the first pass is complete. Rows already in the bitmap hold indices for the
  // earlier palette, so the filled area starts again from empty.
  if (!paletteBuilt_) {
    optimized_->SelectColors();
    RGBQUAD entries[256] = {};
    const int count = optimized_->GetPalette(entries);
    MakeResultPalette(entries, count);
    paletteBuilt_ = true;
    state_.filled = RECT{};
    state_.rowsMapped = 0;
    state_.pass = 2;
  }
  const int mapped = state_.rowsMapped;
  if (mapped >= request_.height) return kImageOk;
  // ProcessLine set this to the length of its last line. It goes back to the size given to Init.
  optimized_->width = std::max(request_.width, request_.height);
  optimized_->MapRow(IntermediateRow(mapped), ResultRow(mapped), request_.width);
  const int now = mapped + 1;
  state_.filled = RECT{0, 0, LONG(request_.width), LONG(now)};
  state_.rowsMapped = now;
  // The caller hears of the second pass once, with the whole page, when its last row is mapped.
  if (now == request_.height && bandCount && rects) {
    *bandCount = 1;
    rects[0] = RECT{0, 0, LONG(request_.width), LONG(request_.height)};
  }
  return kImageOk;
}

ImageResult DecodeSession::Step(int steps, int* bandCount, RECT* rects) {
  const ImageResult rc = StepBands(steps, bandCount, rects);
  Publish();
  return rc;
}

// Handles up to steps bands and reports the changed areas. Both outputs may be null. For rows in
// any order rects needs room for one entry per step, otherwise for one in all.
ImageResult DecodeSession::StepBands(int steps, int* bandCount, RECT* rects) {
  if (bandCount) *bandCount = 0;
  if (state_.vector && !state_.active) return kImageOk;
  // Without an active decode, a finished page is a success, and a Step before a successful Start
  // is an error.
  if (!state_.active) return state_.pageProgress >= 10000 ? kImageOk : kImageBadBand;
  // The second pass begins on the call after the one that completed the page.
  if (state_.passCount == 2 && (state_.pass == 2 || state_.pageProgress >= 10000))
    return MapSecondPass(bandCount, rects);

  const int first = rowsDelivered_;
  const unsigned order = layout_.flags;
  const bool singleRows = (order & IDP_BAND_ANY_ROW) && !(order & 0x0F);
  const int capacity = std::max(steps, 1);
  // The last line of the steps, kept once they are done (the decoder's pixels stay valid
  // until its next band): the scaler may still want it repeated at the page's end.
  const BYTE* last = nullptr;
  int lastBytes = 0;
  for (int i = 0; i < steps && state_.pageProgress < 10000; ++i) {
    IDP_BandS band;
    const ImageResult rc = NextBand(band);
    if (rc != 0) return rc;
    // Row 30 of 120 gives 2500. The cap holds if a decoder reports more rows than the total, and
    // reaching 10000 ends the loop.
    if (band.rowsTotal > 0)
      state_.pageProgress =
          int(std::min<int64_t>(10000, int64_t(band.rowsDone) * 10000 / band.rowsTotal));
    if (band.workTotal > 0) state_.imageProgress = MulDiv(band.workDone, 10000, band.workTotal);
    // An empty band still moved the progress above. One that is reversed in one direction but has
    // an extent in the other reaches the next check and fails.
    if (band.right <= band.left && band.bottom <= band.top) continue;
    if (band.right == band.left || band.bottom == band.top) continue;
    // A band is handled as a single row or column: its pixels and its top or left edge are what
    // the writers receive.
    if (!band.pixels || band.top < 0 || band.bottom > sourceHeight_ || band.left < 0 ||
        band.right > sourceWidth_ || band.left > band.right || band.top > band.bottom)
      return kImageBadBand;
    const auto* pixels = static_cast<const BYTE*>(band.pixels);
    int written;
    if (order & (IDP_BAND_TOP_DOWN | IDP_BAND_BOTTOM_UP)) {
      written = WriteRow(pixels, band.top);
      last = pixels;
      lastBytes = BytesPerLine(sourceWidth_, sourceBits_);
    } else if (order & (IDP_BAND_LEFT_RIGHT | IDP_BAND_RIGHT_LEFT)) {
      written = WriteColumn(pixels, band.left);
      last = pixels;
      lastBytes = BytesPerLine(sourceHeight_, sourceBits_);
    } else if (singleRows) {
      written = WriteSingleRow(pixels, band.top, bandCount, rects, capacity);
    } else {
      return kImageBadBand;
    }
    if (written < 0) return ImageResult(written);
  }
  // A call that received no line keeps the copy from an earlier one.
  if (last) lastLine_.assign(last, last + lastBytes);
  // The page is in: lines the scaler still holds back come out now.
  const int total = columns_ ? request_.width : request_.height;
  if (state_.pageProgress >= 10000 && !singleRows && !lastLine_.empty()) {
    // Repeats the last line until the result is full. If 98 of 100 unscaled rows came in, it fills
    // the last two. The limit on tries ends the loop when the scaler gives nothing more.
    // Nearest-pixel scaling is left out, because it waits for a particular source row and -1
    // matches none.
    for (int tries = 0; rowsDelivered_ < total && tries < total + 4 && !fast_; ++tries) {
      const int rc = columns_ ? WriteColumn(lastLine_.data(), -1) : WriteRow(lastLine_.data(), -1);
      if (rc < 0) return ImageResult(rc);
    }
  }

  const LONG w = request_.width, h = request_.height, rows = rowsDelivered_;
  // The area added by this call, between first and rows. Bottom-up with a height of 100, going
  // from 10 to 15 rows gives 85 to 90.
  if (bandCount && rects && !singleRows) {
    RECT r{};
    if (order & IDP_BAND_TOP_DOWN)
      r = RECT{0, first, w, rows};
    else if (order & IDP_BAND_BOTTOM_UP)
      r = RECT{0, h - rows, w, h - first};
    else if (order & IDP_BAND_LEFT_RIGHT)
      r = RECT{first, 0, rows, h};
    else if (order & IDP_BAND_RIGHT_LEFT)
      r = RECT{w - rows, 0, w - first, h};
    *bandCount = 1;
    rects[0] = r;
  }
  // Only rows already written count as filled: a painter on another thread reads exactly
  // this area.
  RECT area{0, 0, w, h};
  // Unlike the rectangle above, this covers what was delivered since Start: in the same bottom-up
  // example, 85 to 100.
  if (order & IDP_BAND_TOP_DOWN)
    area = RECT{0, 0, w, rows};
  else if (order & IDP_BAND_BOTTOM_UP)
    area = RECT{0, h - rows, w, h};
  else if (order & IDP_BAND_LEFT_RIGHT)
    area = RECT{0, 0, rows, h};
  else if (order & IDP_BAND_RIGHT_LEFT)
    area = RECT{w - rows, 0, w, h};
  state_.filled = area;
  return kImageOk;
}

}  // namespace plugins
