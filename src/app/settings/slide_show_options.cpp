#include "app/settings/slide_show_options.h"

#include <QFontDatabase>
#include <algorithm>
#include <cstring>

namespace app {
namespace {

DWORD Number(const foundation::RegKey& key, const std::string& name, DWORD fallback) {
  return key.GetDWORD(name.c_str(), fallback);
}

std::string Text(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetString(name.c_str(), &size);
  if (!data) return {};
  const auto* chars = reinterpret_cast<const char*>(data.get());
  return std::string(chars, strnlen(chars, size));
}

ui::LOGFONT Font(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetData(name.c_str(), &size);
  ui::LOGFONT font;
  if (!data || !ui::LogFontFromBytes(data.get(), size, font))
    font = CSlideShowOptions::DefaultFont();
  return font;
}

void PutFont(foundation::RegKey& key, const std::string& name, const ui::LOGFONT& font) {
  const auto bytes = ui::LogFontToBytes(font);
  key.SetBinary(name.c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace

CSlideShowOptions::CSlideShowOptions(std::string keyPath, std::string prefix)
    : prefix_(std::move(prefix)), keyPath_(std::move(keyPath)) {
  Load();
}

CSlideShowOptions::~CSlideShowOptions() {
  Save();
}

ui::LOGFONT CSlideShowOptions::DefaultFont() {
  return ui::LogFontFromFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void CSlideShowOptions::Load() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  bgColor = Number(key, Name("BGColor"), 0);
  delay = static_cast<int>(Number(key, Name("Delay"), 3));
  autoAdvance = static_cast<int>(Number(key, Name("AutoAdvance"), 1));

  transitions_.clear();
  const int count = static_cast<int>(Number(key, Name("TransCount"), static_cast<DWORD>(-1)));
  if (count >= 1) {
    // As many numbers as the count asks for and the stored bytes hold, never more.
    DWORD size = 0;
    const auto data = key.GetData(Name("Trans").c_str(), &size);
    const DWORD stored = data ? size / 4 : 0;
    const DWORD take = std::min(stored, static_cast<DWORD>(count));
    for (DWORD i = 0; i < take; ++i) {
      INT value = 0;
      std::memcpy(&value, data.get() + i * 4, 4);
      transitions_.push_back(value);
    }
  } else if (count == -1) {
    transitions_ = {2, 5};
  }

  playExif = static_cast<int>(Number(key, Name("PlayExif"), 0));
  stretchImages = static_cast<int>(Number(key, Name("StretchImages"), 0));
  stretchVideo = static_cast<int>(Number(key, Name("StretchVideo"), 0));
  cacheSize = static_cast<int>(Number(key, Name("CacheSize"), 5));
  autoHide = static_cast<int>(Number(key, Name("AutoHide"), 0));
  direction = static_cast<int>(Number(key, Name("Direction"), 0));
  repeat = static_cast<int>(Number(key, Name("Repeat"), 1));
  monitor = Text(key, Name("Monitor"));

  useHeader = static_cast<int>(Number(key, Name("UseHeader"), 0));
  useHeaderBG = static_cast<int>(Number(key, Name("UseHeaderBG"), 1));
  headerAlign = static_cast<int>(Number(key, Name("HeaderAlign"), 1));
  headerText_ = Text(key, Name("HeaderText"));
  headerBGColor = Number(key, Name("HeaderBGColor"), 0);
  headerFontColor = Number(key, Name("HeaderFontColor"), 0xFFFFFF);
  headerFont_ = Font(key, Name("HeaderFont"));

  useFooter = static_cast<int>(Number(key, Name("UseFooter"), 0));
  useFooterBG = static_cast<int>(Number(key, Name("UseFooterBG"), 1));
  footerAlign = static_cast<int>(Number(key, Name("FooterAlign"), 1));
  footerText_ = Text(key, Name("FooterText"));
  footerBGColor = Number(key, Name("FooterBGColor"), 0);
  footerFontColor = Number(key, Name("FooterFontColor"), 0xFFFFFF);
  footerFont_ = Font(key, Name("FooterFont"));

  noSel = static_cast<int>(Number(key, Name("NoSel"), 0));
  noSelDontAsk = static_cast<int>(Number(key, Name("NoSelDontAsk"), 0));
  media = static_cast<int>(Number(key, Name("Media"), 2));
  mediaDontAsk = static_cast<int>(Number(key, Name("MediaDontAsk"), 0));
  folder = static_cast<int>(Number(key, Name("Folder"), 3));
  folderDontAsk = static_cast<int>(Number(key, Name("FolderDontAsk"), 0));
  mediaFolder = static_cast<int>(Number(key, Name("MediaFolder"), 5));
  mediaFolderDontAsk = static_cast<int>(Number(key, Name("MediaFolderDontAsk"), 0));
}

void CSlideShowOptions::Save() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  const auto put = [&](const char* name, DWORD value) { key.SetDWORD(Name(name).c_str(), value); };
  const auto putInt = [&](const char* name, int value) { put(name, static_cast<DWORD>(value)); };
  put("BGColor", bgColor);
  putInt("Delay", delay);
  putInt("AutoAdvance", autoAdvance);
  putInt("TransCount", static_cast<int>(transitions_.size()));
  if (!transitions_.empty()) {
    std::vector<BYTE> bytes(transitions_.size() * 4);
    for (std::size_t i = 0; i < transitions_.size(); ++i) {
      const INT value = transitions_[i];
      std::memcpy(bytes.data() + i * 4, &value, 4);
    }
    key.SetBinary(Name("Trans").c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
  }
  putInt("PlayExif", playExif);
  putInt("StretchImages", stretchImages);
  putInt("StretchVideo", stretchVideo);
  putInt("CacheSize", cacheSize);
  putInt("AutoHide", autoHide);
  putInt("Direction", direction);
  putInt("Repeat", repeat);
  key.SetString(Name("Monitor").c_str(), monitor);
  putInt("UseHeader", useHeader);
  putInt("UseHeaderBG", useHeaderBG);
  putInt("HeaderAlign", headerAlign);
  key.SetString(Name("HeaderText").c_str(), headerText_);
  put("HeaderBGColor", headerBGColor);
  put("HeaderFontColor", headerFontColor);
  PutFont(key, Name("HeaderFont"), headerFont_);
  putInt("UseFooter", useFooter);
  putInt("UseFooterBG", useFooterBG);
  putInt("FooterAlign", footerAlign);
  key.SetString(Name("FooterText").c_str(), footerText_);
  put("FooterBGColor", footerBGColor);
  put("FooterFontColor", footerFontColor);
  PutFont(key, Name("FooterFont"), footerFont_);
  putInt("NoSel", noSel);
  putInt("NoSelDontAsk", noSelDontAsk);
  putInt("Media", media);
  putInt("MediaDontAsk", mediaDontAsk);
  putInt("Folder", folder);
  putInt("FolderDontAsk", folderDontAsk);
  putInt("MediaFolder", mediaFolder);
  putInt("MediaFolderDontAsk", mediaFolderDontAsk);
}

}  // namespace app
