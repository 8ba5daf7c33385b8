#pragma once
// CSlideShowOptions: the settings of a full-screen slide show. Not an option group: it lives
// on the stack of the command that shows a slide-show dialog, loads when built and saves when
// destroyed. Every value name carries a prefix, so one key holds several independent sets
// ("SlideShow" for the browser's and viewer's shows, "Kespa" for the screen-saver maker).
#include <string>
#include <vector>

#include "app/settings/options_template.h"
#include "platform/wintypes.h"
#include "ui/logfont.h"

namespace app {

inline constexpr const char* kSlideShowPrefix = "SlideShow";
inline constexpr const char* kScreenSaverPrefix = "Kespa";

class CSlideShowOptions {
 public:
  CSlideShowOptions(std::string keyPath, std::string prefix);
  CSlideShowOptions(const CSlideShowOptions&) = delete;
  CSlideShowOptions& operator=(const CSlideShowOptions&) = delete;
  virtual ~CSlideShowOptions();

  virtual void Load();
  virtual void Save();

  void GetTransitions(std::vector<int>& out) const { out = transitions_; }
  void SetTransitions(const std::vector<int>& in) { transitions_ = in; }
  std::string GetHeaderText() const { return headerText_; }
  void SetHeaderText(const std::string& text) { headerText_ = text; }
  void GetHeaderFont(ui::LOGFONT* out) const { *out = headerFont_; }
  void SetHeaderFont(const ui::LOGFONT* font) { headerFont_ = *font; }
  std::string GetFooterText() const { return footerText_; }
  void SetFooterText(const std::string& text) { footerText_ = text; }
  void GetFooterFont(ui::LOGFONT* out) const { *out = footerFont_; }
  void SetFooterFont(const ui::LOGFONT* font) { footerFont_ = *font; }
  int GetFooterAlign() const { return footerAlign; }
  void SetFooterAlign(int align) { footerAlign = align; }
  void SetFooterFontColor(COLORREF color) { footerFontColor = color; }
  int GetNoSel() const { return noSel; }
  int GetMedia() const { return media; }
  int GetMediaDontAsk() const { return mediaDontAsk; }
  void SetMediaDontAsk(int on) { mediaDontAsk = on; }
  int GetFolderChoice() const { return folder; }
  int GetFolderDontAsk() const { return folderDontAsk; }
  int GetMediaFolderDontAsk() const { return mediaFolderDontAsk; }

  // The system's user-interface font, the default of both captions.
  static ui::LOGFONT DefaultFont();

  COLORREF bgColor = 0;
  int delay = 3;
  int autoAdvance = 1;
  int playExif = 0;
  int stretchImages = 0;
  int stretchVideo = 0;
  int cacheSize = 5;
  int autoHide = 0;
  int direction = 0;
  int repeat = 1;
  std::string monitor;
  int useHeader = 0;
  int headerAlign = 1;
  int useHeaderBG = 1;
  COLORREF headerBGColor = 0;
  COLORREF headerFontColor = 0xFFFFFF;
  int useFooter = 0;
  int footerAlign = 1;
  int useFooterBG = 1;
  COLORREF footerBGColor = 0;
  COLORREF footerFontColor = 0xFFFFFF;
  int noSel = 0;
  int noSelDontAsk = 0;
  int media = 2;
  int mediaDontAsk = 0;
  int folder = 3;
  int folderDontAsk = 0;
  int mediaFolder = 5;
  int mediaFolderDontAsk = 0;

 private:
  std::string Name(const char* name) const { return prefix_ + name; }

  std::vector<int> transitions_;
  std::string headerText_;
  ui::LOGFONT headerFont_;
  std::string footerText_;
  ui::LOGFONT footerFont_;
  std::string prefix_;
  HKEY root_ = HKEY_CURRENT_USER;
  std::string keyPath_;
};

}  // namespace app
