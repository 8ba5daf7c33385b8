#include "app/settings/viewer_options.h"

#include <charconv>
#include <cmath>

namespace app {
namespace {

constexpr DWORD kKeep = kKeepValue;

std::string CompareTemplate() {
  return CCompareOptions::kDefaultTemplate;
}

}  // namespace

// ---- viewer

std::span<const OptionValue<CViewerOptions>> CViewerOptions::Values() {
  using V = CViewerOptions;
  static constexpr OptionValue<V> kValues[] = {
      NumberOption("ViewerAutoSizeWindow", &V::autoSizeWindow, 0, 0),
      NumberOption("ViewerAutoCenterWindow", &V::autoCenterWindow, 1, 1),
      NumberOption("ViewerAlwaysOnTop", &V::alwaysOnTop, 0, 0),
      NumberOption("ViewerAutoShrink", &V::autoShrink, 1, 1),
      NumberOption("ViewerAutoZoom", &V::autoZoom, 0, 0),
      NumberOption("ViewerStickyZoom", &V::stickyZoom, 0, 0),
      NumberOption("ViewerBlankCursor", &V::blankCursor, 1, 1),
      NumberOption("ViewerExitAfterDelete", &V::exitAfterDelete, 0, 0),
      NumberOption("ViewerShowFullPath", &V::showFullPath, 0, 0),
      NumberOption("ViewerAutoSaveWindowPosition", &V::autoSaveWindowPosition, 1, 1),
      NumberOption("ViewerFullScreenMode", &V::fullScreenMode, 0, 0),
      NumberOption("ViewerViewAll", &V::viewAll, 1, 1),
      NumberOption("ViewerBackgroundStyle", &V::backgroundStyle, 0, 0),
      NumberOption("ViewerBackgroundColour", &V::backgroundColour, 0, 0),
      NumberOption("ViewerZoomMode", &V::zoomMode, 3, 3),
      NumberOption("ViewerStartupMode", &V::startupMode, 1, 1),
      NumberOption("ViewerDropTargetMode", &V::dropTargetMode, 2, 2),
      // Pan lock starts off in every viewer; what is stored counts as this copy's value, so
      // an unchanged lock is not written over another window's.
      {.name = "ViewerPanLock",
       .type = OptionType::kWriteOnly,
       .number = &V::panLock,
       .defaultValue = 0,
       .resetValue = 0},
      NumberOption("ViewerSyncShowNewImmed", &V::syncShowNewImmed, 1, kKeep),
      NumberOption("ViewerSyncIgnoreOpen", &V::syncIgnoreOpen, 1, kKeep),
      NumberOption("ViewerSyncSort", &V::syncSort, 1, kKeep),
      NumberOption("ViewerShowPlaceHolder", &V::showPlaceHolder, 0, kKeep),
      NumberOption("ViewerSSFlipDelay", &V::ssFlipDelay, 2000, kKeep),
      NumberOption("ViewerSSWrap", &V::ssWrap, 1, kKeep),
      NumberOption("ViewerSSReadAhead", &V::ssReadAhead, 1, 1),
      NumberOption("ViewerSSCacheBehind", &V::ssCacheBehind, 1, 1),
      NumberOption("ViewerSSPlayAudio", &V::ssPlayAudio, 1, kKeep),
      NumberOption("ViewerAutoFlipReady", &V::autoFlipReady, 1, kKeep),
      NumberOption("ViewerSSAuto", &V::ssAuto, 1, kKeep),
      NumberOption("ViewerSSSequenceMode", &V::ssSequenceMode, 0, kKeep),
      NumberOption("ViewerShowMenu", &V::showMenu, 1, kKeep),
      NumberOption("ViewerShowToolbar", &V::showToolbar, 1, kKeep),
      NumberOption("ViewerShowStatusbar", &V::showStatusbar, 1, kKeep),
      NumberOption("ViewerShowPageView", &V::showPageView, 1, kKeep),
      NumberOption("MagnifyingGlassPower", &V::magnifierPower, 4, kKeep),
      NumberOption("MagnifyingGlassSmoothing", &V::magnifierSmoothing, 1, kKeep),
      NumberOption("HistRed", &V::histRed, 1, kKeep),
      NumberOption("HistGreen", &V::histGreen, 1, kKeep),
      NumberOption("HistBlue", &V::histBlue, 1, kKeep),
      NumberOption("HistGrey", &V::histGrey, 1, kKeep),
      NumberOption("DecodeThreadInitialQuanta", &V::decodeInitialQuanta, 20, 20),
      NumberOption("DecodeThreadPaintQuanta", &V::decodePaintQuanta, 10, 10),
      NumberOption("DecodeThreadStepQuanta", &V::decodeStepQuanta, 10, 10),
      NumberOption("ViewTool", &V::viewTool, 0, 0),
      TextOption("ViewerBackgroundImage", &V::backgroundImage_, nullptr, true),
  };
  return kValues;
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

std::span<const OptionValue<CCompareOptions>> CCompareOptions::Values() {
  using C = CCompareOptions;
  // An empty stored template stays empty; only a missing one takes the default.
  static constexpr OptionValue<C> kValues[] = {
      NumberOption("CompareUEWarning", &C::ueWarning, 0),
      NumberOption("CompareOEWarning", &C::oeWarning, 0),
      NumberOption("CompareUEThreshold", &C::ueThreshold, 5),
      NumberOption("CompareOEThreshold", &C::oeThreshold, 250),
      NumberOption("CompareHistogram", &C::histogram, 0),
      NumberOption("CompareHistRed", &C::histRed, 0),
      NumberOption("CompareHistGreen", &C::histGreen, 0),
      NumberOption("CompareHistBlue", &C::histBlue, 0),
      NumberOption("CompareHistGrey", &C::histGrey, 1),
      NumberOption("CompareText", &C::text, 0),
      NumberOption("CompareZoomMode", &C::zoomMode, 3),
      NumberOption("CompareZoomLock", &C::zoomLock, 1),
      NumberOption("ComparePanLock", &C::panLock, 0),
      NumberOption("CompareMaximized", &C::maximized, 1),
      TextOption("ImageMetaDataFields", &C::imageMetaDataFields, CompareTemplate),
      NumberOption("ImageShowFileName", &C::imageShowFileName, 1),
      NumberOption("ImageShowFileSize", &C::imageShowFileSize, 1),
      NumberOption("ImageShowDims", &C::imageShowDims, 1),
      NumberOption("ImageShowType", &C::imageShowType, 1),
      NumberOption("ImageShowDate", &C::imageShowDate, 1),
      NumberOption("ImageFieldNames", &C::imageFieldNames, 1),
      NumberOption("ImageShowMetaData", &C::imageShowMetaData, 1),
      TextOption("ThumbMetaDataFields", &C::thumbMetaDataFields, CompareTemplate),
      NumberOption("ThumbShowFileName", &C::thumbShowFileName, 1),
      NumberOption("ThumbShowFileSize", &C::thumbShowFileSize, 0),
      NumberOption("ThumbShowDims", &C::thumbShowDims, 0),
      NumberOption("ThumbShowType", &C::thumbShowType, 0),
      NumberOption("ThumbShowDate", &C::thumbShowDate, 0),
      NumberOption("ThumbFieldNames", &C::thumbFieldNames, 0),
      NumberOption("ThumbShowMetaData", &C::thumbShowMetaData, 1),
      NumberOption("IC_WindowLeft", &C::windowLeft, 0),
      NumberOption("IC_WindowTop", &C::windowTop, 0),
      NumberOption("IC_WindowRight", &C::windowRight, 0),
      NumberOption("IC_WindowBottom", &C::windowBottom, 0),
  };
  return kValues;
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

std::span<const OptionValue<CDisplayOptions>> CDisplayOptions::Values() {
  using D = CDisplayOptions;
  static constexpr OptionValue<D> kValues[] = {
      NumberOption("Dither8", &D::dither8, 1, 1),
      NumberOption("Dither16", &D::dither16, 1, 1),
      NumberOption("Dither8PV", &D::dither8PV, 1, 1),
      NumberOption("Dither16PV", &D::dither16PV, 1, 1),
      NumberOption("Dither8TN", &D::dither8TN, 1, 1),
      NumberOption("Dither16TN", &D::dither16TN, 1, 1),
      NumberOption("UseGamma", &D::useGamma, 0, 0),
      NumberOption("ViewingResampleLevel", &D::resampleLevel, 0, 0),
      NumberOption("UseImageAnimation", &D::useImageAnimation, 1, 1),
      NumberOption("ShowTipOfDay", &D::showTipOfDay, 1, 1),
      NumberOption("ShowBackupReminder", &D::showBackupReminder, 1, 1),
      NumberOption("BackupTimeInterval", &D::backupTimeInterval, 3, 2),
      CustomOption("GammaVal", &D::LoadGamma, &D::SaveGamma, &D::ResetGamma),
  };
  return kValues;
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

void CDisplayOptions::LoadGamma(const foundation::RegKey& key, const char* name) {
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
}

void CDisplayOptions::SaveGamma(foundation::RegKey& key, const char* name) {
  SaveString(key, name, FormatGamma(gamma));
}

}  // namespace app
