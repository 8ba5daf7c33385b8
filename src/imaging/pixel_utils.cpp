/*
 * Counts colour and grey levels, fills and copies 24-bit blocks, blends 64-bit samples, traces
 * lines across an image at an angle and turns lists of points. The histogram functions report
 * progress after each row, and a refusal ends the run with 0. Both rectangle copies go through one
 * clipping routine and differ in which image gets the offset. LineTable needs Init before Build,
 * since Build reads the stored callback and scale; the table then owns its points until Free or
 * the next Build.
 */
#include "imaging/pixel_utils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace imaging {

namespace {

// 24-bit luminance as three table look-ups: the weights sum to 1024, so no clamp is needed.
struct LumaTables {
  int red[256], green[256], blue[256];
  LumaTables() {
    for (int i = 0; i < 256; ++i) {
      red[i] = 306 * i;
      green[i] = 601 * i;
      blue[i] = 117 * i;
    }
  }
};

const LumaTables& Luma() {
  static const LumaTables tables;
  return tables;
}

int AbsInt(LONG v) {
  return v < 0 ? -v : v;
}

}  // namespace

int ComputeDibHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* red, int* green,
                        int* blue, int* luminance, DibProgressProc progress,
                        DibProgressContext context) {
  if (!header || !bits) return 0;
  const int bpp = header->biBitCount;
  if ((header->biCompression != BI_RGB && header->biCompression != BI_RGB64) ||
      (bpp != 24 && bpp != 64))
    return 0;
  const int n = bpp == 64 ? 65536 : 256;
  for (int* a : {red, green, blue, luminance})
    if (a) std::fill_n(a, n, 0);
  const int width = AbsInt(header->biWidth), height = AbsInt(header->biHeight);
  // A 64-bit stride keeps stride * y from overflowing int in images beyond 2 GB.
  const std::int64_t stride = DibStride64(width, bpp);
  const LumaTables& t = Luma();
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + stride * y;
    if (bpp == 24) {
      for (int x = 0; x < width; ++x, row += 3) {
        const int b = row[0], g = row[1], r = row[2];
        if (red) ++red[r];
        if (green) ++green[g];
        if (blue) ++blue[b];
        if (luminance) ++luminance[(t.red[r] + t.green[g] + t.blue[b]) >> 10];
      }
    } else {
      for (int x = 0; x < width; ++x, row += 8) {
        // These pixels run red, green, blue, the reverse of the 24-bit case, and their fourth word
        // is not counted. Copying the bytes avoids reading words through a pointer that may not be
        // aligned for them.
        WORD w[3];
        std::memcpy(w, row, 6);
        const int r = w[0], g = w[1], b = w[2];
        if (red) ++red[r];
        if (green) ++green[g];
        if (blue) ++blue[b];
        // At full white the sum is 65,535,000, which fits an int, and the quotient 65535 is the
        // last entry.
        if (luminance) ++luminance[(299 * r + 587 * g + 114 * b) / 1000];
      }
    }
    if (!ReportPercent(progress, context, y, height)) return 0;
  }
  return 1;
}

int ComputeGray16Histogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts,
                           DibProgressProc progress, DibProgressContext context) {
  if (!header || !bits || !counts || header->biBitCount != 16) return 0;
  std::fill_n(counts, 256, 0);
  const int width = AbsInt(header->biWidth), height = AbsInt(header->biHeight);
  const std::int64_t stride = DibStride64(width, 16);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + stride * y;
    // Samples are stored low byte first, so 0x1234 counts under 0x12, which is entry 18.
    for (int x = 0; x < width; ++x) ++counts[row[2 * x + 1]];
    if (!ReportPercent(progress, context, y, height)) return 0;
  }
  return 1;
}

int ComputeLuminanceHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int* counts,
                              DibProgressProc progress, DibProgressContext context) {
  if (!header || !bits || !counts) return 0;
  if (header->biBitCount == 24)
    return ComputeDibHistogram(header, bits, nullptr, nullptr, nullptr, counts, progress, context);
  if (header->biBitCount != 8 || header->biCompression != BI_RGB) return 0;
  std::fill_n(counts, 256, 0);
  const int width = AbsInt(header->biWidth), height = AbsInt(header->biHeight);
  const std::int64_t stride = DibStride64(width, 8);
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + stride * y;
    for (int x = 0; x < width; ++x) ++counts[row[x]];
    if (!ReportPercent(progress, context, y, height)) return 0;
  }
  return 1;
}

int FillDibColor(Dib* dib, COLORREF colour) {
  if (!dib || dib->IsEmpty() || dib->GetBitCount() != 24) return 0;
  // Blue lies in bits 16 to 23 of a COLORREF but comes first in memory: 0x00FF8000 becomes the
  // bytes 255, 128, 0.
  const BYTE pixel[3] = {BYTE((colour >> 16) & 0xFF), BYTE((colour >> 8) & 0xFF),
                         BYTE(colour & 0xFF)};
  const int width = dib->GetWidth(), height = dib->GetHeight();
  if (height == 0 || width == 0) return 1;
  BYTE* first = dib->Row(0);
  for (int x = 0; x < width; ++x) std::memcpy(first + 3 * x, pixel, 3);
  for (int y = 1; y < height; ++y) std::memcpy(dib->Row(y), first, std::size_t(width) * 3);
  return 1;
}

namespace {

// Copies the block of `columns` x `rows` pixels from (sx, sy) in one 24-bit image to (dx, dy)
// in another, clipped to both.
int CopyBlock24(const Dib* source, Dib* destination, int sx, int sy, int dx, int dy, int columns,
                int rows) {
  if (!source || !destination || source->IsEmpty() || destination->IsEmpty() ||
      source->GetBitCount() != 24 || destination->GetBitCount() != 24)
    return 0;
  // Shift the block's start so that it begins inside both images.
  const int skipX = std::max({0, -sx, -dx}), skipY = std::max({0, -sy, -dy});
  // With sx = -3 and dx = 0, skipX is 3: reading starts at source column 0, writing at destination
  // column 3, and the block loses three columns. Both starts move together so that pixels keep
  // their relative place.
  sx += skipX;
  dx += skipX;
  sy += skipY;
  dy += skipY;
  // A block wholly outside gives zero or a negative number here. Negative rows end the loop at
  // once and negative columns are raised to 0 for the copy, so the call still returns 1.
  columns = std::min({columns - skipX, source->GetWidth() - sx, destination->GetWidth() - dx});
  rows = std::min({rows - skipY, source->GetHeight() - sy, destination->GetHeight() - dy});
  for (int i = 0; i < rows; ++i)
    std::memmove(destination->Row(dy + i) + 3 * dx, source->Row(sy + i) + 3 * sx,
                 std::size_t(std::max(columns, 0)) * 3);
  return 1;
}

}  // namespace

int CopyDibRect(const Dib* source, Dib* destination, int left, int top, int right, int bottom) {
  // Row bottom is the start because rows count upward: left 10, top 50, right 30, bottom 20 takes
  // 20 columns and 30 rows from (10, 20).
  return CopyBlock24(source, destination, left, bottom, 0, 0, right - left, top - bottom);
}

int PasteDibAt(const Dib* source, Dib* destination, int left, int top, int right, int bottom) {
  return CopyBlock24(source, destination, 0, 0, left, bottom, right - left, top - bottom);
}

void SampleBilinear64(const WORD* pixels, WORD* out, int width, int height, double x, double y) {
  // Truncation equals the floor for x and y of zero or more, which keeps fx and fy from 0 up to
  // but not including 1. For x = 2.25 columns 2 and 3 weigh 0.75 and 0.25.
  const int x0 = int(x), y0 = int(y);
  const double fx = x - x0, fy = y - y0;
  const int x1 = (x0 + 1 >= 0 && x0 + 1 <= width - 1) ? x0 + 1 : x0;
  const int y1 = (y0 + 1 >= 0 && y0 + 1 <= height - 1) ? y0 + 1 : y0;
  const std::ptrdiff_t pitch = std::ptrdiff_t(width) * 4;
  const WORD* p00 = pixels + y0 * pitch + 4 * x0;
  const WORD* p10 = pixels + y0 * pitch + 4 * x1;
  const WORD* p01 = pixels + y1 * pitch + 4 * x0;
  const WORD* p11 = pixels + y1 * pitch + 4 * x1;
  for (int c = 0; c < 4; ++c)
    out[c] = WORD(
        int(fy * ((1 - fx) * p01[c] + fx * p11[c]) + (1 - fy) * ((1 - fx) * p00[c] + fx * p10[c])));
}

// ---- LineTable -------------------------------------------------------------------------

void LineTable::Init(DibProgressProc progressProc, DibProgressContext progressContext, double,
                     double progressScale) {
  Free();
  progress = progressProc;
  context = progressContext;
  scale = progressScale;
  direction = 0;
}

void LineTable::Free() {
  if (lines)
    for (int i = 0; i < count; ++i) delete[] lines[i].points;
  delete[] lines;
  lines = nullptr;
  count = 0;
}

int LineTable::Build(int width, int height, int angle, const BITMAPINFOHEADER* header,
                     const BYTE* bits) {
  Free();
  if (!header || !bits || width <= 0 || height <= 0) return 0;
  angle = ((angle % 360) + 360) % 360;
  // 0.78525 is 45 times 0.01745, the degree factor used below, so s is about 0.707. Dividing by it
  // adds some 41 percent: a width of 100 gives 141 offsets, enough for lines that start outside
  // and slant in by up to one pixel per step.
  const double s = std::sin(0.78525);
  const int wByS = int(width / s), hByS = int(height / s);
  // Family of the angle: the offset range [first, end), whether steps walk the columns
  // (one point per column) or the rows, the direction and the slope angle.
  int first = 0, end = 0, slope = angle;
  bool alongX = true;
  if (angle <= 45)
    first = -wByS, end = height, direction = -1;
  else if (angle <= 90)
    first = -hByS, end = width, alongX = false, slope = 90 - angle, direction = -1;
  else if (angle <= 135)
    end = int(height / s + width), alongX = false, slope = 90 - angle, direction = -1;
  else if (angle <= 180)
    end = int(width / s + height), direction = 1;
  else if (angle <= 225)
    first = -wByS, end = height, direction = 1;
  else if (angle <= 270)
    first = -hByS, end = width, alongX = false, slope = 90 - angle, direction = 1;
  else if (angle <= 315)
    end = int(height / s + width), alongX = false, slope = 90 - angle, direction = 1;
  else
    end = int(width / s + height), direction = -1;
  // The families above keep t between about -1 and 1, so neighbouring steps are at most one pixel
  // apart across the walk and leave no gaps. An angle of 60 walks the rows with slope 30: x = k +
  // 0.577 * j.
  const double t = std::tan(slope * 0.01745);
  const int steps = alongX ? width : height;
  const int across = alongX ? height : width;

  const int total = std::max(end - first, 0);
  lines = new (std::nothrow) Line[std::size_t(total)];
  if (!lines) return 0;
  // Set before the lines are filled so that Free can release what an early return leaves behind;
  // lines not reached yet hold null, which delete[] accepts.
  count = total;
  const double divisor = scale > 0 ? scale : 1.0;
  const std::int64_t stride = DibStride64(header->biWidth, 24);
  for (int i = 0; i < total; ++i) {
    const int k = first + i;
    auto position = [&](int j) { return int(k + t * j + 0.5); };  // truncation toward zero
    Line& line = lines[i];
    for (int j = 0; j < steps; ++j) {
      const int c = position(j);
      if (c < 0 || c >= across) continue;
      if (line.first < 0) line.first = j;
      line.last = j;
    }
    // Room up to the last point the line keeps: points stay indexed by their step.
    if (line.last >= 0) {
      line.points = new (std::nothrow) Point[std::size_t(line.last) + 1]();
      if (!line.points) return 0;
      for (int j = line.first; j <= line.last; ++j) {
        const int c = position(j);
        if (c < 0 || c >= across) continue;
        Point& p = line.points[j];
        p.x = alongX ? j : c;
        p.y = alongX ? c : j;
        const BYTE* px = bits + stride * p.y + 3 * std::ptrdiff_t(p.x);
        p.blue = px[0];
        p.green = px[1];
        p.red = px[2];
      }
    }
    // With 400 lines and a scale of 0.5 the total reported is 800, so a finished build fills half
    // the bar.
    if (progress && !progress(context, i, int(total / divisor))) return 0;
  }
  return 1;
}

// ---- PointList -------------------------------------------------------------------------

int PointList::Init(int newCapacity) {
  // The list is emptied first, so after a failure capacity is 0 and Push refuses every point.
  delete[] points;
  points = nullptr;
  capacity = count = 0;
  if (newCapacity < 0) return 0;
  points = new (std::nothrow) Pair[std::size_t(newCapacity)];
  if (!points) return 0;
  capacity = newCapacity;
  return 1;
}

int PointList::Push(int x, int y) {
  if (count >= capacity) return 0;
  points[count++] = Pair{x, y};
  return 1;
}

int PointList::Contains(int x, int y) const {
  for (int i = 0; i < count; ++i)
    if (points[i].x == x && points[i].y == y) return 1;
  return 0;
}

// Goes through polar form and writes integers back, so rounding errors add up over repeated turns.
// (10, 0) turned by 90 has r = 10 and a = 1.5705 and lands on (0, 10); the origin stays put
// because r is 0.
void PointList::Rotate(double degrees) {
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x, y = points[i].y;
    const double r = std::sqrt(x * x + y * y);
    const double a = degrees * 0.01745 + std::atan2(y, x);
    points[i].x = int(r * std::cos(a) + 0.5);
    points[i].y = int(r * std::sin(a) + 0.5);
  }
}

}  // namespace imaging
