#pragma once
// Tone curves as lookup tables (levels, brightness, contrast, gamma) and the automatic
// exposure and colour adjustments that choose their points from histogram percentiles.
#include "imaging/dib.h"

namespace imaging {

struct LevelsParams {
  int blackPoint = 0;
  int whitePoint = 255;  // must exceed the black point
  int contrast = 0;      // S-curve weight in units of 2 % (50 = the full curve)
  int brightness = 0;    // percent of the maximum
  double gamma = 1.0;
};

// 8-, 24- and 64-bit sources. With showClipping (24 and 64 bits) pixels pushed to the
// maximum become red and pixels pushed to 0 green.
Dib* LevelsDib(const Dib* source, const LevelsParams& params, DibProgressProc progress = nullptr,
               DibProgressContext context = 0, bool showClipping = false);
// Per-channel black point, white point and gamma; 24-bit and 64-bit sources.
Dib* ChannelLevelsDib(const Dib* source, const LevelsParams& red, const LevelsParams& green,
                      const LevelsParams& blue, DibProgressProc progress = nullptr,
                      DibProgressContext context = 0, bool showClipping = false);

Dib* AutoLevelsDib(const Dib* source, double lowPercent, double highPercent,
                   DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* AutoContrastDib(const Dib* source, double lowPercent, double highPercent,
                     DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* AutoLevelsFromHistogramDib(const Dib* source, double lowPercent, double highPercent,
                                const DibHistogram* histogram, DibProgressProc progress = nullptr,
                                DibProgressContext context = 0, bool showClipping = false);
Dib* AutoContrastFromHistogramDib(const Dib* source, double lowPercent, double highPercent,
                                  const DibHistogram* histogram, DibProgressProc progress = nullptr,
                                  DibProgressContext context = 0, bool showClipping = false);
Dib* AutoColorDib(const Dib* source, double lowPercent, double highPercent,
                  const DibHistogram* histogram, DibProgressProc progress = nullptr,
                  DibProgressContext context = 0);

// Black and white points from percentiles. Each answers 1, or 0 when the format is not
// accepted or the histogram does not fit the image. Channel forms fill red, green, blue.
int FindLevelPoints(const BITMAPINFOHEADER* header, const DibHistogram* histogram,
                    double lowPercent, double highPercent, DibProgressProc progress,
                    DibProgressContext context, int* black, int* white);
int FindChannelLevelPoints(const BITMAPINFOHEADER* header, const DibHistogram* histogram,
                           double lowPercent, double highPercent, DibProgressProc progress,
                           DibProgressContext context, int black[3], int white[3]);
int FindLevelPointsOf(const BITMAPINFOHEADER* header, const BYTE* bits, double lowPercent,
                      double highPercent, DibProgressProc progress, DibProgressContext context,
                      int* black, int* white);
int FindChannelLevelPointsOf(const BITMAPINFOHEADER* header, const BYTE* bits, double lowPercent,
                             double highPercent, DibProgressProc progress,
                             DibProgressContext context, int black[3], int white[3]);

// Proposed black and white point colours (red, green, blue each) of an 8- or 24-bit image.
int FindColorLevelPoints(const BITMAPINFOHEADER* header, const BYTE* bits, double darkPercent,
                         double brightPercent, BYTE blackColour[3], BYTE whiteColour[3]);

}  // namespace imaging
