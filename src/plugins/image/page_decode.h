#pragma once
// One page of an open decoder turned into what the display needs: a DIB section at the
// requested size and depth with its palette, a vector picture, or a full-precision Dib for
// 64-bit colour and 16-bit greyscale pages. Either in one call (Decode) or band by band
// (Start, Step), where every delivered row or column is scaled, gamma-corrected,
// colour-reduced and written straight into the growing section, so that a painter on
// another thread can show the page while it arrives.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/gamma.h"
#include "imaging/quantizers.h"
#include "imaging/resampler.h"
#include "platform/wintypes.h"
#include "plugins/image/decoded_results.h"
#include "plugins/image/image_result.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class ID_PlugIn;

// Flags of a decode request.
inline constexpr unsigned kRequestTopDown = 0x01;
inline constexpr unsigned kRequestPaletteVariant = 0x02;
inline constexpr unsigned kRequestRenderVector = 0x04;
inline constexpr unsigned kRequestQuick = 0x08;
inline constexpr unsigned kRequestOversampleVector = 0x10;

struct DecodeRequest {
  int page = 0;
  int width = 0;  // size of the result, already fitted
  int height = 0;
  int bitsPerPixel = 24;  // 24, 16 or 8
  int ditherMode = 1;     // 0 nearest, 1 ordered, 2 error diffusion, 3 optimised palette
  double gamma = 1.0;
  unsigned flags = kRequestOversampleVector;
  int decoderHint = 1;
  PI_ProgressFn progress = nullptr;
  void* progressContext = nullptr;
  int raw = 0;  // one-call decode only: the decoder's page unchanged
};

class DecodeSession {
 public:
  DecodeSession(ID_PlugIn* decoder, IDP_HIMAGE handle);
  ~DecodeSession();
  DecodeSession(const DecodeSession&) = delete;
  DecodeSession& operator=(const DecodeSession&) = delete;

  // The whole page in one call: the decoder's result when a picture came out (negative with
  // a picture for a partial decode), else a negative code.
  ImageResult Decode(const DecodeRequest& request);
  // Prepares a band decode; 0 on success.
  ImageResult Start(const DecodeRequest& request);
  // Runs up to `steps` decoder steps. With both pointers given, *bandCount receives the
  // number of changed rectangles written to `rects`, which must hold max(steps, 1) entries.
  ImageResult Step(int steps, int* bandCount, RECT* rects);
  // Safe on any thread.
  DecodeSnapshot Snapshot() const;
  int GetProgress(bool wholeImage) const { return Snapshot().Progress(wholeImage); }
  int GetPageProgress() const { return Snapshot().pageProgress; }
  RECT GetUpdatedRect() const { return Snapshot().filled; }
  // Called on the decode thread, without the session's lock, each time the filled area has
  // changed; a painter queues a repaint of it.
  void SetAreaFilledListener(AreaFilled listener) { areaFilled_ = std::move(listener); }
  const DecodeRequest& request() const { return request_; }

  // Views of the results the session still holds (null once handed over).
  imaging::HBITMAP Bitmap() const { return bitmap_.get(); }
  imaging::HPALETTE Palette() const { return palette_.get(); }
  HMETAFILE Metafile() const { return metafile_.get(); }
  // The results handed over: the caller owns them and the session no longer has them. The
  // full-precision page exists only after a one-call decode of a deep page.
  OwnedBitmap ReleaseBitmap() { return std::move(bitmap_); }
  OwnedPalette ReleasePalette() { return std::move(palette_); }
  OwnedPicture ReleaseMetafile() { return std::move(metafile_); }
  std::unique_ptr<imaging::Dib> ReleaseDib() { return std::move(dib_); }

  // Back to the empty state: stops the decoder's band decode, frees what was built.
  void Reset();

 private:
  ImageResult DecodeWhole(const DecodeRequest& request);
  ImageResult StartBands(const DecodeRequest& request);
  ImageResult StepBands(int steps, int* bandCount, RECT* rects);
  // Makes the decode thread's state the one painters read, and tells the listener.
  void Publish();
  void FillDecoderParams(IDP_DecodeParamsS& params) const;
  ImageResult FinishDecode(imaging::Dib& page, ImageResult decoderResult);
  ImageResult StartEmulation(IDP_DecodeParamsS& params);
  ImageResult NextBand(IDP_BandS& band);
  ImageResult PrepareScaler(const IDP_PageInfoS& pageInfo);
  ImageResult PrepareReduction();
  ImageResult CreateResult();
  void MakeResultPalette(const imaging::RGBQUAD* entries, int count);
  ImageResult MapSecondPass(int* bandCount, RECT* rects);
  // Gamma, the optimised palette's histogram and copy, and the colour reduction of one
  // working line of `length` pixels; the line to write at the result depth.
  const BYTE* ProcessLine(const BYTE* line, int length, int lineIndex, BYTE* intermediate,
                          int intermediateStep);
  // 1 when a result line was written, 0 when the band gave none yet, else an error.
  int WriteRow(const BYTE* line, int bandTop);
  int WriteColumn(const BYTE* line, int bandLeft);
  int WriteSingleRow(const BYTE* line, int bandTop, int* bandCount, RECT* rects, int capacity);
  BYTE* ResultRow(int displayRow) const;
  BYTE* IntermediateRow(int displayRow) const;

  ID_PlugIn* decoder_;
  IDP_HIMAGE handle_;
  DecodeRequest request_;

  // Results.
  OwnedBitmap bitmap_;
  OwnedPalette palette_;
  OwnedPicture metafile_;
  std::unique_ptr<imaging::Dib> dib_;
  BYTE* resultBits_ = nullptr;
  int resultStride_ = 0;
  int resultDepth_ = 0;

  // Band decode.
  bool started_ = false;  // the decoder's band entries are in use
  // The decode thread's own state, and the copy painters read.
  DecodeSnapshot state_;
  mutable std::mutex publishedMutex_;
  DecodeSnapshot published_;
  AreaFilled areaFilled_;
  IDP_BandLayoutS layout_{};
  int sourceWidth_ = 0, sourceHeight_ = 0, sourceBits_ = 0;
  bool grey_ = false;
  bool columns_ = false;
  bool fast_ = false;
  std::unique_ptr<imaging::Resampler> resampler_;
  int workingBits_ = 0;
  imaging::RGBQUAD workingPalette_[256] = {};
  std::unique_ptr<imaging::GammaTable> gamma_;
  std::unique_ptr<imaging::ColorCubeQuantizer> reducer_;
  bool widenForReducer_ = false;
  std::unique_ptr<imaging::MedianCutQuantizer> optimized_;
  imaging::HBITMAP intermediate_ = nullptr;
  BYTE* intermediateBits_ = nullptr;
  int intermediateStride_ = 0;
  std::vector<BYTE> buffer1_, buffer2_, wide_, lastLine_;
  int rowsDelivered_ = 0;
  // Palettes replaced while a painter may still hold them; deleted with the session.
  std::vector<OwnedPalette> retiredPalettes_;
  bool paletteBuilt_ = false;
  // Emulation for decoders without band entries, and the decoder's block of a one-call decode.
  imaging::Dib emulated_;
  void* emulatedBlock_ = nullptr;
  int emulatedRow_ = 0;
  int pageCount_ = 1;
};

// A packed DIB from a decoder (header, colour table, rows in either order) wrapped as a Dib
// with bottom-up rows, flipped in place when it came top-down. The block stays the caller's;
// false when its header does not describe the block.
bool WrapPackedDib(void* block, size_t size, imaging::Dib& out);

// An SVG picture rendered over white into a new 24-bit Dib of the given size; null on failure.
imaging::Dib* RenderSvg(const std::string& svg, int width, int height);

}  // namespace plugins
