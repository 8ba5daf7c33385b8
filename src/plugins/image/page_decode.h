#pragma once
// One page of an open decoder turned into what the display needs: a DIB section at the
// requested size and depth with its palette, a vector picture, or a full-precision Dib for
// 64-bit colour and 16-bit greyscale pages. Either in one call (Decode) or band by band
// (Start, Step), where every delivered row or column is scaled, gamma-corrected,
// colour-reduced and written straight into the growing section, so that a painter on
// another thread can show the page while it arrives.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/gamma.h"
#include "imaging/quantizers.h"
#include "imaging/resampler.h"
#include "platform/wintypes.h"
#include "plugins/plugin_abi.h"

namespace plugins {

class ID_PlugIn;

// A vector page as its decoder handed it over: SVG text.
struct VectorPicture {
  std::string svg;
};
using HMETAFILE = VectorPicture*;

// Flags of a decode request.
inline constexpr unsigned kRequestTopDown = 0x01;
inline constexpr unsigned kRequestPaletteVariant = 0x02;
inline constexpr unsigned kRequestRenderVector = 0x04;
inline constexpr unsigned kRequestQuick = 0x08;
inline constexpr unsigned kRequestOversampleVector = 0x10;

// Result codes of the page decoder itself; decoder results pass through unchanged.
inline constexpr int kDecodeNothingUsable = -1;
inline constexpr int kDecodeBadBand = -2;
inline constexpr int kDecodeBadDither = -3;
inline constexpr int kDecodeNoSection = -10;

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

// The area of a bitmap that a decode thread has filled, read by a painting thread. The
// writer stores the rectangle after the rows inside it are written (release); a reader
// that loads it (acquire) sees those rows complete. A sequence count keeps a reader from
// taking a rectangle half old and half new.
class PublishedRect {
 public:
  void Store(const RECT& r);
  RECT Load() const;

 private:
  std::atomic<uint32_t> sequence_{0};
  std::atomic<LONG> left_{0}, top_{0}, right_{0}, bottom_{0};
};

class DecodeSession {
 public:
  DecodeSession(ID_PlugIn* decoder, IDP_HIMAGE handle);
  ~DecodeSession();
  DecodeSession(const DecodeSession&) = delete;
  DecodeSession& operator=(const DecodeSession&) = delete;

  // The whole page in one call: the decoder's result when a picture came out (negative with
  // a picture for a partial decode), else a negative code.
  int Decode(const DecodeRequest& request);
  // Prepares a band decode; 0 on success.
  int Start(const DecodeRequest& request);
  // Runs up to `steps` decoder steps. With both pointers given, *bandCount receives the
  // number of changed rectangles written to `rects`, which must hold max(steps, 1) entries.
  int Step(int steps, int* bandCount, RECT* rects);
  int GetProgress(bool wholeImage) const;
  int GetPageProgress() const { return pageProgress_.load(std::memory_order_acquire); }
  // The part of the result filled so far, top counted from the top of the picture.
  RECT GetUpdatedRect() const { return updated_.Load(); }
  const DecodeRequest& request() const { return request_; }

  // With `take` the session hands the result over (null when it no longer owns it) and the
  // caller deletes it; without, the result stays the session's.
  imaging::HBITMAP TakeBitmap(bool take);
  imaging::HPALETTE TakePalette(bool take);
  HMETAFILE TakeMetafile(bool take);
  // The full-precision page of a one-call decode; the caller owns it.
  imaging::Dib* GetDib(bool* present);

  // Back to the empty state: stops the decoder's band decode, frees what was built.
  void Reset();

 private:
  void FillDecoderParams(IDP_DecodeParamsS& params) const;
  int FinishDecode(imaging::Dib& page, int decoderResult);
  int StartEmulation(IDP_DecodeParamsS& params);
  int NextBand(IDP_BandS& band);
  int PrepareScaler(const IDP_PageInfoS& pageInfo);
  int PrepareReduction();
  int CreateResult();
  void MakeResultPalette(const imaging::RGBQUAD* entries, int count);
  int MapSecondPass(int* bandCount, RECT* rects);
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
  imaging::HBITMAP bitmap_ = nullptr;
  imaging::HPALETTE palette_ = nullptr;
  HMETAFILE metafile_ = nullptr;
  imaging::Dib* dib_ = nullptr;
  bool ownsBitmap_ = false, ownsPalette_ = false, ownsMetafile_ = false;
  BYTE* resultBits_ = nullptr;
  int resultStride_ = 0;
  int resultDepth_ = 0;

  // Band decode.
  bool started_ = false;  // the decoder's band entries are in use
  // Read by painting threads through GetProgress as well.
  std::atomic<bool> active_{false};  // a band decode is prepared
  std::atomic<bool> vector_{false};  // the decoder gave a vector page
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
  std::atomic<int> rowsMapped_{0};
  std::atomic<int> pass_{1};
  std::atomic<int> passCount_{1};
  std::atomic<int> resultHeight_{0};
  // Palettes replaced while a painter may still hold them; deleted with the session.
  std::vector<imaging::HPALETTE> retiredPalettes_;
  bool paletteBuilt_ = false;
  std::atomic<int> pageProgress_{0};
  std::atomic<int> imageProgress_{0};
  PublishedRect updated_;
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
