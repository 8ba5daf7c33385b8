#include "app/settings/viewer_options.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {

constexpr DWORD kKeep = kKeepValue;

using V = CViewerOptions;
constexpr NumberValue<V> kViewerValues[] = {
    {"ViewerAlwaysOnTop", &V::alwaysOnTop, 0, 0},
    {"ViewerAutoShrink", &V::autoShrink, 1, 1},
    {"ViewerAutoZoom", &V::autoZoom, 0, 0},
    {"ViewerStickyZoom", &V::stickyZoom, 0, 0},
    {"ViewerAutoSizeWindow", &V::autoSizeWindow, 0, 0},
    {"ViewerAutoCenterWindow", &V::autoCenterWindow, 1, 1},
    {"ViewerAutoSaveWindowPosition", &V::autoSaveWindowPosition, 1, 1},
    {"ViewerFullScreenMode", &V::fullScreenMode, 0, 0},
    {"ViewerBlankCursor", &V::blankCursor, 1, 1},
    {"ViewerExitAfterDelete", &V::exitAfterDelete, 0, 0},
    {"ViewerShowFullPath", &V::showFullPath, 0, 0},
    {"ViewerViewAll", &V::viewAll, 1, 1},
    {"ViewerBackgroundStyle", &V::backgroundStyle, 0, 0},
    {"ViewerBackgroundColour", &V::backgroundColour, 0, 0},
    {"ViewerZoomMode", &V::zoomMode, 3, 3},
    {"ViewerStartupMode", &V::startupMode, 1, 1},
    {"ViewerDropTargetMode", &V::dropTargetMode, 2, 2},
    {"ViewerPanLock", &V::panLock, 0, 0},
    {"ViewerSyncShowNewImmed", &V::syncShowNewImmed, 1, kKeep},
    {"ViewerSyncIgnoreOpen", &V::syncIgnoreOpen, 1, kKeep},
    {"ViewerSyncSort", &V::syncSort, 1, kKeep},
    {"ViewerShowPlaceHolder", &V::showPlaceHolder, 0, kKeep},
    {"ViewerSSFlipDelay", &V::ssFlipDelay, 2000, kKeep},
    {"ViewerSSWrap", &V::ssWrap, 1, kKeep},
    {"ViewerSSReadAhead", &V::ssReadAhead, 1, 1},
    {"ViewerSSCacheBehind", &V::ssCacheBehind, 1, 1},
    {"ViewerSSPlayAudio", &V::ssPlayAudio, 1, kKeep},
    {"ViewerAutoFlipReady", &V::autoFlipReady, 1, kKeep},
    {"ViewerSSAuto", &V::ssAuto, 1, kKeep},
    {"ViewerSSSequenceMode", &V::ssSequenceMode, 0, kKeep},
    {"ViewerShowMenu", &V::showMenu, 1, kKeep},
    {"ViewerShowToolbar", &V::showToolbar, 1, kKeep},
    {"ViewerShowStatusbar", &V::showStatusbar, 1, kKeep},
    {"ViewerShowPageView", &V::showPageView, 1, kKeep},
    {"MagnifyingGlassPower", &V::magnifierPower, 4, kKeep},
    {"MagnifyingGlassSmoothing", &V::magnifierSmoothing, 1, kKeep},
    {"HistRed", &V::histRed, 1, kKeep},
    {"HistGreen", &V::histGreen, 1, kKeep},
    {"HistBlue", &V::histBlue, 1, kKeep},
    {"HistGrey", &V::histGrey, 1, kKeep},
    {"DecodeThreadInitialQuanta", &V::decodeInitialQuanta, 20, 20},
    {"DecodeThreadPaintQuanta", &V::decodePaintQuanta, 10, 10},
    {"DecodeThreadStepQuanta", &V::decodeStepQuanta, 10, 10},
    {"ViewTool", &V::viewTool, 0, 0},
};

constexpr const char* kBackgroundImage = "ViewerBackgroundImage";

constexpr const char* kViewerLoad[] = {
    "ViewerAutoSizeWindow",
    "ViewerAutoCenterWindow",
    "ViewerAlwaysOnTop",
    "ViewerAutoShrink",
    "ViewerAutoZoom",
    "ViewerStickyZoom",
    "ViewerBlankCursor",
    "ViewerExitAfterDelete",
    "ViewerShowFullPath",
    "ViewerAutoSaveWindowPosition",
    "ViewerFullScreenMode",
    "ViewerViewAll",
    "ViewerBackgroundStyle",
    "ViewerBackgroundColour",
    "ViewerZoomMode",
    "ViewerStartupMode",
    "ViewerDropTargetMode",
    "ViewerSyncShowNewImmed",
    "ViewerSyncIgnoreOpen",
    "ViewerSyncSort",
    "ViewerSSFlipDelay",
    "ViewerSSWrap",
    "ViewerSSReadAhead",
    "ViewerSSCacheBehind",
    "ViewerSSPlayAudio",
    "ViewerAutoFlipReady",
    "ViewerSSAuto",
    "ViewerSSSequenceMode",
    "ViewerShowMenu",
    "ViewerShowToolbar",
    "ViewerShowStatusbar",
    "ViewerShowPageView",
    "ViewerShowPlaceHolder",
    "MagnifyingGlassPower",
    "MagnifyingGlassSmoothing",
    "HistRed",
    "HistGreen",
    "HistBlue",
    "HistGrey",
    "DecodeThreadInitialQuanta",
    "DecodeThreadPaintQuanta",
    "DecodeThreadStepQuanta",
    "ViewTool",
    kBackgroundImage,
};

constexpr const char* kViewerSave[] = {
    "ViewerAutoSizeWindow",
    "ViewerAutoCenterWindow",
    "ViewerAlwaysOnTop",
    "ViewerAutoShrink",
    "ViewerAutoZoom",
    "ViewerStickyZoom",
    "ViewerBlankCursor",
    "ViewerExitAfterDelete",
    "ViewerShowFullPath",
    "ViewerAutoSaveWindowPosition",
    "ViewerFullScreenMode",
    "ViewerViewAll",
    "ViewerBackgroundStyle",
    "ViewerBackgroundColour",
    "ViewerZoomMode",
    "ViewerStartupMode",
    "ViewerDropTargetMode",
    "ViewerPanLock",
    "ViewerSyncShowNewImmed",
    "ViewerSyncIgnoreOpen",
    "ViewerSyncSort",
    "ViewerShowPlaceHolder",
    "ViewerSSFlipDelay",
    "ViewerSSWrap",
    "ViewerSSReadAhead",
    "ViewerSSCacheBehind",
    "ViewerSSPlayAudio",
    "ViewerAutoFlipReady",
    "ViewerSSAuto",
    "ViewerSSSequenceMode",
    "ViewerShowMenu",
    "ViewerShowToolbar",
    "ViewerShowStatusbar",
    "ViewerShowPageView",
    "MagnifyingGlassPower",
    "MagnifyingGlassSmoothing",
    "HistRed",
    "HistGreen",
    "HistBlue",
    "HistGrey",
    "DecodeThreadInitialQuanta",
    "DecodeThreadPaintQuanta",
    "DecodeThreadStepQuanta",
    "ViewTool",
    kBackgroundImage,
};

using C = CCompareOptions;
constexpr NumberValue<C> kCompareValues[] = {
    {"CompareUEWarning", &C::ueWarning, 0, kKeep},
    {"CompareOEWarning", &C::oeWarning, 0, kKeep},
    {"CompareUEThreshold", &C::ueThreshold, 5, kKeep},
    {"CompareOEThreshold", &C::oeThreshold, 250, kKeep},
    {"CompareHistogram", &C::histogram, 0, kKeep},
    {"CompareHistRed", &C::histRed, 0, kKeep},
    {"CompareHistGreen", &C::histGreen, 0, kKeep},
    {"CompareHistBlue", &C::histBlue, 0, kKeep},
    {"CompareHistGrey", &C::histGrey, 1, kKeep},
    {"CompareZoomMode", &C::zoomMode, 3, kKeep},
    {"CompareZoomLock", &C::zoomLock, 1, kKeep},
    {"ComparePanLock", &C::panLock, 0, kKeep},
    {"CompareMaximized", &C::maximized, 1, kKeep},
    {"CompareText", &C::text, 0, kKeep},
    {"ImageShowFileName", &C::imageShowFileName, 1, kKeep},
    {"ImageShowFileSize", &C::imageShowFileSize, 1, kKeep},
    {"ImageShowDims", &C::imageShowDims, 1, kKeep},
    {"ImageShowType", &C::imageShowType, 1, kKeep},
    {"ImageShowDate", &C::imageShowDate, 1, kKeep},
    {"ImageFieldNames", &C::imageFieldNames, 1, kKeep},
    {"ImageShowMetaData", &C::imageShowMetaData, 1, kKeep},
    {"ThumbShowFileName", &C::thumbShowFileName, 1, kKeep},
    {"ThumbShowFileSize", &C::thumbShowFileSize, 0, kKeep},
    {"ThumbShowDims", &C::thumbShowDims, 0, kKeep},
    {"ThumbShowType", &C::thumbShowType, 0, kKeep},
    {"ThumbShowDate", &C::thumbShowDate, 0, kKeep},
    {"ThumbFieldNames", &C::thumbFieldNames, 0, kKeep},
    {"ThumbShowMetaData", &C::thumbShowMetaData, 1, kKeep},
    {"IC_WindowLeft", &C::windowLeft, 0, kKeep},
    {"IC_WindowTop", &C::windowTop, 0, kKeep},
    {"IC_WindowRight", &C::windowRight, 0, kKeep},
    {"IC_WindowBottom", &C::windowBottom, 0, kKeep},
};

constexpr const char* kImageTemplate = "ImageMetaDataFields";
constexpr const char* kThumbTemplate = "ThumbMetaDataFields";

// Load and save share one order.
constexpr const char* kCompareOrder[] = {
    "CompareUEWarning",  "CompareOEWarning",  "CompareUEThreshold", "CompareOEThreshold",
    "CompareHistogram",  "CompareHistRed",    "CompareHistGreen",   "CompareHistBlue",
    "CompareHistGrey",   "CompareText",       "CompareZoomMode",    "CompareZoomLock",
    "ComparePanLock",    "CompareMaximized",  kImageTemplate,       "ImageShowFileName",
    "ImageShowFileSize", "ImageShowDims",     "ImageShowType",      "ImageShowDate",
    "ImageFieldNames",   "ImageShowMetaData", kThumbTemplate,       "ThumbShowFileName",
    "ThumbShowFileSize", "ThumbShowDims",     "ThumbShowType",      "ThumbShowDate",
    "ThumbFieldNames",   "ThumbShowMetaData", "IC_WindowLeft",      "IC_WindowTop",
    "IC_WindowRight",    "IC_WindowBottom",
};

using D = CDisplayOptions;
constexpr NumberValue<D> kDisplayValues[] = {
    {"Dither8", &D::dither8, 1, 1},
    {"Dither16", &D::dither16, 1, 1},
    {"Dither8PV", &D::dither8PV, 1, 1},
    {"Dither16PV", &D::dither16PV, 1, 1},
    {"Dither8TN", &D::dither8TN, 1, 1},
    {"Dither16TN", &D::dither16TN, 1, 1},
    {"UseGamma", &D::useGamma, 0, 0},
    {"ViewingResampleLevel", &D::resampleLevel, 0, 0},
    {"ShowTipOfDay", &D::showTipOfDay, 1, 1},
    {"UseImageAnimation", &D::useImageAnimation, 1, 1},
    {"ShowBackupReminder", &D::showBackupReminder, 1, 1},
    {"BackupTimeInterval", &D::backupTimeInterval, 3, 2},
};

constexpr const char* kGamma = "GammaVal";

constexpr const char* kDisplayLoad[] = {
    "Dither8",
    "Dither16",
    "Dither8PV",
    "Dither16PV",
    "Dither8TN",
    "Dither16TN",
    "UseGamma",
    "ShowTipOfDay",
    "UseImageAnimation",
    "ViewingResampleLevel",
    "ShowBackupReminder",
    "BackupTimeInterval",
    kGamma,
};

constexpr const char* kDisplaySave[] = {
    "Dither8",
    "Dither16",
    "Dither8PV",
    "Dither16PV",
    "Dither8TN",
    "Dither16TN",
    "UseGamma",
    "ViewingResampleLevel",
    "UseImageAnimation",
    "ShowTipOfDay",
    "ShowBackupReminder",
    "BackupTimeInterval",
    kGamma,
};

}  // namespace

// ---- viewer

std::span<const NumberValue<V>> CViewerOptions::Values() {
  return kViewerValues;
}

CViewerOptions::CViewerOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}

CViewerOptions::~CViewerOptions() {
  Save();
}

void CViewerOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kViewerLoad,
              [&](const char* name) { backgroundImage_ = LoadString(key, name); });
  // Pan lock starts off in every viewer; what is stored counts as this copy's value, so an
  // unchanged lock is not written over another window's.
  panLock = 0;
  DWORD stored = 0;
  Remember("ViewerPanLock", REG_DWORD, &stored, sizeof stored);
}

void CViewerOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kViewerSave,
              [&](const char* name) { SaveString(key, name, backgroundImage_); });
}

void CViewerOptions::SetDefaults() {
  ResetNumbers(*this, Values());
  backgroundImage_.clear();
}

int CViewerOptions::IsBarShown(int bar) const {
  switch (bar) {
    case 0:
      return showMenu;
    case 1:
      return showToolbar;
    case 2:
      return showStatusbar;
    case 3:
      return showPageView;
    default:
      return 0;
  }
}

void CViewerOptions::SetBarShown(int bar, int on) {
  int* const bars[] = {&showMenu, &showToolbar, &showStatusbar, &showPageView};
  if (bar >= 0 && bar < 4) *bars[bar] = on;
}

// ---- comparator

std::span<const NumberValue<C>> CCompareOptions::Values() {
  return kCompareValues;
}

CCompareOptions::CCompareOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}

CCompareOptions::~CCompareOptions() {
  Save();
}

void CCompareOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kCompareOrder, [&](const char* name) {
    std::string& field =
        std::strcmp(name, kImageTemplate) == 0 ? imageMetaDataFields : thumbMetaDataFields;
    // An empty stored template stays empty; only a missing one takes the default.
    field = LoadString(key, name, kDefaultTemplate);
  });
}

void CCompareOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kCompareOrder, [&](const char* name) {
    SaveString(key, name,
               std::strcmp(name, kImageTemplate) == 0 ? imageMetaDataFields : thumbMetaDataFields);
  });
}

void CCompareOptions::SetWindowRect(int left, int top, int right, int bottom) {
  windowLeft = left;
  windowTop = top;
  windowRight = right;
  windowBottom = bottom;
}

void CCompareOptions::GetWindowRect(RECT* out) const {
  out->left = windowLeft;
  out->top = windowTop;
  out->right = windowRight;
  out->bottom = windowBottom;
}

// ---- display

std::span<const NumberValue<D>> CDisplayOptions::Values() {
  return kDisplayValues;
}

CDisplayOptions::CDisplayOptions(const std::string& keyPath)
    : COptionsTemplate(HKEY_CURRENT_USER, keyPath) {
  Load();
}

CDisplayOptions::~CDisplayOptions() {
  Save();
}

std::string CDisplayOptions::FormatGamma(double value) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

double CDisplayOptions::ParseGamma(const std::string& text) {
  const char* begin = text.c_str();
  while (*begin == ' ' || *begin == '\t') ++begin;
  if (*begin == '+') ++begin;
  double value = 0.0;
  const auto result = std::from_chars(begin, text.c_str() + text.size(), value);
  if (result.ec != std::errc() || !std::isfinite(value) || value <= 0.0) return 1.0;
  return value;
}

void CDisplayOptions::Load() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  LoadNumbers(key, *this, Values(), kDisplayLoad, [&](const char* name) {
    DWORD size = 0;
    const auto data = key.GetString(name, &size);
    if (!data) {
      gamma = 1.0;
    } else {
      const auto* chars = reinterpret_cast<const char*>(data.get());
      gamma = ParseGamma(std::string(chars, strnlen(chars, size)));
    }
    const std::string stored = FormatGamma(gamma);
    Remember(name, REG_SZ, stored.c_str(), static_cast<DWORD>(stored.size() + 1));
  });
}

void CDisplayOptions::Save() {
  foundation::RegKey key;
  key.Open(GetRootKey(), GetKeyPath().c_str());
  SaveNumbers(key, *this, Values(), kDisplaySave,
              [&](const char* name) { SaveString(key, name, FormatGamma(gamma)); });
}

void CDisplayOptions::SetDefaults() {
  ResetNumbers(*this, Values());
  gamma = 1.0;
}

}  // namespace app
