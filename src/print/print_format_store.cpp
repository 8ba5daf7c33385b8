/*
 * Loads and saves the print format records as values below the current user's registry key.
 * FormatReader changes a field when a usable value is stored, so whatever the record holds before
 * loading acts as its default; FormatWriter is its mirror. LoadCommon and SaveCommon handle the
 * fields both records share, and the public functions add the rest. Numbers are read first and
 * forced into range afterwards, and some of those limits depend on values read earlier, so the
 * order of the loads matters. Value names are repeated in the load and save halves and have to
 * match.
 */
#include "print/print_format_store.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"

namespace print {
namespace {

using foundation::RegKey;

// Read buffers of the stored texts, bytes with the terminating NUL.
constexpr DWORD kPrinterNameBuffer = 260;
constexpr DWORD kTextBuffer = 2048;
// Lengths beyond these are not believed: a page is never a hundred inches wide, and no
// contact-sheet file is larger than its largest output page.
constexpr float kMaxInches = 100.0f;
constexpr float kMaxPixels = 3000.0f;
constexpr float kMinGamma = 0.1f, kMaxGamma = 3.0f;
constexpr LONG kMaxDpi = 600;
constexpr LONG kMinFilter = -1, kMaxFilter = 6;
constexpr LONG kMaxOutputSide = 3000, kDefaultOutputSide = 1000;
// Pixel defaults of a contact sheet written to a file.
constexpr float kFileMargin = 0, kFileSpacing = 30, kFileFrame = 1;

// Reads single values from one key. Apart from Printer, which also resets its flag, a method
// leaves its field alone when the value is missing, so defaults have to be in place before the
// first call.
class FormatReader {
 public:
  explicit FormatReader(const std::string& path) {
    key_.OpenRead(platform::HKEY_CURRENT_USER, path.c_str());
  }

  // The stored text as a number when it is one in [low, high]; else nothing changes and
  // the answer is false.
  bool Float(const char* name, float& field, float low, float high) const {
    std::string text;
    if (!Text(name, text, 260) || text.empty()) return false;
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return false;
    // std::from_chars accepts a minus sign but no plus sign, so "+0.5" parses only after the sign
    // is skipped.
    if (text[at] == '+') ++at;
    double value = 0;
    // Parsing does not depend on the locale, which matches the decimal point FormatStoredFloat
    // writes. Text after the number is ignored: "0.75 in" gives 0.75.
    const auto parsed = std::from_chars(text.data() + at, text.data() + text.size(), value);
    // std::from_chars also reads "nan" and "inf". NaN would pass both range comparisons, since
    // each is false for it, so isfinite has to reject it. The bounds themselves are allowed.
    if (parsed.ec != std::errc() || !std::isfinite(value) || value < low || value > high)
      return false;
    field = static_cast<float>(value);
    return true;
  }
  // Zero is a valid length. A stored 150 is accepted in pixels but refused in inches, where the
  // limit is 100.
  bool Length(const char* name, float& field, bool pixels) const {
    return Float(name, field, 0.0f, pixels ? kMaxPixels : kMaxInches);
  }

  // A text value that fits `buffer` bytes with its NUL; else the field keeps its value.
  bool Text(const char* name, std::string& field, DWORD buffer) const {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = key_.GetData(name, &size);
    // The size tested is the stored one, including any terminating NUL.
    if (!data || size > buffer) return false;
    // Trailing NULs are cut off so they don't become part of the std::string: the four bytes of
    // "abc" with its NUL give length 3.
    std::size_t length = size;
    while (length > 0 && data[length - 1] == 0) --length;
    field.assign(reinterpret_cast<const char*>(data.get()), length);
    return true;
  }

  // Takes the value without a range check; callers with limits apply them afterwards.
  template <class T>
  bool Number(const char* name, T& field) const {
    // Asked separately so that the answer tells a missing value from one that happens to equal the
    // field.
    if (!Has(name)) return false;
    const DWORD stored = key_.GetDWORD(name, static_cast<DWORD>(static_cast<LONG>(field)));
    // The step through LONG restores the sign, so a stored 0xFFFFFFFF becomes -1. A short field
    // keeps just the low 16 bits, turning 65537 into 1, so a range check that matters has to come
    // before the narrowing.
    field = static_cast<T>(static_cast<LONG>(stored));
    return true;
  }

  // Binary values of exactly `size` bytes.
  bool Bytes(const char* name, void* field, DWORD size) const {
    DWORD stored = 0;
    std::unique_ptr<BYTE[]> data = key_.GetData(name, &stored);
    // The exact match keeps memcpy inside the field and refuses partial values.
    if (!data || stored != size) return false;
    std::memcpy(field, data.get(), size);
    return true;
  }
  void Font(const char* name, ui::LOGFONT& font) const {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = key_.GetData(name, &size);
    if (data) ui::LogFontFromBytes(data.get(), size, font);
  }
  // Assembled low byte first, the order FormatWriter::Color writes, whatever the machine's byte
  // order: 10 20 30 00 in hex becomes 0x00302010.
  void Color(const char* name, COLORREF& color) const {
    BYTE bytes[4];
    if (Bytes(name, bytes, 4))
      color =
          DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
  }
  // Two little-endian 32-bit numbers, cx and then cy; the casts to LONG bring negative values
  // back.
  void Size(const char* name, SIZE& size) const {
    BYTE bytes[8];
    if (!Bytes(name, bytes, 8)) return;
    size.cx = static_cast<LONG>(DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 |
                                DWORD(bytes[3]) << 24);
    size.cy = static_cast<LONG>(DWORD(bytes[4]) | DWORD(bytes[5]) << 8 | DWORD(bytes[6]) << 16 |
                                DWORD(bytes[7]) << 24);
  }
  void Printer(bool& has, PrinterSettings& settings) const {
    DWORD size = 0;
    std::unique_ptr<BYTE[]> data = key_.GetData("LastDevMode", &size);
    // The flag is set either way, so a missing or malformed block clears it even if it was true
    // before. The settings change only when parsing succeeds.
    has = data && ParsePrinterSettings(data.get(), size, settings);
  }

 private:
  bool Has(const char* name) const {
    DWORD type = 0, size = 0;
    // With a null data pointer the query fetches just type and size; 0 is the success code. A
    // value of any type counts as present.
    return key_.QueryValue(name, &type, nullptr, &size) == 0;
  }
  RegKey key_;
};

// Writes single values to one key. Values it is not asked to write, or declines to write, stay in
// the store as they were.
class FormatWriter {
 public:
  explicit FormatWriter(const std::string& path) {
    key_.Open(platform::HKEY_CURRENT_USER, path.c_str());
  }
  void Float(const char* name, float value) { key_.SetString(name, FormatStoredFloat(value)); }
  void Text(const char* name, const std::string& text) { key_.SetString(name, text); }
  // Written only while the text fits its read buffer, so that what is written reads back.
  void TextIfFits(const char* name, const std::string& text, bool emptyToo) {
    // The added 1 is the NUL, so 2047 bytes is the longest text written. A text that is skipped
    // leaves the earlier stored one in place, and so does an empty one unless `emptyToo` is set.
    if (text.size() + 1 > kTextBuffer || (text.empty() && !emptyToo)) return;
    key_.SetString(name, text);
  }
  void Number(const char* name, LONG value) { key_.SetDWORD(name, static_cast<DWORD>(value)); }
  void Font(const char* name, const ui::LOGFONT& font) {
    const auto bytes = ui::LogFontToBytes(font);
    key_.SetBinary(name, bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  void Color(const char* name, COLORREF color) {
    const BYTE bytes[4] = {BYTE(color), BYTE(color >> 8), BYTE(color >> 16), BYTE(color >> 24)};
    key_.SetBinary(name, bytes, 4);
  }
  // The mirror of FormatReader::Size; going through DWORD makes the shifts work on unsigned
  // values.
  void Size(const char* name, SIZE size) {
    const DWORD cx = static_cast<DWORD>(size.cx), cy = static_cast<DWORD>(size.cy);
    const BYTE bytes[8] = {BYTE(cx), BYTE(cx >> 8), BYTE(cx >> 16), BYTE(cx >> 24),
                           BYTE(cy), BYTE(cy >> 8), BYTE(cy >> 16), BYTE(cy >> 24)};
    key_.SetBinary(name, bytes, 8);
  }
  void Printer(bool has, PrinterSettings& settings) {
    // Without settings nothing is written, so a block stored earlier remains and is found by the
    // next load.
    if (!has) return;
    settings.copies = 1;  // the copy count belongs to the dialog, not to the stored format
    const std::vector<BYTE> bytes = SerializePrinterSettings(settings);
    key_.SetBinary("LastDevMode", bytes.data(), static_cast<DWORD>(bytes.size()));
  }

 private:
  RegKey key_;
};

// ---- what both records hold under the same names

template <class Format>
void LoadCommon(const FormatReader& in, Format& f, bool pixels) {
  // `pixels` changes the limit for the margins only: 3000 instead of 100.
  in.Length("MarginLeft", f.MarginLeft, pixels);
  in.Length("MarginRight", f.MarginRight, pixels);
  in.Length("MarginTop", f.MarginTop, pixels);
  in.Length("MarginBottom", f.MarginBottom, pixels);
  in.Float("gamma", f.gamma, kMinGamma, kMaxGamma);
  // The print size is checked against the inch limit even when the margins are in pixels.
  in.Length("xSize", f.xSize, false);
  in.Length("ySize", f.ySize, false);
  in.Text("strHdrText", f.strHdrText, kTextBuffer);
  in.Text("strFtrText", f.strFtrText, kTextBuffer);
  in.Text("strCaptionText", f.strCaptionText, kTextBuffer);
  in.Text("LastPrinter", f.LastPrinter, kPrinterNameBuffer);
  in.Number("netDPI", f.netDPI);
  // An out-of-range resolution is dropped, not clamped: 1200 becomes 0, not 600.
  if (f.netDPI < 0 || f.netDPI > kMaxDpi) f.netDPI = 0;
  in.Number("nFilter", f.nFilter);
  // The low 16 bits decide, so a stored 65535 reads as -1. Values from -1 to 6 are kept; 7 becomes
  // -1.
  const short filter = static_cast<short>(f.nFilter);
  f.nFilter = filter < kMinFilter || filter > kMaxFilter ? -1 : filter;
  in.Number("nPosition", f.nPosition);
  in.Number("nSize", f.nSize);
  in.Number("fMaintainAspect", f.fMaintainAspect);
  in.Number("fGamma", f.fGamma);
  in.Number("fUseHeader", f.fUseHeader);
  in.Number("fUseFooter", f.fUseFooter);
  in.Number("fUseCaption", f.fUseCaption);
  in.Number("fInches", f.fInches);
  in.Number("hdrAlign", f.hdrAlign);
  in.Number("ftrAlign", f.ftrAlign);
  in.Number("capAlign", f.capAlign);
  in.Number("HeaderNumLines", f.HeaderNumLines);
  in.Number("FooterNumLines", f.FooterNumLines);
  in.Number("CaptionNumLines", f.CaptionNumLines);
  in.Number("bHeaderNumLines", f.bHeaderNumLines);
  in.Number("bFooterNumLines", f.bFooterNumLines);
  in.Number("bCaptionNumLines", f.bCaptionNumLines);
  in.Number("bUseExifPrinting", f.bUseExifPrinting);
  in.Font("fntCaption", f.fntCaption);
  in.Font("fntHeader", f.fntHeader);
  in.Font("fntFooter", f.fntFooter);
  in.Color("clrFooter", f.clrFooter);
  in.Color("clrHeader", f.clrHeader);
  in.Color("clrCaption", f.clrCaption);
  in.Printer(f.hasLastDevMode, f.LastDevMode);
}

// Takes the record by non-const reference because writing the printer settings changes their copy
// count.
template <class Format>
void SaveCommon(FormatWriter& out, Format& f) {
  out.Float("MarginLeft", f.MarginLeft);
  out.Float("MarginRight", f.MarginRight);
  out.Float("MarginTop", f.MarginTop);
  out.Float("MarginBottom", f.MarginBottom);
  out.Float("gamma", f.gamma);
  out.Float("xSize", f.xSize);
  out.Float("ySize", f.ySize);
  // The spacings are saved here for both records, but each public loader reads them itself,
  // outside LoadCommon. A changed name has to be changed in all three places.
  out.Float("xThumbSpacing", f.xThumbSpacing);
  out.Float("yThumbSpacing", f.yThumbSpacing);
  out.TextIfFits("strHdrText", f.strHdrText, true);
  out.TextIfFits("strFtrText", f.strFtrText, true);
  out.TextIfFits("strCaptionText", f.strCaptionText, true);
  out.Text("LastPrinter", f.LastPrinter);
  out.Number("netDPI", f.netDPI);
  out.Number("nFilter", f.nFilter);
  out.Number("nPosition", f.nPosition);
  out.Number("nSize", f.nSize);
  out.Number("fMaintainAspect", f.fMaintainAspect);
  out.Number("fGamma", f.fGamma);
  out.Number("fUseHeader", f.fUseHeader);
  out.Number("fUseFooter", f.fUseFooter);
  out.Number("fUseCaption", f.fUseCaption);
  out.Number("fInches", f.fInches);
  out.Number("hdrAlign", f.hdrAlign);
  out.Number("ftrAlign", f.ftrAlign);
  out.Number("capAlign", f.capAlign);
  out.Number("HeaderNumLines", f.HeaderNumLines);
  out.Number("FooterNumLines", f.FooterNumLines);
  out.Number("CaptionNumLines", f.CaptionNumLines);
  out.Number("bHeaderNumLines", f.bHeaderNumLines);
  out.Number("bFooterNumLines", f.bFooterNumLines);
  out.Number("bCaptionNumLines", f.bCaptionNumLines);
  out.Number("bUseExifPrinting", f.bUseExifPrinting);
  // Read back through LoadUnit, whose fallback differs between the two records.
  out.Number("iMeasurementUnit", f.iMeasurementUnit);
  out.Font("fntCaption", f.fntCaption);
  out.Font("fntHeader", f.fntHeader);
  out.Font("fntFooter", f.fntFooter);
  out.Color("clrFooter", f.clrFooter);
  out.Color("clrHeader", f.clrHeader);
  out.Color("clrCaption", f.clrCaption);
  out.Printer(f.hasLastDevMode, f.LastDevMode);
}

// The stored unit when it is one; else `fallback`.
void LoadUnit(const FormatReader& in, LONG& unit, LONG fallback) {
  // Starting from -1 makes a missing value fail the same test as a bad one such as 2. Whatever
  // `unit` held before is overwritten in both cases.
  LONG stored = -1;
  in.Number("iMeasurementUnit", stored);
  unit = stored == 0 || stored == 1 ? stored : fallback;
}

// A grid count stored as 0, negative or above what fits is not believed.
void LoadGridCount(const FormatReader& in, const char* name, short& count, LONG most) {
  // Read as LONG so that the range is tested before narrowing to short. A missing value leaves the
  // record's own count, which has to pass the same test.
  LONG stored = count;
  in.Number(name, stored);
  // The replacement is 5 or the limit if that is smaller: a stored 9 with a limit of 4 becomes 4,
  // and a stored 0 with a limit of 10 becomes 5.
  if (stored < 1 || stored > most) stored = std::min<LONG>(5, most);
  count = static_cast<short>(stored);
}

}  // namespace

bool LocaleIsMetric() {
  // Uses the application's default QLocale; Qt's US and UK imperial systems both count as not
  // metric.
  return QLocale().measurementSystem() == QLocale::MetricSystem;
}

std::string FormatStoredFloat(float value) {
  // The largest float has 39 digits before the point, so with sign, point and four decimals 64
  // characters are enough and the conversion cannot run out of room. 0.75 becomes "0.7500".
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 4);
  return std::string(text, end.ptr);
}

void LoadFullPageFormat(const std::string& optionsKey, FullPageFormat& f) {
  const FormatReader in(optionsKey + kFullPageKey);
  LoadCommon(in, f, false);
  in.Length("xThumbSpacing", f.xThumbSpacing, false);
  in.Length("yThumbSpacing", f.yThumbSpacing, false);
  in.Text("CustomFormats", f.CustomFormats, kTextBuffer);
  in.Number("nThumbsCols", f.nThumbsCols);
  in.Number("nThumbRows", f.nThumbRows);
  in.Number("fIsAutoRotate", f.fIsAutoRotate);
  in.Number("fIsCropToFit", f.fIsCropToFit);
  in.Number("iLastUsedFormat", f.iLastUsedFormat);
  // Anything below -1 is folded into -1.
  if (f.iLastUsedFormat < -1) f.iLastUsedFormat = -1;
  // Unit 1 is the metric one and 0 the other; the locale decides only when no valid unit is
  // stored.
  LoadUnit(in, f.iMeasurementUnit, LocaleIsMetric() ? 1 : 0);
}

void SaveFullPageFormat(const std::string& optionsKey, FullPageFormat& f) {
  FormatWriter out(optionsKey + kFullPageKey);
  SaveCommon(out, f);
  out.Text("CustomFormats", f.CustomFormats);
  out.Number("nThumbsCols", f.nThumbsCols);
  out.Number("nThumbRows", f.nThumbRows);
  out.Number("fIsAutoRotate", f.fIsAutoRotate);
  out.Number("fIsCropToFit", f.fIsCropToFit);
  out.Number("iLastUsedFormat", f.iLastUsedFormat);
}

void LoadContactSheetFormat(const std::string& optionsKey, bool toFile, const LONG* fullPageUnit,
                            ContactSheetFormat& f) {
  const FormatReader in(optionsKey + (toFile ? kOutputContactSheetKey : kContactSheetKey));
  if (toFile) {
    // What a missing or unusable length becomes in pixels.
    f.MarginLeft = f.MarginRight = f.MarginTop = f.MarginBottom = kFileMargin;
    f.xThumbSpacing = f.yThumbSpacing = kFileSpacing;
    f.xFrameThickness = f.yFrameThickness = kFileFrame;
  }
  // Has to follow the pixel defaults, because a refused length keeps what the field holds: a
  // stored file margin of 5000 exceeds 3000 and leaves 0.
  LoadCommon(in, f, toFile);
  in.Length("xThumbSpacing", f.xThumbSpacing, toFile);
  in.Length("yThumbSpacing", f.yThumbSpacing, toFile);
  in.Length("xFrameThickness", f.xFrameThickness, toFile);
  in.Length("yFrameThickness", f.yFrameThickness, toFile);
  in.Text("strLastOutputFilePath", f.strLastOutputFilePath, kTextBuffer);
  in.Text("strLastOutputImageMap", f.strLastOutputImageMap, kTextBuffer);
  in.Text("strFrameImageFN", f.strFrameImageFN, kTextBuffer);
  in.Text("strBkgndImageFN", f.strBkgndImageFN, kTextBuffer);
  in.Number("fUseFrame", f.fUseFrame);
  in.Number("fUseFrameSolidColor", f.fUseFrameSolidColor);
  in.Number("fUseBevelEdges", f.fUseBevelEdges);
  in.Number("fUseColorEdgeFrame", f.fUseColorEdgeFrame);
  in.Number("fUseColorMatte", f.fUseColorMatte);
  in.Number("fUseBkgndSolidColor", f.fUseBkgndSolidColor);
  in.Number("fUseDropShadow", f.fUseDropShadow);
  in.Number("iMaxColumns", f.iMaxColumns);
  in.Number("iMaxRows", f.iMaxRows);
  // Both maxima are settled before the grid counts are read, since they serve as the limits there.
  // An unusable maximum becomes the largest grid allowed.
  if (f.iMaxColumns < 1 || f.iMaxColumns > ContactSheetFormat::kMaxGrid)
    f.iMaxColumns = ContactSheetFormat::kMaxGrid;
  if (f.iMaxRows < 1 || f.iMaxRows > ContactSheetFormat::kMaxGrid)
    f.iMaxRows = ContactSheetFormat::kMaxGrid;
  // A stored count of 8 columns is kept only if the maximum just loaded is at least 8.
  LoadGridCount(in, "iThumbColumns", f.iThumbColumns, f.iMaxColumns);
  LoadGridCount(in, "iThumbRows", f.iThumbRows, f.iMaxRows);
  in.Number("dwFormatID", f.dwFormatID);
  in.Number("fImageMap", f.fImageMap);
  in.Size("siThumbFrame", f.siThumbFrame);
  in.Size("siThumbnail", f.siThumbnail);
  in.Size("siOutputPage", f.siOutputPage);
  // Each side is judged alone: a stored 4000 by 800 becomes 1000 by 800.
  if (f.siOutputPage.cx < 1 || f.siOutputPage.cx > kMaxOutputSide)
    f.siOutputPage.cx = kDefaultOutputSide;
  if (f.siOutputPage.cy < 1 || f.siOutputPage.cy > kMaxOutputSide)
    f.siOutputPage.cy = kDefaultOutputSide;
  in.Color("clrFrame", f.clrFrame);
  in.Color("clrDropShadow", f.clrDropShadow);
  in.Color("clrColorMatte", f.clrColorMatte);
  in.Color("clrEdgeFade", f.clrEdgeFade);
  in.Color("clrBKGND", f.clrBKGND);
  // A stored unit wins, then the unit of the full-page record if one was given, then the locale.
  LoadUnit(in, f.iMeasurementUnit, fullPageUnit ? *fullPageUnit : (LocaleIsMetric() ? 1 : 0));
}

void SaveContactSheetFormat(const std::string& optionsKey, bool toFile, ContactSheetFormat& f) {
  FormatWriter out(optionsKey + (toFile ? kOutputContactSheetKey : kContactSheetKey));
  SaveCommon(out, f);
  out.Float("xFrameThickness", f.xFrameThickness);
  out.Float("yFrameThickness", f.yFrameThickness);
  out.Number("iThumbColumns", f.iThumbColumns);
  out.Number("iThumbRows", f.iThumbRows);
  // An empty path is not written, so clearing one in the record does not clear the stored path.
  out.TextIfFits("strLastOutputFilePath", f.strLastOutputFilePath, false);
  out.TextIfFits("strLastOutputImageMap", f.strLastOutputImageMap, false);
  out.TextIfFits("strFrameImageFN", f.strFrameImageFN, false);
  out.TextIfFits("strBkgndImageFN", f.strBkgndImageFN, false);
  out.Number("fUseFrame", f.fUseFrame);
  out.Number("fUseFrameSolidColor", f.fUseFrameSolidColor);
  out.Number("fUseBevelEdges", f.fUseBevelEdges);
  out.Number("fUseColorEdgeFrame", f.fUseColorEdgeFrame);
  out.Number("fUseColorMatte", f.fUseColorMatte);
  out.Number("fUseBkgndSolidColor", f.fUseBkgndSolidColor);
  out.Number("fUseDropShadow", f.fUseDropShadow);
  out.Number("iMaxColumns", f.iMaxColumns);
  out.Number("iMaxRows", f.iMaxRows);
  // The cast keeps the bits, and FormatReader::Number casts back to the field's type, so large
  // values survive the round trip.
  out.Number("dwFormatID", static_cast<LONG>(f.dwFormatID));
  out.Number("fImageMap", f.fImageMap);
  out.Size("siThumbFrame", f.siThumbFrame);
  out.Size("siThumbnail", f.siThumbnail);
  out.Size("siOutputPage", f.siOutputPage);
  out.Color("clrFrame", f.clrFrame);
  out.Color("clrDropShadow", f.clrDropShadow);
  out.Color("clrColorMatte", f.clrColorMatte);
  out.Color("clrEdgeFade", f.clrEdgeFade);
  out.Color("clrBKGND", f.clrBKGND);
}

// Writes a single value into the full-page key and leaves the record's other stored values
// untouched.
void SaveCustomFormats(const std::string& optionsKey, const std::string& customFormats) {
  FormatWriter out(optionsKey + kFullPageKey);
  out.Text("CustomFormats", customFormats);
}

}  // namespace print
