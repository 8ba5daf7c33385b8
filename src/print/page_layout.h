#pragma once
// The page layout: the image table and the current format turned into pages of cells, each
// cell the rectangles a picture and its caption are drawn at, in device pixels of the whole
// sheet. The pagination runs on the layout thread and appends finished pages to a PageTable
// that the preview, its decoder and the print jobs read while later pages are still made.
#include <QFont>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "print/print_formats.h"

class QImage;
namespace plugins {
class Image;
}

namespace print {

// The sheet a layout fills: the printer's page (layouts 1 and 2) or the output image (3).
struct PageMetrics {
  int width = 30000;
  int height = 30000;
  int dpiX = 300;
  int dpiY = 300;
  int offsetX = 0;
  int offsetY = 0;
};

// A cell's picture decoded at preview size. The decoder swaps in a new one while painting
// may still hold the old one, so readers take their own reference and keep it while drawing.
class PreviewPicture {
 public:
  std::shared_ptr<const QImage> Get() const;
  void Set(std::shared_ptr<const QImage> picture);

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const QImage> picture_;
};

struct PrintCell {
  plugins::Image* image = nullptr;  // not owned
  int itemIndex = 0;
  int pageIndex = 0;
  int x = 0, y = 0;
  int cellLeft = 0, cellTop = 0;
  int width = 0, height = 0;
  RECT caption{0, 0, 0, 0};
  RECT imageBox{0, 0, 0, 0};
  std::string captionText;
  int captionFlags = 0;  // Qt alignment and wrapping flags
  bool rotated = false;
  double cropX = 0, cropY = 0;
  // The source's size in pixels (after the selection, before turning).
  int sourceWidth = 0, sourceHeight = 0;
  std::shared_ptr<PreviewPicture> preview = std::make_shared<PreviewPicture>();
};

struct PrintPage {
  int number = 0;
  std::vector<PrintCell> cells;
};

// The pages of one layout. The layout thread appends finished pages; readers on other threads
// get a page that stays put (a deque keeps its elements where they are) until Clear, which
// runs only while no worker reads or writes.
class PageTable {
 public:
  void Append(PrintPage page);
  int Count() const;
  // Page n (1-based), or null.
  const PrintPage* Get(int n) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::deque<PrintPage> pages_;
};

// What the layout measures its texts with: the three band fonts at the target's resolution.
struct BandFonts {
  QFont header, footer, caption;
};
// A band font from its stored record, whose height holds points.
QFont PrintFont(const ui::LOGFONT& stored);

// The heights and flags worked out by a layout.
struct LayoutMetrics {
  int headerHeight = 0, footerHeight = 0, captionHeight = 0;
  int headerFlags = 0, footerFlags = 0, captionFlags = 0;
  int columns = 0, rows = 0;
  bool overflow = false;
  bool columnsChanged = false, rowsChanged = false;
};

struct LayoutRequest {
  int layout = kLayoutFullPage;
  PageMetrics page;
  FullPageFormat full;
  ContactSheetFormat sheet;
  std::vector<plugins::Image*> images;
  std::vector<std::string> captions;  // per image, already expanded for its item
  int timesEachImage = 1;
  double scale = 1.0;
  bool hasSelection = false;
  RECT selection{0, 0, 0, 0};
  int screenDpi = 96;
  PrintSize customSize;  // the checked custom size (inches) for kSizeCustom
  int previewPage = 1;
  const std::atomic<bool>* cancel = nullptr;
  // Told each time the page the preview shows is complete.
  std::function<void()> pageReady;

  static constexpr int kLayoutFullPage = 1;
  static constexpr int kLayoutContactSheet = 2;
  static constexpr int kLayoutToFile = 3;
};

// The printable area of the sheet: the page less its margins.
RECT PrintableArea(const LayoutRequest& request);
// The space a drop shadow takes beside a picture whose smaller side is `side` pixels.
int ShadowSpace(int side);
// "<PageNumber>" and "<NumPages>" replaced by the numbers; nothing else is interpreted.
std::string ExpandPageNumbers(const std::string& text, int page, int count);
// The resolution (pixels per inch) a picture asks to be printed at, from its EXIF values;
// 72 when they are missing.
double ImageResolution(plugins::Image& image, int page, bool vertical);

// Lays the request's images out into `pages` (emptied first); stops early when the request's
// cancel flag is set. Fills `pages` page by page; the heights in `out` and the request's
// worked-out grid are set before the first page is appended, so a reader that sees a page
// sees them too.
void Paginate(LayoutRequest& request, PageTable& pages, LayoutMetrics& out);

}  // namespace print
