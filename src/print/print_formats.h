#pragma once
// The two layouts the print dialog offers, as plain records: one image per page
// (FullPageFormat) and a grid of thumbnails printed or written to a file (ContactSheetFormat).
// Lengths are inches, except in the contact-sheet-to-a-file layout, where the same fields
// hold pixels.
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/logfont.h"

namespace print {

// The kinds of entry in the print-size list.
enum PrintSizeKind : int {
  kSizeImageDefault = 1,
  kSize3x5 = 2,
  kSize4x6 = 3,
  kSize5x7 = 4,
  kSize8x10 = 5,
  kSizeFitToPage = 6,
  kSizeCustom = 7,
};

// One entry of the size list, or one custom size: inches, height first as the list shows it.
struct PrintSize {
  float height = 0;
  float width = 0;
  bool operator==(const PrintSize&) const = default;
};

// "%f %f" (height, width) joined by "|"; sizes with a zero side are skipped when read.
std::vector<PrintSize> ParseCustomFormats(const std::string& text);
std::string FormatCustomFormats(const std::vector<PrintSize>& sizes);

// The printer's own settings the program keeps in place of the driver block: what the
// printer page chose for the printer used last.
struct PrinterSettings {
  std::string printerName;
  int pageSizeId = -1;  // QPageSize::PageSizeId, -1 for the printer's default
  int orientation = 0;  // 0 portrait, 1 landscape
  int duplex = 0;       // QPrinter::DuplexMode
  int resolution = 0;   // dots per inch, 0 for the printer's default
  int copies = 1;
  bool operator==(const PrinterSettings&) const = default;
};
// The stored bytes; Parse answers false (and leaves `out` alone) on anything malformed.
std::vector<BYTE> SerializePrinterSettings(const PrinterSettings& settings);
bool ParsePrinterSettings(const BYTE* data, std::size_t size, PrinterSettings& out);

// The text fields shared by both layouts' header, footer and caption.
struct TextBands {
  BYTE fUseHeader = 0, fUseFooter = 0, fUseCaption = 0;
  ui::LOGFONT fntCaption, fntHeader, fntFooter;
  LONG HeaderNumLines = 1, FooterNumLines = 1, CaptionNumLines = 1;
  LONG bHeaderNumLines = 0, bFooterNumLines = 0, bCaptionNumLines = 0;
  signed char hdrAlign = 1, ftrAlign = 1, capAlign = 1;
  std::string strHdrText, strFtrText, strCaptionText;
  COLORREF clrHeader = 0, clrFooter = 0, clrCaption = 0;
};

// The font every band starts with: 12 points of the Song-style face.
ui::LOGFONT DefaultPrintFont();

struct FullPageFormat : TextBands {
  FullPageFormat();
  void Assign(const FullPageFormat& other) { *this = other; }

  float MarginLeft = 1.0f, MarginRight = 1.0f, MarginTop = 1.0f, MarginBottom = 1.0f;
  short netDPI = 0;
  signed char nPosition = 1;
  signed char nSize = kSizeFitToPage;
  BYTE fMaintainAspect = 1;
  BYTE fGamma = 0;
  float gamma = 1.2f;
  float xSize = 6.0f, ySize = 6.0f;
  short nThumbsCols = 5, nThumbRows = 5;
  float xThumbSpacing = 0.1f, yThumbSpacing = 0.1f;
  BYTE fInches = 1;
  std::string LastPrinter;
  bool hasLastDevMode = false;  // LastDevMode holds the printer's settings
  PrinterSettings LastDevMode;
  BYTE fIsAutoRotate = 0;
  BYTE fIsCropToFit = 0;
  std::string CustomFormats;
  LONG nFilter = -1;
  LONG iMeasurementUnit = 0;  // 0 inches, 1 millimetres; set by the loader
  LONG iLastUsedFormat = -1;
  LONG bUseExifPrinting = 0;
};

struct ContactSheetFormat : TextBands {
  ContactSheetFormat();
  void Assign(const ContactSheetFormat& other) { *this = other; }

  float MarginLeft = 1.0f, MarginRight = 1.0f, MarginTop = 1.0f, MarginBottom = 1.0f;
  short netDPI = 0;
  signed char nPosition = 1;
  signed char nSize = kSizeFitToPage;
  BYTE fMaintainAspect = 1;
  BYTE fGamma = 0;
  float gamma = 1.2f;
  float xSize = 6.0f, ySize = 6.0f;
  short iThumbColumns = 5, iThumbRows = 5;
  float xThumbSpacing = 0.5f, yThumbSpacing = 0.5f;
  BYTE fInches = 1;
  LONG CaptionHeight = 0;  // worked out by the layout; not stored
  BYTE CaptionBelow = 7;   // worked out by the layout; not stored
  std::string LastPrinter;
  bool hasLastDevMode = false;
  PrinterSettings LastDevMode;
  LONG fUseFrame = 0;
  LONG fUseFrameSolidColor = 1;
  LONG fUseBevelEdges = 0;
  LONG fUseColorEdgeFrame = 0;
  LONG fUseColorMatte = 0;
  LONG fUseBkgndSolidColor = 1;
  float xFrameThickness = 0.25f, yFrameThickness = 0.25f;
  LONG fUseDropShadow = 0;
  LONG iMaxColumns = kMaxGrid, iMaxRows = kMaxGrid;
  SIZE siThumbFrame{0, 0};
  SIZE siThumbnail{0, 0};
  COLORREF clrFrame = RGB(215, 215, 255);
  COLORREF clrDropShadow = 0xBBBBBB;
  COLORREF clrColorMatte = RGB(174, 174, 255);
  COLORREF clrEdgeFade = RGB(255, 202, 202);
  COLORREF clrBKGND = 0xFFFFFF;
  std::string strFrameImageFN, strBkgndImageFN;
  SIZE siOutputPage{1000, 1000};
  DWORD dwFormatID = 0x00504D42;  // "BMP" and a zero byte
  LONG fImageMap = 0;
  LONG nFilter = -1;
  LONG iMeasurementUnit = 0;
  std::string strLastOutputFilePath, strLastOutputImageMap;
  LONG bUseExifPrinting = 0;

  // The largest grid the column and row sliders offer before a layout has worked out what
  // fits; a stored count above it is not believed.
  static constexpr LONG kMaxGrid = 50;
};

}  // namespace print
