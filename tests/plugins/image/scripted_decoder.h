#pragma once
// A decoder living in the test process: its entries serve a small computed picture in the
// band order, depth and manner a test asks for, and fail where a test tells them to. The
// decoder's image handle is the script itself.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/plugin.h"

namespace picora::test {

struct DecoderScript {
  // The picture: blue = 8 x, green = 8 y, red = 4 (x + y) at 24 bits; at 8 bits the
  // index (x + y) mod 16 into a palette of 16 greys, or of the picture's own colours.
  int width = 8;
  int height = 6;
  int bits = 24;
  bool greyPage = false;
  int pageCount = 1;   // what the image information says
  int realPages = -1;  // pages that exist (-1: pageCount)
  uint32_t imageFlags = 0;
  std::vector<uint32_t> pageFlags;  // added to each page's own flags
  // 0: the decoder has no band entries (PageDecodeStart reports -4).
  uint32_t bandFlags = IDP_BAND_TOP_DOWN;
  bool wholePageTopDown = true;  // row order of the packed DIB of a one-call decode
  int failAtBand = -1;           // band index at which PageDecodeStep fails
  int failCode = IDP_ERR_CORRUPT;
  int badBand = -1;  // band index delivered with a rectangle past the page
  std::string svg;   // non-empty: the page is a vector page
  bool svgWithDib = false;
  int decodeResult = 0;  // returned by PageDecode with its picture (a partial decode when negative)
  // A decoder that hangs: the band with this index first sleeps, deaf to any stop; with a
  // flag, only while the flag is clear, and the sleeper sets it.
  int slowBand = -1;
  int slowBandMs = 0;
  std::atomic<bool>* inSlowBand = nullptr;
  // With a gate, the sleep lasts until the test opens it (slowBandMs then only bounds it), and
  // the sleeper sets `leftSlowBand` when it wakes.
  std::atomic<bool>* slowBandGate = nullptr;
  std::atomic<bool>* leftSlowBand = nullptr;

  // What the host did.
  int opens = 0;
  int closes = 0;
  int stops = 0;
  int pageDecodes = 0;
  IDP_DecodeParamsS lastParams{};

  // Band state.
  int next = 0;
  std::vector<uint8_t> line;

  uint8_t Blue(int x, int) const { return uint8_t(8 * x); }
  uint8_t Green(int, int y) const { return uint8_t(8 * y); }
  uint8_t Red(int x, int y) const { return uint8_t(4 * (x + y)); }
  int Index(int x, int y) const { return (x + y) % 16; }
};

// The script the next OpenImage hands out.
void SetDecoderScript(DecoderScript* script);

class ScriptedDecoder : public plugins::ID_PlugIn {
 public:
  explicit ScriptedDecoder(plugins::PlugInManager* manager);
};

}  // namespace picora::test
