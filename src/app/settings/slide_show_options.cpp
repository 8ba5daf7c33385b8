/*
 * Loads and saves the settings of a slide show through one table that ties each value name to a
 * member. Construction loads and destruction saves unless the object was set read-only, so changes
 * made in between reach the registry without an explicit call. Both directions walk the same
 * table, and the member pointer set in a row decides how its value is read or written. The
 * transitions have no such pointer and take a path of their own, with a separate count.
 */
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
  // The stored text may lack a closing NUL, so the search for one stops at the stored size.
  return std::string(chars, strnlen(chars, size));
}

ui::LOGFONT Font(const foundation::RegKey& key, const std::string& name) {
  DWORD size = 0;
  const auto data = key.GetData(name.c_str(), &size);
  ui::LOGFONT font;
  // Missing bytes and bytes that do not form a font both lead to the system's font.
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
  // The number and colour members have no initial values of their own, so this call is what sets
  // them. Being made in a constructor, it runs this class's Load even if a derived class overrides
  // it.
  Load();
}

CSlideShowOptions::~CSlideShowOptions() {
  // By now a derived part is already destroyed, so this too runs this class's own Save.
  if (!readOnly_) Save();
}

ui::LOGFONT CSlideShowOptions::DefaultFont() {
  return ui::LogFontFromFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

// One stored value of a show, in the order they are written: a number (an int or a
// COLORREF member), a text, a font or the transitions.
struct CSlideShowOptions::Value {
  const char* name;
  int CSlideShowOptions::*number = nullptr;
  COLORREF CSlideShowOptions::*colour = nullptr;
  std::string CSlideShowOptions::*text = nullptr;
  ui::LOGFONT CSlideShowOptions::*font = nullptr;
  // Used for numbers and colours only; a missing text becomes empty and a missing font the
  // system's.
  DWORD defaultValue = 0;
};

std::span<const CSlideShowOptions::Value> CSlideShowOptions::Values() {
  using S = CSlideShowOptions;
  // With the prefix "SlideShow" the row "Delay" is stored as "SlideShowDelay" and reads as 3 when
  // absent. A new number or colour member needs a row here, or it stays uninitialized and is never
  // saved.
  static const Value kValues[] = {
      {"BGColor", nullptr, &S::bgColor},
      {"Delay", &S::delay, nullptr, nullptr, nullptr, 3},
      {"AutoAdvance", &S::autoAdvance, nullptr, nullptr, nullptr, 1},
      {"Trans"},  // and its count
      {"PlayExif", &S::playExif},
      {"StretchImages", &S::stretchImages},
      {"StretchVideo", &S::stretchVideo},
      {"CacheSize", &S::cacheSize, nullptr, nullptr, nullptr, 5},
      {"AutoHide", &S::autoHide},
      {"Direction", &S::direction},
      {"Repeat", &S::repeat, nullptr, nullptr, nullptr, 1},
      {"Monitor", nullptr, nullptr, &S::monitor},
      {"UseHeader", &S::useHeader},
      {"UseHeaderBG", &S::useHeaderBG, nullptr, nullptr, nullptr, 1},
      {"HeaderAlign", &S::headerAlign, nullptr, nullptr, nullptr, 1},
      {"HeaderText", nullptr, nullptr, &S::headerText_},
      {"HeaderBGColor", nullptr, &S::headerBGColor},
      {"HeaderFontColor", nullptr, &S::headerFontColor, nullptr, nullptr, 0xFFFFFF},
      {"HeaderFont", nullptr, nullptr, nullptr, &S::headerFont_},
      {"UseFooter", &S::useFooter},
      {"UseFooterBG", &S::useFooterBG, nullptr, nullptr, nullptr, 1},
      {"FooterAlign", &S::footerAlign, nullptr, nullptr, nullptr, 1},
      {"FooterText", nullptr, nullptr, &S::footerText_},
      {"FooterBGColor", nullptr, &S::footerBGColor},
      {"FooterFontColor", nullptr, &S::footerFontColor, nullptr, nullptr, 0xFFFFFF},
      {"FooterFont", nullptr, nullptr, nullptr, &S::footerFont_},
      {"NoSel", &S::noSel},
      {"NoSelDontAsk", &S::noSelDontAsk},
      {"Media", &S::media, nullptr, nullptr, nullptr, 2},
      {"MediaDontAsk", &S::mediaDontAsk},
      {"Folder", &S::folder, nullptr, nullptr, nullptr, 3},
      {"FolderDontAsk", &S::folderDontAsk},
      {"MediaFolder", &S::mediaFolder, nullptr, nullptr, nullptr, 5},
      {"MediaFolderDontAsk", &S::mediaFolderDontAsk},
  };
  return kValues;
}

void CSlideShowOptions::Load() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  for (const Value& value : Values()) {
    const std::string name = Name(value.name);
    if (value.number)
      this->*value.number = static_cast<int>(Number(key, name, value.defaultValue));
    else if (value.colour)
      this->*value.colour = Number(key, name, value.defaultValue);
    else if (value.text)
      this->*value.text = Text(key, name);
    else if (value.font)
      this->*value.font = Font(key, name);
    else
      LoadTransitions(key);
  }
}

void CSlideShowOptions::LoadTransitions(const foundation::RegKey& key) {
  transitions_.clear();
  // The fallback -1 tells a count that was never stored from a stored 0, which means the user
  // chose no transitions.
  const int count = static_cast<int>(Number(key, Name("TransCount"), static_cast<DWORD>(-1)));
  if (count >= 1) {
    // As many numbers as the count asks for and the stored bytes hold, never more.
    DWORD size = 0;
    const auto data = key.GetData(Name("Trans").c_str(), &size);
    // Each number takes 4 bytes. A count of 5 with only 10 bytes stored gives 10 / 4 = 2, so two
    // numbers are read and the 2 odd bytes are ignored.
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
}

void CSlideShowOptions::Save() {
  foundation::RegKey key;
  key.Open(root_, keyPath_.c_str());
  for (const Value& value : Values()) {
    const std::string name = Name(value.name);
    if (value.number)
      key.SetDWORD(name.c_str(), static_cast<DWORD>(this->*value.number));
    else if (value.colour)
      key.SetDWORD(name.c_str(), this->*value.colour);
    else if (value.text)
      key.SetString(name.c_str(), this->*value.text);
    else if (value.font)
      PutFont(key, name, this->*value.font);
    else
      SaveTransitions(key);
  }
}

void CSlideShowOptions::SaveTransitions(foundation::RegKey& key) const {
  // Written even for an empty list, so that the next load finds 0 instead of falling back to the
  // default pair. Bytes left from an earlier list do no harm then, as a count of 0 keeps them from
  // being read.
  key.SetDWORD(Name("TransCount").c_str(), static_cast<DWORD>(transitions_.size()));
  if (transitions_.empty()) return;
  std::vector<BYTE> bytes(transitions_.size() * 4);
  for (std::size_t i = 0; i < transitions_.size(); ++i) {
    const INT value = transitions_[i];
    // Copied as raw 4-byte numbers in the machine's byte order, just as LoadTransitions takes them
    // back.
    std::memcpy(bytes.data() + i * 4, &value, 4);
  }
  key.SetBinary(Name("Trans").c_str(), bytes.data(), static_cast<DWORD>(bytes.size()));
}

}  // namespace app
