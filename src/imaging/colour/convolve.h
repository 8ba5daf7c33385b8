#pragma once
// Square-kernel convolution of 24-bit images and the named preset kernels.
#include <string>

#include "imaging/colour/raster.h"
#include "imaging/dib.h"

namespace imaging {

struct ConvolutionPreset {
  char name[260] = {};
  int kernel[49] = {};  // size x size weights row by row; the rest 0
  int size = 0;
  int divisor = 0;
  int bias = 0;
  int index = 0;
};

inline constexpr int kConvolutionPresetCount = 33;
// String-table id of the first preset name; the ids run 8101..8133 (not in index order).
inline constexpr int kConvolutionPresetFirstTextId = 8101;

// The preset names are string-table texts, looked up when a preset is asked for; the
// library's own default text stands in for a missing entry. Tests may hand in another
// lookup (text id -> text, empty when missing); null restores the string table.
using PresetNameLookup = std::string (*)(int textId);
void SetConvolutionPresetNameLookup(PresetNameLookup lookup);

// Fills the record for index 0..32 and answers 1; any other index leaves it and answers 0.
int GetConvolutionPreset(ConvolutionPreset* preset, int index);
// String-table id of a preset's name, 0 for an unknown index.
int ConvolutionPresetTextId(int index);

// Preset builders, one per preset, as the user-defined convolution page lists them.
int BlurPreset3(ConvolutionPreset* p);
int BlurPreset5(ConvolutionPreset* p);
int BlurPreset7(ConvolutionPreset* p);
int EdgeDetectPreset3(ConvolutionPreset* p);
int EdgeDetectHorizontalPreset3(ConvolutionPreset* p);
int EdgeDetectVerticalPreset3(ConvolutionPreset* p);
int EdgeDetectLeftDiagonalPreset3(ConvolutionPreset* p);
int EdgeDetectRightDiagonalPreset3(ConvolutionPreset* p);
int SobelNorthPreset3(ConvolutionPreset* p);
int SobelWestPreset3(ConvolutionPreset* p);
int SobelEastPreset3(ConvolutionPreset* p);
int SobelSouthPreset3(ConvolutionPreset* p);
int SobelNorthEastPreset3(ConvolutionPreset* p);
int SobelSouthWestPreset3(ConvolutionPreset* p);
int SobelNorthWestPreset3(ConvolutionPreset* p);
int SobelSouthEastPreset3(ConvolutionPreset* p);
int LaplacianPreset3(ConvolutionPreset* p);
int LaplacianPreset5(ConvolutionPreset* p);
int SmoothPreset3(ConvolutionPreset* p);
int SmoothPreset5(ConvolutionPreset* p);
int HighPassPreset3(ConvolutionPreset* p);
int HighPassPreset5(ConvolutionPreset* p);
int GaussPreset3(ConvolutionPreset* p);
int GaussPreset5(ConvolutionPreset* p);
int GaussPreset7(ConvolutionPreset* p);
int OutlineWeakPreset3(ConvolutionPreset* p);
int OutlineShiftPreset7(ConvolutionPreset* p);
int OutlineStrongPreset7(ConvolutionPreset* p);
int OutlineTracePreset5(ConvolutionPreset* p);
int CrosshatchPreset5(ConvolutionPreset* p);
int EmbossPreset3(ConvolutionPreset* p);
int TintPreset3(ConvolutionPreset* p);
int ReliefPreset3(ConvolutionPreset* p);

// Convolves a 24-bit source into a 24-bit result of the same size. The size must be odd,
// positive and fit the image. Pixels within size / 2 of an edge take the kernel sum times
// their own value. A divisor of 0 or 1 means "divide by the kernel sum" (unless that is 0
// or 1); the bias is added after the division and the value clamped to 0..255.
int Convolve(const Raster& result, const Raster& source, const int* kernel, int size, int divisor,
             int bias, DibProgressProc progress = nullptr, DibProgressContext context = 0);

Dib* ConvolveDib(const Dib* source, const int* kernel, int size, int divisor, int bias,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);
Dib* ConvolveDib(const Dib* source, const ConvolutionPreset& preset,
                 DibProgressProc progress = nullptr, DibProgressContext context = 0);

Dib* CrosshatchDib(const Dib* source, DibProgressProc progress = nullptr,
                   DibProgressContext context = 0);
Dib* EdgeDetectDib(const Dib* source, DibProgressProc progress = nullptr,
                   DibProgressContext context = 0);
Dib* PencilDrawingDib(const Dib* source, DibProgressProc progress = nullptr,
                      DibProgressContext context = 0);

}  // namespace imaging
