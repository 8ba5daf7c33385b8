/*
 * Runs square integer kernels over 24-bit pictures and keeps the table of ready-made kernels. A
 * preset builder goes through GetConvolutionPreset, which copies a table entry into the caller's
 * record under a name from the current lookup. The functions that return a Dib meet in
 * RunConvolution, which allocates the result and hands both pictures to Convolve; that checks the
 * sizes, picks an accumulator width and has ConvolveRow fill the rows. The name lookup is the only
 * state that can change later; the preset table is built on first use.
 */
#include "imaging/colour/convolve.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/colour/adjust.h"
#include "resources/strings.h"

namespace imaging {
namespace {

// The kernel may hold at most 49 weights, because GetConvolutionPreset copies the whole vector
// into the fixed array of the record.
struct PresetDef {
  int textId;
  const char* name;
  int size;
  int divisor;
  int bias;
  std::vector<int> kernel;  // empty: every weight `fill`
  int fill = 0;
};

// The centre is found by halving the element count, which works for odd sizes only: 5 x 5 gives 25
// / 2 = 12, row 2, column 2. With -1 around and 24 in the middle the weights add up to 0.
std::vector<int> AllOnesBut(int size, int value, int centre) {
  std::vector<int> k(std::size_t(size * size), value);
  k[std::size_t(size * size / 2)] = centre;
  return k;
}

// The names are the default texts of the string-table entries the presets refer to.
const std::vector<PresetDef>& Presets() {
  // The position in this list is the preset index that the builders below are compiled with, so
  // moving an entry makes them return another kernel. The number of entries has to match
  // kConvolutionPresetCount, which is what the index checks compare with.
  static const std::vector<PresetDef> presets = {
      {8102, "Blur 3x3", 3, 1, 0, AllOnesBut(3, 1, 1)},
      {8103, "Blur 5x5", 5, 1, 0, AllOnesBut(5, 1, 1)},
      {8101, "Blur 7x7", 7, 1, 0, AllOnesBut(7, 1, 1)},
      {8104, "Edge Detect 3x3", 3, 1, 0, {-1, -1, -1, -1, 8, -1, -1, -1, -1}},
      {8105, "Edge Detect Horizontal 3x3", 3, 1, 0, {-1, -1, -1, 2, 2, 2, -1, -1, -1}},
      {8106, "Edge Detect Vertical 3x3", 3, 1, 0, {-1, 2, -1, -1, 2, -1, -1, 2, -1}},
      {8107, "Edge Detect Left Diagonal 3x3", 3, 1, 0, {2, -1, -1, -1, 2, -1, -1, -1, 2}},
      {8108, "Edge Detect Right Diagonal 3x3", 3, 1, 0, {-1, -1, 2, -1, 2, -1, 2, -1, -1}},
      {8109, "Sobel North 3x3", 3, 1, 0, {-1, -2, -1, 0, 0, 0, 1, 2, 1}},
      {8110, "Sobel West 3x3", 3, 1, 0, {-1, 0, 1, -2, 0, 2, -1, 0, 1}},
      {8111, "Sobel East 3x3", 3, 1, 0, {1, 0, -1, 2, 0, -2, 1, 0, -1}},
      {8112, "Sobel South 3x3", 3, 1, 0, {1, 2, 1, 0, 0, 0, -1, -2, -1}},
      {8113, "Sobel NorthEast 3x3", 3, 1, 0, {-1, -2, 1, 0, -1, 2, 1, 0, 0}},
      {8114, "Sobel SouthWest 3x3", 3, 1, 0, {0, 1, 2, -1, 0, 1, -2, -1, 0}},
      {8115, "Sobel NorthWest 3x3", 3, 1, 0, {-2, -1, 0, -1, 0, 1, 0, 1, 2}},
      {8116, "Sobel SouthEast 3x3", 3, 1, 0, {2, 1, 0, 1, 0, -1, 0, -1, -2}},
      {8117, "Laplacian 3x3", 3, 1, 0, {0, -1, 0, -1, 4, -1, 0, -1, 0}},
      {8118, "Laplacian 5x5", 5, 1, 0, AllOnesBut(5, -1, 24)},
      {8119, "Smooth 3x3", 3, 1, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
      {8121, "Smooth 5x5", 5, 1, 0, {1, 1, 1, 1, 1, 1, 4, 4, 4, 1, 1, 4, 12,
                                     4, 1, 1, 4, 4, 4, 1, 1, 1, 1, 1, 1}},
      {8122, "High Pass 3x3", 3, 1, 0, {-1, -1, -1, -1, 9, -1, -1, -1, -1}},
      {8123, "High Pass 5X5", 5, 1, 0, {0,  -1, -1, -1, 0,  -1, 2,  -4, 2,  -1, -1, -4, 13,
                                        -4, -1, -1, 2,  -4, 2,  -1, 0,  -1, -1, -1, 0}},
      {8120, "Gauss 3x3", 3, 1, 0, {1, 2, 1, 2, 4, 2, 1, 2, 1}},
      {8124, "Gauss 5x5", 5, 1, 0, {2,  7,  12, 7,  2,  7,  31, 52, 31, 7,  15, 52, 127,
                                    52, 15, 7,  31, 52, 31, 7,  2,  7,  12, 7,  2}},
      {8125, "Gauss 7x7", 7, 1, 0, {1, 1, 2, 2, 2, 1, 1, 1,  2, 2, 4, 2, 2, 1, 2, 2, 4,
                                    8, 4, 2, 2, 2, 4, 8, 16, 8, 4, 2, 2, 2, 4, 8, 4, 2,
                                    2, 1, 2, 2, 4, 2, 2, 1,  1, 1, 2, 2, 2, 1, 1}},
      {8126, "Outline Weak 3x3", 3, 1, 0, {1, 1, 1, 1, -7, 1, 1, 1, 1}},
      {8127, "Outline Shift 7x7", 7, 1, 0, {1, 0, 1, 0, 1, 0, 1, 0,   1, 0, 1, 0, 1, 0, 1, 0, 1,
                                            0, 1, 0, 1, 0, 0, 0, -13, 0, 0, 0, 1, 0, 0, 0, 0, 0,
                                            1, 0, 1, 0, 1, 0, 1, 0,   1, 0, 1, 0, 1, 0, 1}},
      {8128, "Outline Strong 7x7", 7, 1, 0, {1, 1, 1, 1, 1, 1, 1, 1,   0, 0, 0, 0, 0, 1, 1, 0, 0,
                                             0, 0, 0, 1, 1, 0, 0, -23, 0, 0, 1, 1, 0, 0, 0, 0, 0,
                                             1, 1, 0, 0, 0, 0, 0, 1,   1, 1, 1, 1, 1, 1, 1}},
      {8129, "OutlineTrace 5x5", 5, 1, 0, {1, 1,  1, 1,  1,  1,  -3, -3, -3, 1, 1, -3, 10,
                                           1, -3, 1, -3, -3, -3, 1,  1,  1,  1, 1, 1}},
      {8130, "Crosshatch 5x5", 5, 1, 0, {1, 0,  -1, 0, 1, 0, 0, 1, 0, 0,  -1, 1, 1,
                                         1, -1, 0,  0, 1, 0, 0, 1, 0, -1, 0,  1}},
      {8131, "Emboss 3x3", 3, 1, 128, {-1, 0, 1, -1, 0, 1, -1, 0, 1}},
      {8132, "Tint 3x3", 3, 30, 0, AllOnesBut(3, 1, 1)},
      {8133, "Relief 3x3", 3, 1, 0, {-1, 0, 0, 0, 0, 0, 0, 0, -1}},
  };
  return presets;
}

// Preset names are texts of the string table, so a translated table renames them.
std::string StringTableName(int textId) {
  return resources::LoadString(UINT(textId));
}
// Atomic, so one thread can replace the lookup while another is filling a preset.
std::atomic<PresetNameLookup> g_nameLookup{&StringTableName};

// N is a position in Presets(), not a text id. With an index in range the answer is 0 only for a
// null record.
template <int N>
int Build(ConvolutionPreset* p) {
  return GetConvolutionPreset(p, N);
}

// One row of the convolution, per channel; the window's rows are gathered by the caller.
template <typename Acc>
void ConvolveRow(const Raster& result, const Raster& source, const int* kernel, int size,
                 std::int64_t sum, int divisor, int bias, int i) {
  // The number of pixels the kernel reaches to each side of its centre: 1 for 3x3, 3 for 7x7.
  const int m = size / 2;
  const int w = source.width;
  const BYTE* self = source.Row(i);
  BYTE* out = result.Row(i);
  auto finish = [&](Acc acc) -> BYTE {
    // An explicit divisor wins over the kernel sum: weights adding up to 9 with divisor 30 turn a
    // flat 200 into 1800 / 30 = 60. With divisor 1 the same kernel divides by 9 and gives 200
    // back. A sum of 0 leaves the total undivided, which also keeps zero out of the division.
    if (divisor != 0 && divisor != 1)
      acc /= divisor;
    else if (sum != 0 && sum != 1)
      acc /= Acc(sum);
    // The bias comes from a kernel record as it was stored: added in 64 bits it cannot wrap.
    const std::int64_t v = std::int64_t(acc) + bias;
    // Kernels with negative weights can land on either side of the byte range, so the value is
    // clamped before the cast, which would otherwise wrap.
    return BYTE(v < 0 ? 0 : v > 255 ? 255 : v);
  };
  // With a 5x5 kernel and 10 rows, rows 2 to 7 have all their neighbours.
  const bool interiorRow = i >= m && i < source.height - m;
  for (int j = 0; j < w; ++j) {
    if (!interiorRow || j < m || j >= w - m) {
      // The result is what the kernel would give if every neighbour equalled this pixel. A blur
      // therefore keeps its border unchanged, while a kernel with sum 0 leaves just the bias
      // there.
      for (int c = 0; c < 3; ++c) out[3 * j + c] = finish(Acc(sum) * self[3 * j + c]);
      continue;
    }
    Acc a0 = 0, a1 = 0, a2 = 0;
    for (int r = 0; r < size; ++r) {
      // Starts at the window's left pixel; the column test above guarantees that j - m is not
      // negative and that the window ends within the row.
      const BYTE* in = source.Row(i - m + r) + 3 * (j - m);
      const int* k = kernel + r * size;
      for (int c = 0; c < size; ++c, in += 3) {
        a0 += Acc(k[c]) * in[0];
        a1 += Acc(k[c]) * in[1];
        a2 += Acc(k[c]) * in[2];
      }
    }
    out[3 * j] = finish(a0);
    out[3 * j + 1] = finish(a1);
    out[3 * j + 2] = finish(a2);
  }
}

Dib* RunConvolution(const Dib* source, const int* kernel, int size, int divisor, int bias,
                    DibProgressProc progress, DibProgressContext context) {
  // ConvolveRow steps three bytes per pixel, so other depths are turned away before anything is
  // allocated.
  if (source == nullptr || !Is24(*source)) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  // On a refused size or a stopped run the unique_ptr frees the partly written picture; the caller
  // owns only a finished one.
  if (!Convolve(RasterOf(*result), RasterOf(*source), kernel, size, divisor, bias, progress,
                context))
    return nullptr;
  return result.release();
}

}  // namespace

void SetConvolutionPresetNameLookup(PresetNameLookup lookup) {
  // Null is replaced here, so the stored pointer is always callable.
  g_nameLookup = lookup ? lookup : &StringTableName;
}

int ConvolutionPresetTextId(int index) {
  if (index < 0 || index >= kConvolutionPresetCount) return 0;
  return Presets()[std::size_t(index)].textId;
}

int GetConvolutionPreset(ConvolutionPreset* preset, int index) {
  if (preset == nullptr || index < 0 || index >= kConvolutionPresetCount) return 0;
  const PresetDef& def = Presets()[std::size_t(index)];
  *preset = ConvolutionPreset{};
  std::string name;
  // Loaded once, so the pointer tested is the one called even if another thread swaps it in
  // between.
  if (const PresetNameLookup lookup = g_nameLookup.load()) name = lookup(def.textId);
  if (name.empty()) name = def.name;
  // The record was zeroed above, so copying at most 259 characters leaves the terminator in place.
  // The same zeroing clears the 40 weights that a 3x3 kernel doesn't fill.
  std::strncpy(preset->name, name.c_str(), sizeof(preset->name) - 1);
  std::copy(def.kernel.begin(), def.kernel.end(), preset->kernel);
  preset->size = def.size;
  preset->divisor = def.divisor;
  preset->bias = def.bias;
  preset->index = index;
  return 1;
}

// Index and text id follow different orders: index 0 carries id 8102, and 8101 belongs to index 2.
int BlurPreset3(ConvolutionPreset* p) {
  return Build<0>(p);
}
int BlurPreset5(ConvolutionPreset* p) {
  return Build<1>(p);
}
int BlurPreset7(ConvolutionPreset* p) {
  return Build<2>(p);
}
int EdgeDetectPreset3(ConvolutionPreset* p) {
  return Build<3>(p);
}
int EdgeDetectHorizontalPreset3(ConvolutionPreset* p) {
  return Build<4>(p);
}
int EdgeDetectVerticalPreset3(ConvolutionPreset* p) {
  return Build<5>(p);
}
int EdgeDetectLeftDiagonalPreset3(ConvolutionPreset* p) {
  return Build<6>(p);
}
int EdgeDetectRightDiagonalPreset3(ConvolutionPreset* p) {
  return Build<7>(p);
}
// The weights of a Sobel kernel cancel out, so flat areas come out as 0 and only brightness
// changes in one direction show.
int SobelNorthPreset3(ConvolutionPreset* p) {
  return Build<8>(p);
}
int SobelWestPreset3(ConvolutionPreset* p) {
  return Build<9>(p);
}
int SobelEastPreset3(ConvolutionPreset* p) {
  return Build<10>(p);
}
int SobelSouthPreset3(ConvolutionPreset* p) {
  return Build<11>(p);
}
int SobelNorthEastPreset3(ConvolutionPreset* p) {
  return Build<12>(p);
}
int SobelSouthWestPreset3(ConvolutionPreset* p) {
  return Build<13>(p);
}
int SobelNorthWestPreset3(ConvolutionPreset* p) {
  return Build<14>(p);
}
int SobelSouthEastPreset3(ConvolutionPreset* p) {
  return Build<15>(p);
}
int LaplacianPreset3(ConvolutionPreset* p) {
  return Build<16>(p);
}
int LaplacianPreset5(ConvolutionPreset* p) {
  return Build<17>(p);
}
int SmoothPreset3(ConvolutionPreset* p) {
  return Build<18>(p);
}
int SmoothPreset5(ConvolutionPreset* p) {
  return Build<19>(p);
}
// The weights add up to 1, so flat areas keep their value while differences from the neighbours
// are amplified.
int HighPassPreset3(ConvolutionPreset* p) {
  return Build<20>(p);
}
int HighPassPreset5(ConvolutionPreset* p) {
  return Build<21>(p);
}
// Same weights as SmoothPreset3; only the name and the index differ.
int GaussPreset3(ConvolutionPreset* p) {
  return Build<22>(p);
}
int GaussPreset5(ConvolutionPreset* p) {
  return Build<23>(p);
}
int GaussPreset7(ConvolutionPreset* p) {
  return Build<24>(p);
}
int OutlineWeakPreset3(ConvolutionPreset* p) {
  return Build<25>(p);
}
int OutlineShiftPreset7(ConvolutionPreset* p) {
  return Build<26>(p);
}
int OutlineStrongPreset7(ConvolutionPreset* p) {
  return Build<27>(p);
}
int OutlineTracePreset5(ConvolutionPreset* p) {
  return Build<28>(p);
}
int CrosshatchPreset5(ConvolutionPreset* p) {
  return Build<29>(p);
}
// The sum is 0 and the bias 128, so flat areas turn mid-grey and slopes go lighter or darker from
// there.
int EmbossPreset3(ConvolutionPreset* p) {
  return Build<30>(p);
}
int TintPreset3(ConvolutionPreset* p) {
  return Build<31>(p);
}
// Two corner weights of -1 make the sum -2, and dividing by it cancels the sign: corners of 100
// and 50 give -150 / -2 = 75, their mean.
int ReliefPreset3(ConvolutionPreset* p) {
  return Build<32>(p);
}

// The result must not share pixels with the source, because the rows around the current one are
// still read from it.
int Convolve(const Raster& result, const Raster& source, const int* kernel, int size, int divisor,
             int bias, DibProgressProc progress, DibProgressContext context) {
  if (!result.Valid() || !source.Valid() || kernel == nullptr) return 0;
  // An even size has no centre pixel. The limit by width and height also keeps size * size small
  // enough for the loop below.
  if (size <= 0 || size % 2 == 0 || size > source.width || size > source.height) return 0;
  if (result.width != source.width || result.height != source.height) return 0;
  long long sum = 0, largest = 0;
  for (int k = 0; k < size * size; ++k)
    sum += kernel[k], largest += std::llabs(static_cast<long long>(kernel[k]));
  // User-edited kernels may hold large weights: accumulate in 64 bits when 32 could wrap.
  const bool wide = (largest + std::llabs(sum)) * 255 > 0x7FFFFFFFLL;
  const Progress p{progress, context};
  // Multiplications per row, as a cost estimate: 100 pixels with a 3x3 kernel make 2,700.
  const std::size_t work = std::size_t(source.width) * std::size_t(size * size) * 3;
  const auto body = [&](int i) {
    if (wide)
      ConvolveRow<long long>(result, source, kernel, size, sum, divisor, bias, i);
    else
      ConvolveRow<int>(result, source, kernel, size, sum, divisor, bias, i);
  };
  return ForRowsReporting(source.height, work, body, [&](int i) { return p(i, source.height); })
             ? 1
             : 0;
}

Dib* ConvolveDib(const Dib* source, const int* kernel, int size, int divisor, int bias,
                 DibProgressProc progress, DibProgressContext context) {
  return RunConvolution(source, kernel, size, divisor, bias, progress, context);
}

// The record may have been edited by the caller, but its size must stay at 7 or below, since the
// kernel array ends at 49 weights.
Dib* ConvolveDib(const Dib* source, const ConvolutionPreset& preset, DibProgressProc progress,
                 DibProgressContext context) {
  return RunConvolution(source, preset.kernel, preset.size, preset.divisor, preset.bias, progress,
                        context);
}

Dib* CrosshatchDib(const Dib* source, DibProgressProc progress, DibProgressContext context) {
  ConvolutionPreset preset;
  CrosshatchPreset5(&preset);
  // Takes only the weights from the preset and sets the bias to 1 instead of the record's 0. The
  // weights add up to 5, so a flat 100 becomes 500 / 5 + 1 = 101.
  return RunConvolution(source, preset.kernel, 5, 1, 1, progress, context);
}

Dib* EdgeDetectDib(const Dib* source, DibProgressProc progress, DibProgressContext context) {
  // The signs are the reverse of the "Edge Detect 3x3" preset, so pixels darker than their
  // surroundings light up: 10 among 20s gives 160 - 80 + 1 = 81. A brighter pixel goes negative
  // and is clamped to 0.
  static const int kernel[9] = {1, 1, 1, 1, -8, 1, 1, 1, 1};
  return RunConvolution(source, kernel, 3, 1, 1, progress, context);
}

Dib* PencilDrawingDib(const Dib* source, DibProgressProc progress, DibProgressContext context) {
  ConvolutionPreset preset;
  LaplacianPreset3(&preset);
  // The edge picture is only an intermediate, freed on return; NegativeDib's picture is what the
  // caller receives.
  std::unique_ptr<Dib> edges(RunConvolution(source, preset.kernel, 3, 1, 1, progress, context));
  if (!edges) return nullptr;
  return NegativeDib(edges.get(), progress, context);
}

}  // namespace imaging
