#pragma once
// CSlideShowOptions: the settings of a full-screen slide show. Not an option group: it lives
// on the stack of the command that shows a slide-show dialog, loads when built and saves when
// destroyed. Every value name carries a prefix, so one key holds several independent sets
// ("SlideShow" for the browser's and viewer's shows, "Kespa" for the screen-saver maker).
#include <span>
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
  // For a reader of the settings (the screen saver as it plays): nothing is written back when
  // the object goes.
  void SetReadOnly() { readOnly_ = true; }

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

  COLORREF bgColor;
  int delay;
  int autoAdvance;
  int playExif;
  int stretchImages;
  int stretchVideo;
  int cacheSize;
  int autoHide;
  int direction;
  int repeat;
  std::string monitor;
  int useHeader;
  int headerAlign;
  int useHeaderBG;
  COLORREF headerBGColor;
  COLORREF headerFontColor;
  int useFooter;
  int footerAlign;
  int useFooterBG;
  COLORREF footerBGColor;
  COLORREF footerFontColor;
  int noSel;
  int noSelDontAsk;
  int media;
  int mediaDontAsk;
  int folder;
  int folderDontAsk;
  int mediaFolder;
  int mediaFolderDontAsk;

 private:
  struct Value;
  static std::span<const Value> Values();
  std::string Name(const char* name) const { return prefix_ + name; }
  void LoadTransitions(const foundation::RegKey& key);
  void SaveTransitions(foundation::RegKey& key) const;

  std::vector<int> transitions_;
  std::string headerText_;
  ui::LOGFONT headerFont_;
  std::string footerText_;
  ui::LOGFONT footerFont_;
  std::string prefix_;
  bool readOnly_ = false;
  HKEY root_ = HKEY_CURRENT_USER;
  std::string keyPath_;
};

}  // namespace app
