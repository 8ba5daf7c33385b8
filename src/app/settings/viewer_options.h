#pragma once
// The viewer's settings (window behaviour, flipping, bars, magnifier, histogram and the
// decode thread's pacing), the image comparator's, and the display's (dithering, gamma,
// resampling, tips, animation, backup reminders).
#include <span>
#include <string>

#include "app/settings/options_template.h"
#include "platform/wintypes.h"

namespace app {

class CViewerOptions : public COptionsTemplate {
 public:
  explicit CViewerOptions(const std::string& keyPath = kRegistryRoot);
  ~CViewerOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  std::string GetBackgroundImage() const { return backgroundImage_; }
  void SetBackgroundImage(const std::string& path) { backgroundImage_ = path; }
  // Bars: 0 menu, 1 tool bar, 2 status bar, 3 page view.
  int IsBarShown(int bar) const;
  void SetBarShown(int bar, int on);
  void SetAutoZoom(int on) { autoZoom = on; }
  void SetExitAfterDelete(int on) { exitAfterDelete = on; }
  void SetBackgroundColour(COLORREF colour) { backgroundColour = static_cast<int>(colour); }
  int SetZoomMode(int mode) { return zoomMode = mode; }
  void SetSSCacheBehind(int on) { ssCacheBehind = on; }
  void SetSSPlayAudio(int on) { ssPlayAudio = on; }
  void SetSSAuto(int on) { ssAuto = on; }
  void SetStickyZoom(int on) { stickyZoom = on; }

  int alwaysOnTop = 0, autoShrink = 1, autoZoom = 0, stickyZoom = 0, autoSizeWindow = 0;
  int autoCenterWindow = 1, autoSaveWindowPosition = 1, fullScreenMode = 0, blankCursor = 1;
  int exitAfterDelete = 0, showFullPath = 0, viewAll = 1, backgroundStyle = 0;
  int backgroundColour = 0;  // COLORREF
  int zoomMode = 3, startupMode = 1, dropTargetMode = 2;
  int panLock = 0;  // written, never read: every load turns it off
  int syncShowNewImmed = 1, syncIgnoreOpen = 1, syncSort = 1, showPlaceHolder = 0;
  int ssFlipDelay = 2000, ssWrap = 1, ssReadAhead = 1, ssCacheBehind = 1, ssPlayAudio = 1;
  int autoFlipReady = 1, ssAuto = 1, ssSequenceMode = 0;
  int showMenu = 1, showToolbar = 1, showStatusbar = 1, showPageView = 1;
  int magnifierPower = 4, magnifierSmoothing = 1;
  int histRed = 1, histGreen = 1, histBlue = 1, histGrey = 1;
  int decodeInitialQuanta = 20, decodePaintQuanta = 10, decodeStepQuanta = 10;
  int viewTool = 0;

  static std::span<const NumberValue<CViewerOptions>> Values();

 private:
  std::string backgroundImage_;
};

class CCompareOptions : public COptionsTemplate {
 public:
  explicit CCompareOptions(const std::string& keyPath = kRegistryRoot);
  ~CCompareOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override {}

  void SetWindowRect(int left, int top, int right, int bottom);
  void GetWindowRect(RECT* out) const;

  static constexpr const char* kDefaultTemplate =
      "<Image:Exposure bias value><Image:Exposure time><Image:F-number><Image:ISO speed "
      "ratings>";

  int ueWarning = 0, oeWarning = 0, ueThreshold = 5, oeThreshold = 250;
  int histogram = 0, histRed = 0, histGreen = 0, histBlue = 0, histGrey = 1;
  int zoomMode = 3, zoomLock = 1, panLock = 0, maximized = 1, text = 0;
  // Metadata templates: field references "<group:field>", expanded by the metadata model.
  std::string imageMetaDataFields = kDefaultTemplate;
  int imageShowFileName = 1, imageShowFileSize = 1, imageShowDims = 1, imageShowType = 1;
  int imageShowDate = 1, imageFieldNames = 1, imageShowMetaData = 1;
  std::string thumbMetaDataFields = kDefaultTemplate;
  int thumbShowFileName = 1, thumbShowFileSize = 0, thumbShowDims = 0, thumbShowType = 0;
  int thumbShowDate = 0, thumbFieldNames = 0, thumbShowMetaData = 1;
  int windowLeft = 0, windowTop = 0, windowRight = 0, windowBottom = 0;

  static std::span<const NumberValue<CCompareOptions>> Values();
};

class CDisplayOptions : public COptionsTemplate {
 public:
  explicit CDisplayOptions(const std::string& keyPath = kRegistryRoot);
  ~CDisplayOptions() override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  // The stored gamma text: six decimals and a point, whatever the user's locale.
  static std::string FormatGamma(double gamma);
  // A text that is not a number, or a gamma of 0 or below, gives 1.0 (no correction).
  static double ParseGamma(const std::string& text);

  int dither8 = 1, dither16 = 1, dither8PV = 1, dither16PV = 1, dither8TN = 1, dither16TN = 1;
  int useGamma = 0;
  double gamma = 1.0;
  int resampleLevel = 0, showTipOfDay = 1, useImageAnimation = 1, showBackupReminder = 1;
  int backupTimeInterval = 3;

  static std::span<const NumberValue<CDisplayOptions>> Values();
};

}  // namespace app
