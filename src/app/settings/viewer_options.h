#pragma once
// The viewer's settings (window behaviour, flipping, bars, magnifier, histogram and the
// decode thread's pacing), the image comparator's, and the display's (dithering, gamma,
// resampling, tips, animation, backup reminders).
#include <span>
#include <string>

#include "app/settings/options_template.h"
#include "platform/wintypes.h"

namespace app {

class CViewerOptions : public COptionsGroup<CViewerOptions> {
 public:
  PICORA_OPTION_GROUP(CViewerOptions);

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

  int alwaysOnTop, autoShrink, autoZoom, stickyZoom, autoSizeWindow;
  int autoCenterWindow, autoSaveWindowPosition, fullScreenMode, blankCursor;
  int exitAfterDelete, showFullPath, viewAll, backgroundStyle;
  int backgroundColour;  // COLORREF
  int zoomMode, startupMode, dropTargetMode;
  int panLock;  // written, never read: every load turns it off
  int syncShowNewImmed, syncIgnoreOpen, syncSort, showPlaceHolder;
  int ssFlipDelay, ssWrap, ssReadAhead, ssCacheBehind, ssPlayAudio;
  int autoFlipReady, ssAuto, ssSequenceMode;
  int showMenu, showToolbar, showStatusbar, showPageView;
  int magnifierPower, magnifierSmoothing;
  int histRed, histGreen, histBlue, histGrey;
  int decodeInitialQuanta, decodePaintQuanta, decodeStepQuanta;
  int viewTool;

 private:
  std::string backgroundImage_;
};

class CCompareOptions : public COptionsGroup<CCompareOptions> {
 public:
  PICORA_OPTION_GROUP(CCompareOptions);

  void SetWindowRect(int left, int top, int right, int bottom);
  void GetWindowRect(RECT* out) const;

  static constexpr const char* kDefaultTemplate =
      "<Image:Exposure bias value><Image:Exposure time><Image:F-number><Image:ISO speed "
      "ratings>";

  int ueWarning, oeWarning, ueThreshold, oeThreshold;
  int histogram, histRed, histGreen, histBlue, histGrey;
  int zoomMode, zoomLock, panLock, maximized, text;
  // Metadata templates: field references "<group:field>", expanded by the metadata model.
  std::string imageMetaDataFields;
  int imageShowFileName, imageShowFileSize, imageShowDims, imageShowType;
  int imageShowDate, imageFieldNames, imageShowMetaData;
  std::string thumbMetaDataFields;
  int thumbShowFileName, thumbShowFileSize, thumbShowDims, thumbShowType;
  int thumbShowDate, thumbFieldNames, thumbShowMetaData;
  int windowLeft, windowTop, windowRight, windowBottom;
};

class CDisplayOptions : public COptionsGroup<CDisplayOptions> {
 public:
  PICORA_OPTION_GROUP(CDisplayOptions);

  // The stored gamma text: six decimals and a point, whatever the user's locale.
  static std::string FormatGamma(double gamma);
  // A text that is not a number, or a gamma of 0 or below, gives 1.0 (no correction).
  static double ParseGamma(const std::string& text);

  int dither8, dither16, dither8PV, dither16PV, dither8TN, dither16TN;
  int useGamma;
  double gamma = 1.0;
  int resampleLevel, showTipOfDay, useImageAnimation, showBackupReminder;
  int backupTimeInterval;

 private:
  void LoadGamma(const foundation::RegKey& key, const char* name);
  void SaveGamma(foundation::RegKey& key, const char* name);
  void ResetGamma() { gamma = 1.0; }
};

}  // namespace app
