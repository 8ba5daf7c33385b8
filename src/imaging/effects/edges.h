#pragma once
// Effects that start from an edge image (the source convolved with a preset kernel):
// coloured edges, wind and furry edges.
#include "imaging/colour/convolve.h"
#include "imaging/dib.h"

namespace imaging {

Dib* ColoredEdgesDib(const Dib* source, int strength, COLORREF edgeColour,
                     const ConvolutionPreset& first, const ConvolutionPreset& second, int useSecond,
                     DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* WindDib(const Dib* source, int angle, int length, int threshold, COLORREF windColour,
             int density, int windFromImage, int backgroundImage, COLORREF backgroundColour,
             const ConvolutionPreset& kernel, int seed, DibProgressProc progress = nullptr,
             DibProgressContext context = 0);
Dib* FurryEdgesDib(const Dib* source, int frequency, int threshold, int furLength,
                   const ConvolutionPreset& kernel, int furFromImage, COLORREF furColour,
                   int backgroundImage, COLORREF backgroundColour, int direction, int variance,
                   int seed, DibProgressProc progress = nullptr, DibProgressContext context = 0);

}  // namespace imaging
