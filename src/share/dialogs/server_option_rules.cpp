#include "share/dialogs/server_option_rules.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include "share/dialogs/share_links.h"

namespace share {

namespace {

char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (LowerAscii(text[i]) != LowerAscii(prefix[i])) return false;
  return true;
}

}  // namespace

bool IsDottedIPv4(const std::string& text) {
  // inet_pton takes exactly four decimal parts, each 0..255, without leading zeros or
  // surrounding text; the older inet_aton forms ("1.2.3", "0x7f.1") are refused.
  in_addr address{};
  return text.find('\0') == std::string::npos && inet_pton(AF_INET, text.c_str(), &address) == 1;
}

DenyListEdit::DenyListEdit(const std::vector<std::string>& stored) : entries_(stored) {
  std::sort(entries_.begin(), entries_.end());
  entries_.erase(std::unique(entries_.begin(), entries_.end()), entries_.end());
}

DenyListEdit::AddResult DenyListEdit::Add(const std::string& address) {
  if (!IsDottedIPv4(address)) return AddResult::kNotAnAddress;
  const auto at = std::lower_bound(entries_.begin(), entries_.end(), address);
  if (at != entries_.end() && *at == address) return AddResult::kAlreadyListed;
  entries_.insert(at, address);
  changed_ = true;
  return AddResult::kAdded;
}

int DenyListEdit::Remove(int selected) {
  changed_ = true;
  if (selected < 0 || static_cast<std::size_t>(selected) >= entries_.size()) return -1;
  entries_.erase(entries_.begin() + selected);
  if (entries_.empty()) return -1;
  return std::min(selected, static_cast<int>(entries_.size()) - 1);
}

std::vector<std::string> DenyListEdit::Result() const {
  std::vector<std::string> result;
  for (const std::string& entry : entries_)
    if (!entry.empty()) result.push_back(entry);
  return result;
}

SetPasswordCheck CheckSetPassword(const std::string& password, const std::string& confirmation) {
  if (password != confirmation) return SetPasswordCheck::kMismatch;
  if (!IsAlphanumeric(password)) return SetPasswordCheck::kNotAlphanumeric;
  return SetPasswordCheck::kAccepted;
}

std::vector<std::string> ListenAddressChoices(const std::vector<std::string>& localAddresses) {
  // The loopback address comes first among the addresses: the choice that keeps the server
  // on this machine.
  std::vector<std::string> choices{kEveryAddressEntry, kLoopbackAddress};
  for (const std::string& address : localAddresses)
    if (std::find(choices.begin(), choices.end(), address) == choices.end())
      choices.push_back(address);
  return choices;
}

int SelectListenAddress(const std::vector<std::string>& choices, const std::string& stored) {
  if (stored.empty()) return 0;
  for (std::size_t i = 1; i < choices.size(); ++i)
    if (StartsWithIgnoringCase(choices[i], stored)) return static_cast<int>(i);
  return 0;
}

std::string ListenAddressFromChoice(const std::vector<std::string>& choices, int index) {
  if (index <= 0 || static_cast<std::size_t>(index) >= choices.size()) return {};
  return choices[static_cast<std::size_t>(index)];
}

bool IsLoopbackOnly(const std::string& address) {
  in_addr parsed{};
  if (inet_pton(AF_INET, address.c_str(), &parsed) != 1) return false;
  return (ntohl(parsed.s_addr) >> 24) == 127;
}

const std::vector<PagePreset>& PagePresets() {
  static const std::vector<PagePreset> presets{
      {"600x400", 600, 400},   {"600x480", 600, 480},     {"800x600", 800, 600},
      {"1024x768", 1024, 768}, {"1280x1024", 1280, 1024}, {"1600x1200", 1600, 1200},
  };
  return presets;
}

int FindPagePreset(int width, int height) {
  const auto& presets = PagePresets();
  for (std::size_t i = 0; i < presets.size(); ++i)
    if (presets[i].width == width && presets[i].height == height) return static_cast<int>(i);
  return -1;
}

std::string PageSizeMessage(const char* dimension, const RangeCheck& range) {
  return std::string("Page ") + dimension + " must be between " + std::to_string(range.low) +
         " and " + std::to_string(range.high) + ".";
}

PageSizeMode PageSizeModeOf(const PhotoServerHtmlSettings::Page& page) {
  if (page.autoHeight) return PageSizeMode::kPageWidth;
  if (FindPagePreset(static_cast<int>(page.width), static_cast<int>(page.height)) >= 0)
    return PageSizeMode::kPreset;
  return PageSizeMode::kCustom;
}

bool IsImageSizePreset(const PhotoServerHtmlSettings::View& view) {
  return FindPagePreset(static_cast<int>(view.imgMaxWidth), static_cast<int>(view.imgMaxHeight)) >=
         0;
}

void ResetLayoutToDefaults(PhotoServerHtmlSettings& html) {
  const PhotoServerHtmlSettings defaults;
  html.view = defaults.view;
  html.page.width = defaults.page.width;
  html.page.height = defaults.page.height;
  html.page.treeWidth = defaults.page.treeWidth;
  html.page.autoHeight = defaults.page.autoHeight;
}

bool IsThumbnailSizeValid(int width, int height) {
  return width >= 25 && width <= 240 && height >= 25 && height <= 240;
}

ThumbnailGridCheck CheckThumbnailGrid(long long rows, long long cols, int fittedWidth,
                                      int fittedHeight) {
  constexpr RangeCheck kGridRange{1, 29};
  if (!kGridRange.Holds(rows) || !kGridRange.Holds(cols) || rows * cols < 2)
    return ThumbnailGridCheck::kBadGrid;
  if (!IsThumbnailSizeValid(fittedWidth, fittedHeight))
    return ThumbnailGridCheck::kBadThumbnailSize;
  return ThumbnailGridCheck::kAccepted;
}

std::string ImageSizeText(std::optional<PhotoServerHtmlSettings::View> fitted) {
  if (!fitted || fitted->imgWidth < 30 || fitted->imgHeight < 30) return "圖像大小無效";
  return "圖像大小: " + std::to_string(fitted->imgWidth) + " x " +
         std::to_string(fitted->imgHeight);
}

std::string ThumbnailSizeText(const PhotoServerHtmlSettings::View& asked,
                              std::optional<PhotoServerHtmlSettings::View> fitted) {
  if (!fitted || CheckThumbnailGrid(asked.thumbRows, asked.thumbCols, fitted->thumbWidth,
                                    fitted->thumbHeight) != ThumbnailGridCheck::kAccepted)
    return "無效的縮圖尺寸";
  return std::to_string(fitted->thumbWidth) + " x " + std::to_string(fitted->thumbHeight) + " 縮圖";
}

AccountCheck CheckAccountFields(const AccountFields& fields) {
  if (fields.site.empty()) return AccountCheck::kNoSite;
  if (fields.domain.empty()) return AccountCheck::kNoDomain;
  if (fields.email.empty()) return AccountCheck::kNoEmail;
  if (fields.password.empty()) return AccountCheck::kNoPassword;
  if (!IsValidHostLabel(fields.site)) return AccountCheck::kBadSite;
  if (!IsValidEmailAddress(fields.email)) return AccountCheck::kBadEmail;
  return AccountCheck::kAccepted;
}

const char* AccountCheckMessage(AccountCheck check) {
  switch (check) {
    case AccountCheck::kNoSite:
      return "請輸入一個站點名稱。";
    case AccountCheck::kNoDomain:
      return "請選取一個域。";
    case AccountCheck::kNoEmail:
      return "請輸入一個正確的電子郵件地址。";
    case AccountCheck::kNoPassword:
      return "請輸入您的密碼。";
    case AccountCheck::kBadSite:
      return "您的站點名稱必須只能包含字母, 號碼, 和連字符。";
    case AccountCheck::kBadEmail:
      return "您輸入了一個無效的電子郵件地址。";
    case AccountCheck::kAccepted:
      break;
  }
  return "";
}

int FindDomainChoice(const std::vector<std::string>& domains, const std::string& stored) {
  if (stored.empty()) return -1;
  for (std::size_t i = 0; i < domains.size(); ++i)
    if (StartsWithIgnoringCase(domains[i], stored)) return static_cast<int>(i);
  return -1;
}

int HeaderHeight(int storedHeight, bool useBackgroundImage, std::optional<int> imageHeight) {
  constexpr int kLowest = 90;
  constexpr int kHighest = 200;
  int height = std::max(storedHeight, kLowest);
  if (useBackgroundImage)
    height = (imageHeight && *imageHeight >= 80) ? *imageHeight + 10 : kLowest;
  return std::min(height, kHighest);
}

}  // namespace share
