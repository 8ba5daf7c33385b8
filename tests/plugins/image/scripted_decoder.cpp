/*
 * Implements a decoder plug-in that lives in the test process and computes its picture from a
 * DecoderScript instead of reading a file. The constructor stores the entry functions in the
 * plug-in's table by name, and opening an image hands out the script set beforehand as the handle.
 * Later calls therefore take their orders from that one shared object and write their counters and
 * last parameters back into it. Pixels leave either as one packed DIB from a single call, or one
 * row or column per step after a start call has reset the band position.
 */
#include "scripted_decoder.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace picora::test {
namespace {

// Not owned: the script must outlive each image opened from it, because the image handle is this
// same pointer.
DecoderScript* g_script = nullptr;

DecoderScript& S(IDP_HIMAGE image) {
  return *static_cast<DecoderScript*>(image);
}

// Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, which round up to 4
// words, 16 bytes.
size_t Stride(int width, int bits) {
  return size_t((width * bits + 31) / 32) * 4;
}

void FillPalette(const DecoderScript& s, PI_RGBQUAD* palette) {
  for (int i = 0; i < 16; ++i) {
    // A factor of 17 spreads the 16 steps over the full byte range, since 15 * 17 = 255.
    const auto v = uint8_t(i * 17);
    palette[i] = s.greyPage ? PI_RGBQUAD{v, v, v, 0}
                            : PI_RGBQUAD{uint8_t(16 * i), uint8_t(255 - 16 * i), uint8_t(8 * i), 0};
  }
}

void WritePixel(const DecoderScript& s, int x, int y, uint8_t* out) {
  if (s.bits == 8) {
    out[0] = uint8_t(s.Index(x, y));
  } else {
    out[0] = s.Blue(x, y);
    out[1] = s.Green(x, y);
    out[2] = s.Red(x, y);
  }
}

int32_t EntryInit(const PI_HostInfoS*) {
  return 0;
}
int32_t EntryGetPlugInInfo(const void**) {
  return 0;
}

int32_t EntryOpenImage(const IDP_OpenRequestS*, IDP_HIMAGE* image) {
  if (!g_script) return IDP_ERR_FORMAT;
  ++g_script->opens;
  *image = g_script;
  return 0;
}

int32_t EntryCloseImage(IDP_HIMAGE image) {
  ++S(image).closes;
  return 0;
}

int32_t EntryGetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  const DecoderScript& s = S(image);
  *info = IDP_ImageInfoS{
      s.imageFlags, PI_FORMAT_ID('T', 'S', 'T', 0), s.width, s.height, 8, s.bits == 8 ? 1 : 3,
      s.pageCount};
  return 0;
}

int32_t EntryGetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  const DecoderScript& s = S(image);
  // With pageCount 3 and realPages 1, page 1 is refused here although the image information
  // announces three pages.
  if (page < 0 || page >= (s.realPages >= 0 ? s.realPages : s.pageCount)) return IDP_ERR_NO_PAGE;
  *info = IDP_PageInfoS{};
  info->flags = (s.greyPage ? IDP_PAGE_GRAY : 0) | (s.svg.empty() ? 0 : IDP_PAGE_VECTOR);
  if (size_t(page) < s.pageFlags.size()) info->flags |= s.pageFlags[size_t(page)];
  info->width = s.width;
  info->height = s.height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = s.bits == 8 ? 1 : 3;
  return 0;
}

int32_t EntryPageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                        IDP_PageOutputS* output) {
  DecoderScript& s = S(image);
  ++s.pageDecodes;
  s.lastParams = *params;
  if (!s.svg.empty()) {
    // The copy includes the NUL and is not freed here: it leaves through the output, as the DIB
    // block below does.
    output->svg = static_cast<char*>(std::malloc(s.svg.size() + 1));
    std::memcpy(output->svg, s.svg.c_str(), s.svg.size() + 1);
    if (!s.svgWithDib) return s.decodeResult;
  }
  const size_t stride = Stride(s.width, s.bits);
  const int colours = s.bits == 8 ? 16 : 0;
  const size_t bytes = 40 + 4 * size_t(colours) + stride * size_t(s.height);
  auto* block = static_cast<uint8_t*>(std::calloc(1, bytes));
  PI_BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = s.width;
  // A negative height marks a top-down DIB. The row loop below must follow the same flag, or the
  // picture comes out upside down.
  h.biHeight = s.wholePageTopDown ? -s.height : s.height;
  h.biPlanes = 1;
  h.biBitCount = uint16_t(s.bits);
  h.biClrUsed = uint32_t(colours);
  std::memcpy(block, &h, 40);
  if (colours) FillPalette(s, reinterpret_cast<PI_RGBQUAD*>(block + 40));
  uint8_t* rows = block + 40 + 4 * colours;
  for (int y = 0; y < s.height; ++y) {
    uint8_t* row = rows + stride * size_t(s.wholePageTopDown ? y : s.height - 1 - y);
    for (int x = 0; x < s.width; ++x) WritePixel(s, x, y, row + x * (s.bits / 8));
  }
  output->dib = block;
  return s.decodeResult;
}

int32_t EntryPageDecodeStart(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                             IDP_BandLayoutS* layout) {
  DecoderScript& s = S(image);
  s.lastParams = *params;
  if (s.bandFlags == 0) return IDP_ERR_NOT_IMPLEMENTED;
  // A successful start begins again at band 0; a refused one leaves the position alone.
  s.next = 0;
  layout->flags = s.bandFlags;
  layout->width = s.width;
  layout->height = s.height;
  layout->bitsPerPixel = s.bits;
  layout->colorCount = s.bits == 8 ? 16 : 0;
  if (s.bits == 8) FillPalette(s, layout->palette);
  return 0;
}

int32_t EntryPageDecodeStep(IDP_HIMAGE image, IDP_BandS* band) {
  DecoderScript& s = S(image);
  const bool columns = s.bandFlags & (IDP_BAND_LEFT_RIGHT | IDP_BAND_RIGHT_LEFT);
  const int total = columns ? s.width : s.height;
  if (s.next >= total) return IDP_ERR_BUSY;
  // The position advances before the failure check, so a step made after a failed band goes on
  // with the next one.
  const int k = s.next++;
  // Asleep in the slow band once until the test clears the flag again.
  if (k == s.slowBand && !(s.inSlowBand && s.inSlowBand->exchange(true))) {
    if (s.slowBandGate) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(s.slowBandMs);
      while (!s.slowBandGate->load() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(s.slowBandMs));
    }
    if (s.leftSlowBand) *s.leftSlowBand = true;
  }
  if (k == s.failAtBand) return s.failCode;
  const int bytes = s.bits / 8;
  if (columns) {
    const int x = (s.bandFlags & IDP_BAND_LEFT_RIGHT) ? k : s.width - 1 - k;
    // The buffer is reused, so a band's pixels last only until the next step. A column packs its
    // pixels without row padding.
    s.line.assign(size_t(s.height) * size_t(bytes) + 4, 0);
    for (int y = 0; y < s.height; ++y) WritePixel(s, x, y, s.line.data() + y * bytes);
    *band = IDP_BandS{0, x, 0, x + 1, s.height, s.line.data(), k + 1, total, k + 1, total};
  } else {
    int y = k;
    if (s.bandFlags & IDP_BAND_BOTTOM_UP) y = s.height - 1 - k;
    // This order applies only when it is the sole flag. For a height of 6 the rows come as 0, 5,
    // 1, 4, 2, 3.
    if (s.bandFlags == IDP_BAND_ANY_ROW)
      y = (k % 2 == 0) ? k / 2 : s.height - 1 - k / 2;  // outside in
    s.line.assign(Stride(s.width, s.bits), 0);
    for (int x = 0; x < s.width; ++x) WritePixel(s, x, y, s.line.data() + x * bytes);
    *band = IDP_BandS{0, 0, y, s.width, y + 1, s.line.data(), k + 1, total, k + 1, total};
  }
  // Only the rectangle is falsified; the line buffer still holds one computed row or column.
  if (k == s.badBand) band->bottom = s.height + 1;
  return 0;
}

int32_t EntryPageDecodeStop(IDP_HIMAGE image) {
  ++S(image).stops;
  return 0;
}

}  // namespace

void SetDecoderScript(DecoderScript* script) {
  g_script = script;
}

ScriptedDecoder::ScriptedDecoder(plugins::PlugInManager* manager) : ID_PlugIn(manager) {
  auto set = [this](const char* name, void* entry) { entries_[IndexOf(name)] = entry; };
  set("Init", reinterpret_cast<void*>(&EntryInit));
  set("GetPlugInInfo", reinterpret_cast<void*>(&EntryGetPlugInInfo));
  set("OpenImage", reinterpret_cast<void*>(&EntryOpenImage));
  set("CloseImage", reinterpret_cast<void*>(&EntryCloseImage));
  set("GetImageInfo", reinterpret_cast<void*>(&EntryGetImageInfo));
  set("GetPageInfo", reinterpret_cast<void*>(&EntryGetPageInfo));
  set("PageDecode", reinterpret_cast<void*>(&EntryPageDecode));
  set("PageDecodeStart", reinterpret_cast<void*>(&EntryPageDecodeStart));
  set("PageDecodeStep", reinterpret_cast<void*>(&EntryPageDecodeStep));
  set("PageDecodeStop", reinterpret_cast<void*>(&EntryPageDecodeStop));
  path = "scripted.apl";
  flags = kEnabled | kValid;
  ready = true;
}

}  // namespace picora::test
