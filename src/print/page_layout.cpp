/*
 * Turns a layout request into a table of numbered pages whose cells hold pixel rectangles for
 * pictures and captions. Paginate empties the table and the metrics, then takes one of two paths:
 * one picture per page, or a contact sheet grid. Both start from the margins, take header and
 * footer heights off that area, and place cells in what is left, so the order of these steps
 * matters. The sheet path also writes the fitted counts and sizes back into the request's format.
 * The page table and preview picture lock a mutex on each access, so pages can be read while later
 * ones are still being added.
 */
#include "print/page_layout.h"

#include <QFontMetrics>
#include <QImage>
#include <algorithm>
#include <climits>
#include <cmath>

#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "ui/logfont.h"

namespace print {

// ---------------------------------------------------------------- shared helpers

std::shared_ptr<const QImage> PreviewPicture::Get() const {
  // The returned shared pointer is a copy made under the lock, so the caller's picture stays alive
  // even if Set replaces it right afterwards.
  std::lock_guard lock(mutex_);
  return picture_;
}

void PreviewPicture::Set(std::shared_ptr<const QImage> picture) {
  // Declared outside the locked block so that the previous picture, if this was its last owner, is
  // freed after the mutex is released and readers don't wait for it.
  std::shared_ptr<const QImage> old;
  {
    std::lock_guard lock(mutex_);
    old = std::exchange(picture_, std::move(picture));
  }
}

void PageTable::Append(PrintPage page) {
  std::lock_guard lock(mutex_);
  pages_.push_back(std::move(page));
}

int PageTable::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(pages_.size());
}

// Page numbers start at 1, and null is returned for a number outside the table. The lock covers
// only the lookup, so the pointer must not be used once Clear has run.
const PrintPage* PageTable::Get(int n) const {
  std::lock_guard lock(mutex_);
  if (n < 1 || n > static_cast<int>(pages_.size())) return nullptr;
  return &pages_[static_cast<std::size_t>(n - 1)];
}

void PageTable::Clear() {
  std::lock_guard lock(mutex_);
  pages_.clear();
}

QFont PrintFont(const ui::LOGFONT& stored) {
  QFont font = ui::FontFromLogFont(stored);
  // The stored height is taken as a point size, not as pixels; zero or a negative height becomes
  // 12 points.
  font.setPointSizeF(stored.lfHeight > 0 ? stored.lfHeight : 12);
  return font;
}

// Margins are inches scaled by the resolution for printed layouts and plain pixels for a sheet
// written to a file. With 300 dpi, a width of 2550 and side margins of 0.5, left is 150 and right
// is 150 + 2550 - 300 = 2400. Large margins can leave an empty or negative area, which the callers
// have to test for.
RECT PrintableArea(const LayoutRequest& request) {
  const bool toFile = request.layout == LayoutRequest::kLayoutToFile;
  const bool full = request.layout == LayoutRequest::kLayoutFullPage;
  const float left = full ? request.full.MarginLeft : request.sheet.MarginLeft;
  const float right = full ? request.full.MarginRight : request.sheet.MarginRight;
  const float top = full ? request.full.MarginTop : request.sheet.MarginTop;
  const float bottom = full ? request.full.MarginBottom : request.sheet.MarginBottom;
  const double px = toFile ? 1.0 : request.page.dpiX;
  const double py = toFile ? 1.0 : request.page.dpiY;
  RECT area;
  area.left = static_cast<LONG>(px * left);
  area.top = static_cast<LONG>(py * top);
  area.right = area.left + request.page.width - static_cast<LONG>(px * (left + right));
  area.bottom = area.top + request.page.height - static_cast<LONG>(py * (top + bottom));
  return area;
}

// Takes 5% of the side plus a seventh of that, between 6 and 114. A side of 400 gives 20 + 2 = 22;
// the upper limit equals the formula's value at 100, so the result doesn't jump there.
int ShadowSpace(int side) {
  const int t = static_cast<int>(std::floor(0.05 * side));
  if (t < 6) return 6;
  if (t <= 100) return t + t / 7;
  return 114;
}

std::string ExpandPageNumbers(const std::string& text, int page, int count) {
  static const std::string kPage = "<PageNumber>", kCount = "<NumPages>";
  std::string out;
  // A single pass from left to right: numbers already inserted are not scanned again, and text
  // that matches neither token exactly, including its case, is copied unchanged.
  for (std::size_t i = 0; i < text.size();) {
    if (text.compare(i, kPage.size(), kPage) == 0) {
      out += std::to_string(page);
      i += kPage.size();
    } else if (text.compare(i, kCount.size(), kCount) == 0) {
      out += std::to_string(count);
      i += kCount.size();
    } else {
      out += text[i++];
    }
  }
  return out;
}

double ImageResolution(plugins::Image& image, int page, bool vertical) {
  const plugins::Metadata* metadata = image.GetMetadata(page);
  if (!metadata) return 72.0;
  const plugins::MetadataItem* value = metadata->Find(vertical ? 283 : 282);
  const plugins::MetadataItem* other = metadata->Find(vertical ? 282 : 283);
  const plugins::MetadataItem* unit = metadata->Find(296);
  double resolution = 0;
  int32_t unitValue = 0;
  // The item for the other direction is only checked for presence: unless both directions and the
  // unit are there and the value is positive, the image counts as 72 per inch.
  if (!value || !other || !unit || !value->GetReal(resolution) || !unit->GetInt(unitValue) ||
      !(resolution > 0))
    return 72.0;
  if (unitValue == 3) resolution *= 0.393700787;
  resolution = std::floor(resolution);
  // Below one pixel per inch (a 1-per-centimetre placeholder) the size would divide by zero.
  return resolution >= 1 ? resolution : 72.0;
}

namespace {

// A device of the target's resolution the text is measured on.
QImage MeasuringDevice(int dpi) {
  QImage device(1, 1, QImage::Format_RGB32);
  // Qt keeps an image's resolution in dots per metre, so 300 dpi becomes 300 / 0.0254, rounded to
  // 11811. The single pixel is never drawn on; only the resolution matters for font metrics.
  const int perMetre = static_cast<int>(std::lround(std::max(dpi, 1) / 0.0254));
  device.setDotsPerMeterX(perMetre);
  device.setDotsPerMeterY(perMetre);
  return device;
}

// Only the remainder by 3 counts (0 left, 1 centre, 2 right), so a nine-way value that also
// carries a vertical place can be passed as it is: 7 gives centre.
int AlignmentFlags(int align) {
  const int horizontal = align % 3 == 0   ? Qt::AlignLeft
                         : align % 3 == 2 ? Qt::AlignRight
                                          : Qt::AlignHCenter;
  return horizontal | Qt::TextWordWrap;
}

// The height a band's text takes in `width` pixels: a fixed count of lines when asked for,
// else as many as the text wraps into.
int MeasureText(const QFont& font, QPaintDevice& device, const std::string& text, int width,
                int flags, bool fixedLines, LONG lines) {
  const QFontMetrics metrics(font, &device);
  // With a fixed count the text itself has no influence on the height. The clamp keeps a zero or
  // negative count from giving a band without height.
  if (fixedLines) return static_cast<int>(std::clamp<LONG>(lines, 1, 1000)) * metrics.lineSpacing();
  // The rectangle is nearly unlimited in height so that only the width makes the text wrap.
  return metrics
      .boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), flags,
                    QString::fromStdString(text))
      .height();
}

// A request without a cancel flag can't be cancelled. Relaxed order is enough because the flag is
// only polled and no other data is read on the strength of it.
bool Cancelled(const LayoutRequest& request) {
  return request.cancel && request.cancel->load(std::memory_order_relaxed);
}

// Header and footer heights, taken out of the area.
void MeasureBands(const TextBands& bands, const BandFonts& fonts, QPaintDevice& device, RECT& area,
                  LayoutMetrics& out) {
  // The flags are set even for a band that is off, while its height then stays at the zero
  // Paginate put there.
  out.headerFlags = AlignmentFlags(bands.hdrAlign);
  out.footerFlags = AlignmentFlags(bands.ftrAlign);
  // A band that is switched on but has no text takes no space.
  if (bands.fUseHeader && !bands.strHdrText.empty()) {
    out.headerHeight = MeasureText(fonts.header, device, bands.strHdrText, area.Width(),
                                   out.headerFlags, bands.bHeaderNumLines, bands.HeaderNumLines);
    area.top += out.headerHeight;
  }
  if (bands.fUseFooter && !bands.strFtrText.empty()) {
    out.footerHeight = MeasureText(fonts.footer, device, bands.strFtrText, area.Width(),
                                   out.footerFlags, bands.bFooterNumLines, bands.FooterNumLines);
    area.bottom -= out.footerHeight;
  }
}

// The source rectangle's size of one page of an image: the whole page, or the selection
// kept inside it.
bool SourceSize(const LayoutRequest& request, plugins::Image& image, int page, int& width,
                int& height) {
  width = image.GetWidth(page);
  height = image.GetHeight(page);
  if (width <= 0 || height <= 0) return false;
  if (request.hasSelection) {
    const int left = std::max<int>(request.selection.left, 0);
    const int top = std::max<int>(request.selection.top, 0);
    const int right = std::min<int>(request.selection.right, width);
    const int bottom = std::min<int>(request.selection.bottom, height);
    // A selection that is empty or lies wholly outside this page is ignored and the whole page is
    // used. One from 50 to 250 on a page 200 wide is cut to a width of 150.
    if (right > left && bottom > top) {
      width = right - left;
      height = bottom - top;
    }
  }
  return true;
}

// Tells which way up the target is, so the caller can turn a picture that differs. The other fixed
// sizes fall to the default because TargetSize makes them wider than high. A custom size without a
// height counts as landscape.
bool WantsPortrait(int size, const RECT& area, int captionHeight, const PrintSize& custom) {
  switch (size) {
    case kSizeImageDefault:
      return area.Height() > area.Width();
    case kSize8x10:
      return true;
    case kSizeFitToPage:
      return area.Height() - captionHeight > area.Width();
    case kSizeCustom:
      return custom.height > 0 && custom.width / custom.height < 1;
    default:
      return false;
  }
}

void TargetSize(const LayoutRequest& request, plugins::Image& image, int page, const RECT& area,
                int captionHeight, PrintCell& cell, int& width, int& height) {
  const PageMetrics& m = request.page;
  switch (request.full.nSize) {
    case kSizeImageDefault:
      // A scale of exactly 1 prints at the image's own resolution; any other scale starts from its
      // size on screen.
      if (request.scale == 1.0) {
        // The source sides of a rotated cell are already swapped, so its width has to be divided
        // by the image's vertical resolution and its height by the horizontal one.
        const double rx = ImageResolution(image, page, cell.rotated);
        const double ry = ImageResolution(image, page, !cell.rotated);
        width = static_cast<int>(cell.sourceWidth * m.dpiX / rx);
        height = static_cast<int>(cell.sourceHeight * m.dpiY / ry);
      } else {
        const int screen = std::max(request.screenDpi, 1);
        // 960 source pixels at 96 dpi on screen, a 600 dpi page and a scale of 0.5 give 960 * 600
        // / 96 * 0.5 = 3000.
        width = static_cast<int>(cell.sourceWidth * double(m.dpiX) / screen * request.scale);
        height = static_cast<int>(cell.sourceHeight * double(m.dpiY) / screen * request.scale);
      }
      return;
    case kSize3x5:
      width = static_cast<int>(5 * m.dpiX), height = static_cast<int>(3.5 * m.dpiY);
      return;
    case kSize4x6:
      width = 6 * m.dpiX, height = 4 * m.dpiY;
      return;
    case kSize5x7:
      width = 7 * m.dpiX, height = 5 * m.dpiY;
      return;
    case kSize8x10:
      width = 8 * m.dpiX, height = 10 * m.dpiY;
      return;
    case kSizeCustom:
      width = static_cast<int>(request.customSize.width * m.dpiX);
      height = static_cast<int>(request.customSize.height * m.dpiY);
      return;
    default:
      width = area.Width();
      // A caption taller than the area makes this negative; the caller raises it to 1.
      height = area.Height() - captionHeight;
      return;
  }
}

// Without cropping, the smaller of the two scales decides and the other side shrinks: a 400 x 300
// source in 600 x 400 has scales 1.5 and 1.33 and becomes 533 x 400. The default size is left
// alone since it comes from the source's own pixels.
void FitProportions(const FullPageFormat& format, PrintCell& cell, int& width, int& height) {
  if (!format.fMaintainAspect || format.nSize == kSizeImageDefault) return;
  const double sx = double(width) / cell.sourceWidth;
  const double sy = double(height) / cell.sourceHeight;
  // Cropping keeps the target size and uses the larger scale. In the same example the scaled
  // height is 450, so 50 is surplus and cropY is 50 / 450 * 0.5, about 0.056: half the surplus as
  // a fraction of the scaled height.
  if (format.fIsCropToFit) {
    if (sx > sy) {
      const int r = static_cast<int>(cell.sourceHeight * sx);
      cell.cropY = r > 0 ? double(r - height) / r * 0.5 : 0;
    } else {
      const int r = static_cast<int>(cell.sourceWidth * sy);
      cell.cropX = r > 0 ? double(r - width) / r * 0.5 : 0;
    }
  } else if (sx < sy) {
    height = static_cast<int>(cell.sourceHeight * sx);
  } else {
    width = static_cast<int>(cell.sourceWidth * sy);
  }
}

// Positions 0 to 8 run row by row: the remainder by 3 picks the column, the quotient the row, so 5
// is right and middle. The cell's width and height must be set before this call.
void Place(int position, const RECT& area, int captionHeight, PrintCell& cell) {
  switch (position % 3) {
    case 0:
      cell.x = area.left;
      break;
    case 1:
      cell.x = area.left + (area.Width() - cell.width) / 2;
      break;
    default:
      cell.x = area.right - cell.width;
      break;
  }
  switch (position / 3) {
    case 0:
      cell.y = area.top;
      break;
    case 1:
      cell.y = area.top + (area.Height() - cell.height) / 2;
      break;
    default:
      // The bottom row leaves room for the caption under the picture. The lower limit of 0 keeps a
      // picture that is too tall from starting above the area.
      cell.y = area.top + std::max(0, area.Height() - cell.height - captionHeight);
      break;
  }
}

// Calls `place` for every (image, copy, frame) in order; false when cancelled.
template <class Place>
bool ForEachPicture(LayoutRequest& request, Place place) {
  for (std::size_t index = 0; index < request.images.size(); ++index) {
    plugins::Image* image = request.images[index];
    // A null entry is skipped but still uses up its index, so the captions stay matched to their
    // images.
    if (!image) continue;
    // The page information only, read when it is not there yet.
    if (image->GetPageCount() <= 0 || !image->GetPage(image->GetPageCount() - 1))
      image->ReadAllPageInfo();
    // An image that reports no pages still gets one call, and SourceSize then decides whether
    // there is anything to place.
    const int frames = std::max(image->GetPageCount(), 1);
    // Copies are the outer loop, so two copies of a two-page image come out as pages 1, 2, 1, 2.
    for (int copy = 0; copy < std::max(request.timesEachImage, 1); ++copy)
      for (int frame = 0; frame < frames; ++frame) {
        if (Cancelled(request)) return false;
        // Stopping at the callback's wish also returns true, since false is kept for cancelling. A
        // callback that stops on an error has to record it elsewhere, as the contact sheet does
        // with out.overflow.
        if (!place(*image, static_cast<int>(index), frame)) return true;
      }
  }
  return true;
}

const std::string& CaptionOf(const LayoutRequest& request, int index) {
  // Static because a reference to it is returned for images that have no caption.
  static const std::string kNone;
  return index < static_cast<int>(request.captions.size()) ? request.captions[index] : kNone;
}

void AppendPage(LayoutRequest& request, PageTable& pages, PrintPage page) {
  pages.Append(std::move(page));
  // Pages are added one at a time, so the count equals the preview page at most once in a run. The
  // callback is made after the table's lock is released, so it may read the table itself.
  if (pages.Count() == request.previewPage && request.pageReady) request.pageReady();
}

void PaginateFullPage(LayoutRequest& request, PageTable& pages, LayoutMetrics& out) {
  const FullPageFormat& format = request.full;
  RECT area = PrintableArea(request);
  // Margins that leave no area are reported as overflow, with no pages made.
  if (area.Width() <= 0 || area.Height() <= 0) {
    out.overflow = true;
    return;
  }
  QImage device = MeasuringDevice(request.page.dpiY);
  const BandFonts fonts{PrintFont(format.fntHeader), PrintFont(format.fntFooter),
                        PrintFont(format.fntCaption)};
  MeasureBands(format, fonts, device, area, out);
  out.captionFlags = AlignmentFlags(format.capAlign);
  const bool captions = format.fUseCaption && !format.strCaptionText.empty();
  ForEachPicture(request, [&](plugins::Image& image, int index, int frame) {
    PrintCell cell;
    cell.image = &image;
    cell.itemIndex = index;
    cell.pageIndex = frame;
    // Returning true here skips a frame without a usable size and goes on with the next; no page
    // is made for it.
    if (!SourceSize(request, image, frame, cell.sourceWidth, cell.sourceHeight)) return true;
    int captionHeight = 0;
    if (captions) {
      cell.captionText = CaptionOf(request, index);
      captionHeight =
          MeasureText(fonts.caption, device, cell.captionText, area.Width(), out.captionFlags,
                      format.bCaptionNumLines, format.CaptionNumLines);
      cell.captionFlags = out.captionFlags;
    }
    if (format.fIsAutoRotate) {
      const bool portrait = WantsPortrait(format.nSize, area, captionHeight, request.customSize);
      const bool isPortrait = cell.sourceHeight > cell.sourceWidth;
      // Turned when picture and target differ in orientation; a square picture counts as
      // landscape. Swapping the source sides lets all later steps work as seen on the page: 4000 x
      // 3000 on a portrait target becomes 3000 x 4000.
      cell.rotated = portrait != isPortrait;
      if (cell.rotated) std::swap(cell.sourceWidth, cell.sourceHeight);
    }
    int width = 0, height = 0;
    TargetSize(request, image, frame, area, captionHeight, cell, width, height);
    width = std::max(width, 1);
    height = std::max(height, 1);
    FitProportions(format, cell, width, height);
    cell.width = width;
    cell.height = height;
    // Any position outside 0 to 8 falls back to 1, top centre.
    const int position = format.nPosition >= 0 && format.nPosition <= 8 ? format.nPosition : 1;
    Place(position, area, captionHeight, cell);
    cell.cellLeft = cell.x;
    cell.cellTop = cell.y;
    // The caption starts right under the picture but spans the full width of the area, the same
    // width its height was measured with.
    cell.caption = {area.left, cell.y + height, area.right, cell.y + height + captionHeight};
    // Captions can wrap differently on each page, so the metrics keep the tallest.
    out.captionHeight = std::max(out.captionHeight, captionHeight);
    PrintPage page;
    page.number = pages.Count() + 1;
    page.cells.push_back(std::move(cell));
    AppendPage(request, pages, std::move(page));
    return true;
  });
}

// How many cells of `pitch` fit into `length` (the last one needs no spacing); 0 when none.
int CellsThatFit(int length, int pitch, int spacing) {
  if (pitch <= 0) return 0;
  int n = length / pitch;
  if (n == 0) return 0;
  // With a length of 430, a pitch of 110 and a spacing of 10, the division gives 3, but four cells
  // need only 440 - 10 = 430, so 4 fit.
  if (length >= pitch * (n + 1) - spacing) ++n;
  return n;
}

void PaginateContactSheet(LayoutRequest& request, PageTable& pages, LayoutMetrics& out) {
  // A reference, because the fitted limits, counts and sizes written below have to reach the
  // caller through the request.
  ContactSheetFormat& format = request.sheet;
  const bool toFile = request.layout == LayoutRequest::kLayoutToFile;
  // A sheet written to a file is as large as its output size. The dialog's request already
  // says so; it is written here only when it does not, since the dialog paints from it while
  // this runs on the layout thread.
  if (toFile && (request.page.width != format.siOutputPage.cx ||
                 request.page.height != format.siOutputPage.cy)) {
    request.page.width = format.siOutputPage.cx;
    request.page.height = format.siOutputPage.cy;
  }
  RECT area = PrintableArea(request);
  const double px = toFile ? 1.0 : request.page.dpiX;
  const double py = toFile ? 1.0 : request.page.dpiY;
  const int sx = static_cast<int>(px * format.xThumbSpacing);
  const int sy = static_cast<int>(py * format.yThumbSpacing);
  const int fx = format.fUseFrame ? static_cast<int>(px * format.xFrameThickness) : 0;
  const int fy = format.fUseFrame ? static_cast<int>(py * format.yFrameThickness) : 0;
  const int frameX = 2 * fx, frameY = 2 * fy;
  // The smallest cell allowed is a 32 pixel picture with its frame on both sides, plus spacing.
  // The shadow is worked out from this pitch before being added to it.
  int pitchX = sx + frameX + 32, pitchY = sy + frameY + 32;
  const int shadow = format.fUseDropShadow ? ShadowSpace(std::min(pitchX, pitchY)) : 0;
  pitchX += shadow;
  pitchY += shadow;
  const int fitColumns = CellsThatFit(area.Width(), pitchX, sx);
  if (fitColumns <= 0 || area.Height() <= 0) {
    out.overflow = true;
    return;
  }
  // The flag is also raised when only the limit has changed and the chosen count still fits.
  if (fitColumns != format.iMaxColumns || format.iThumbColumns > fitColumns) {
    format.iMaxColumns = fitColumns;
    format.iThumbColumns = static_cast<short>(std::min<int>(format.iThumbColumns, fitColumns));
    out.columnsChanged = true;
  }
  const int columns = std::max<int>(format.iThumbColumns, 1);
  // Spacing lies only between columns: an area 1000 wide with 3 columns and a spacing of 10 gives
  // (1000 - 20) / 3 = 326.
  const int cellWidth = (area.Width() - sx * (columns - 1)) / columns;
  format.siThumbFrame.cx = cellWidth;

  QImage device = MeasuringDevice(toFile ? request.screenDpi : request.page.dpiY);
  const BandFonts fonts{PrintFont(format.fntHeader), PrintFont(format.fntFooter),
                        PrintFont(format.fntCaption)};
  // This shortens the area, so rows can be fitted only after it. Its width stays the same, which
  // is why the columns could be settled before.
  MeasureBands(format, fonts, device, area, out);
  // The first three alignments force the caption above the picture and the last three below; the
  // middle three keep the stored choice.
  const int place = format.capAlign / 3;
  if (place == 0) format.CaptionBelow = 0;
  if (place == 2) format.CaptionBelow = 1;
  const bool below = format.CaptionBelow != 0;
  out.captionFlags = AlignmentFlags(format.capAlign % 3);
  const bool captions = format.fUseCaption && !format.strCaptionText.empty();
  if (captions) {
    // One caption is measured for the whole sheet so that all rows get the same height; later
    // captions don't change it.
    const std::string& sample =
        request.captions.empty() ? format.strCaptionText : request.captions.front();
    out.captionHeight = MeasureText(fonts.caption, device, sample, cellWidth, out.captionFlags,
                                    format.bCaptionNumLines, format.CaptionNumLines);
  }
  format.CaptionHeight = out.captionHeight;
  // The pitch leaves caption heights out, so rows that fit here may still have no room for a
  // picture; the box check below catches that.
  const int fitRows = CellsThatFit(area.Height(), pitchY, sy);
  if (fitRows <= 0) {
    out.overflow = true;
    return;
  }
  if (fitRows != format.iMaxRows || format.iThumbRows > fitRows) {
    format.iMaxRows = fitRows;
    format.iThumbRows = static_cast<short>(std::min<int>(format.iThumbRows, fitRows));
    out.rowsChanged = true;
  }
  const int rows = std::max<int>(format.iThumbRows, 1);
  out.columns = columns;
  out.rows = rows;
  const int boxWidth = cellWidth - frameX - shadow;
  // Each row pays for its own caption: a height of 1000 with 3 rows, a spacing of 10 and captions
  // of 20 gives (1000 - 20 - 60) / 3 = 306.
  const int cellHeight = (area.Height() - (rows - 1) * sy - out.captionHeight * rows) / rows;
  const int boxHeight = cellHeight - frameY - shadow;
  format.siThumbFrame.cy = cellHeight;
  format.siThumbnail = {boxWidth, boxHeight};
  // Besides reporting that nothing fits, this keeps the box height from being zero when the
  // proportions are divided by it.
  if (boxWidth < 1 || boxHeight < 1) {
    out.overflow = true;
    return;
  }

  PrintPage page;
  int column = 0, row = 0;
  const bool finished = ForEachPicture(request, [&](plugins::Image& image, int index, int frame) {
    PrintCell cell;
    cell.image = &image;
    cell.itemIndex = index;
    cell.pageIndex = frame;
    if (!SourceSize(request, image, frame, cell.sourceWidth, cell.sourceHeight)) return true;
    cell.cellLeft = area.left + (cellWidth + sx) * column;
    cell.cellTop = area.top + (cellHeight + out.captionHeight + sy) * row;
    int boxTop = cell.cellTop + fy;
    if (captions) {
      cell.captionText = CaptionOf(request, index);
      cell.captionFlags = out.captionFlags;
      if (below) {
        const int top = cell.cellTop + cellHeight + 1;
        cell.caption = {cell.cellLeft, top, cell.cellLeft + cellWidth, top + out.captionHeight};
      } else {
        cell.caption = {cell.cellLeft, cell.cellTop, cell.cellLeft + cellWidth,
                        cell.cellTop + out.captionHeight};
        // A caption above pushes both the cell and its picture box down by its height and one
        // pixel, so cellTop no longer marks the top of the row.
        cell.cellTop += out.captionHeight + 1;
        boxTop += out.captionHeight + 1;
      }
    }
    const int boxLeft = cell.cellLeft + fx;
    cell.imageBox = {boxLeft, boxTop, boxLeft + boxWidth, boxTop + boxHeight};
    // Compares the picture's proportions with the box's. In a 200 x 100 box a square source gives
    // 0.5 and becomes 100 x 100, while a 400 x 100 source gives 2 and becomes 200 x 50.
    const double e =
        (double(cell.sourceWidth) / cell.sourceHeight) / (double(boxWidth) / boxHeight);
    if (e < 1) {
      cell.width = static_cast<int>(boxWidth * e + 0.5);
      cell.height = boxHeight;
    } else {
      cell.width = boxWidth;
      cell.height = static_cast<int>(boxHeight / e + 0.5);
    }
    // A very thin picture can round to nothing: 1000 x 1 in a 200 x 100 box has a height of 0.2,
    // which becomes 0. The whole sheet is then reported as overflow.
    if (cell.width < 1 || cell.height < 1) {
      out.overflow = true;
      return false;
    }
    cell.x = boxLeft + (boxWidth - cell.width) / 2;
    cell.y = boxTop + (boxHeight - cell.height) / 2;
    page.cells.push_back(std::move(cell));
    if (++column == columns) {
      column = 0;
      if (++row == rows) {
        row = 0;
        page.number = pages.Count() + 1;
        AppendPage(request, pages, std::move(page));
        // The old page was moved into the table, so a fresh one is needed before more cells are
        // added.
        page = PrintPage{};
      }
    }
    return true;
  });
  // Checked apart from finished, which is true after an overflow too. Pages added before the
  // failing picture are removed again.
  if (out.overflow) {
    pages.Clear();
    return;
  }
  // The last page may be partly filled. After cancelling, it is dropped, while full pages already
  // added stay in the table.
  if (finished && !page.cells.empty()) {
    page.number = pages.Count() + 1;
    AppendPage(request, pages, std::move(page));
  }
}

}  // namespace

void Paginate(LayoutRequest& request, PageTable& pages, LayoutMetrics& out) {
  // Emptying the table first makes numbering start at 1 again, as each page takes its number from
  // the current count.
  pages.Clear();
  // The metrics must start from zero because the paths below only raise flags and never lower
  // them.
  out = LayoutMetrics{};
  if (request.layout == LayoutRequest::kLayoutFullPage)
    PaginateFullPage(request, pages, out);
  else
    PaginateContactSheet(request, pages, out);
}

}  // namespace print
