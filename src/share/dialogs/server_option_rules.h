#pragma once
// The rules of the photo web server's option dialogs, kept apart from their widgets so that
// every dialog and its tests meet one home for each: the block list's editing, the new
// password's checks, the listening address and the range checks of the server configuration,
// and the web page sheet's size checks, presets and header height.
#include <optional>
#include <string>
#include <vector>

#include "share/server/settings/photo_server_settings.h"

namespace share {

// A dotted IPv4 address of four decimal parts 0..255 ("192.168.1.20").
bool IsDottedIPv4(const std::string& text);

// The addresses the server refuses, as the block list dialog edits them. The entries stand in
// the sorted list's order (plain text order), each once. Stored entries are taken as they are,
// so a malformed or other-form line stays visible and can be removed; only what the user adds
// must be an IPv4 address.
class DenyListEdit {
 public:
  enum class AddResult { kAdded, kAlreadyListed, kNotAnAddress };

  explicit DenyListEdit(const std::vector<std::string>& stored);

  AddResult Add(const std::string& address);
  // Removes the entry at `selected` (-1: none) and answers the entry to select next: the one
  // now at the same place, else the last, else -1. Marks the list changed even without a
  // selection, so the caller still offers a restart.
  int Remove(int selected);

  const std::vector<std::string>& Entries() const { return entries_; }
  // What OK stores: the entries in list order, empty texts skipped.
  std::vector<std::string> Result() const;
  bool Changed() const { return changed_; }

 private:
  std::vector<std::string> entries_;
  bool changed_ = false;
};

// The set-password dialog: at most this many characters in each field.
inline constexpr int kSetPasswordMaxChars = 15;
enum class SetPasswordCheck { kAccepted, kMismatch, kNotAlphanumeric };
inline constexpr const char* kPasswordsMismatchMessage = "密碼不符合。";
inline constexpr const char* kPasswordCharsMessage = "您的密碼必須只能包含字母和號碼。";
// Both texts equal (case-sensitive) and only ASCII letters and digits; two empty fields pass.
SetPasswordCheck CheckSetPassword(const std::string& password, const std::string& confirmation);

// The server configuration's listening address choice: the first entry stands for every
// address (stored empty), then 127.0.0.1, then the machine's other IPv4 addresses
// (GetLocalAddresses), each once.
inline constexpr const char* kEveryAddressEntry = "(全部未指定)";
inline constexpr const char* kLoopbackAddress = "127.0.0.1";
std::vector<std::string> ListenAddressChoices(const std::vector<std::string>& localAddresses);
// The entry to select for a stored address: the first whose text starts with it ignoring
// ASCII case; 0 (every address) when none does or the stored address is empty.
int SelectListenAddress(const std::vector<std::string>& choices, const std::string& stored);
// What the choice stores: empty for the first entry.
std::string ListenAddressFromChoice(const std::vector<std::string>& choices, int index);
// True when the server then answers only on this machine (every loopback address).
bool IsLoopbackOnly(const std::string& address);

// An integer range of a dialog field (its message is the data exchange's own).
struct RangeCheck {
  int low;
  int high;
  bool Holds(long long value) const { return value >= low && value <= high; }
};
inline constexpr RangeCheck kPortRange{1, 65535};
inline constexpr RangeCheck kConnectionTimeoutRange{10, 300};

// The web page sheet's sizes.
struct PagePreset {
  const char* label;
  int width;
  int height;
};
const std::vector<PagePreset>& PagePresets();
// The preset of exactly this size, or -1.
int FindPagePreset(int width, int height);

inline constexpr RangeCheck kPageWidthRange{600, 1600};
inline constexpr RangeCheck kPageHeightRange{400, 6000};
inline constexpr RangeCheck kImageWidthRange{200, 1600};
inline constexpr RangeCheck kImageHeightRange{200, 1200};
// "Page width must be between 600 and 1600." ("width" or "height").
std::string PageSizeMessage(const char* dimension, const RangeCheck& range);

// How the Pages page shows a stored page size: by page width (the height follows the
// content), as one of the presets, or as typed.
enum class PageSizeMode { kPreset, kPageWidth, kCustom };
PageSizeMode PageSizeModeOf(const PhotoServerHtmlSettings::Page& page);
// The Images page: a preset when the largest image size is one, else as typed.
bool IsImageSizePreset(const PhotoServerHtmlSettings::View& view);
// What the sheet's reset after a bad thumbnail size gives: the view values and the page's
// width, height, tree width and page-width mode at their defaults; the rest stays.
void ResetLayoutToDefaults(PhotoServerHtmlSettings& html);

// The thumbnail grid: rows and columns 1..29 giving at least two thumbnails, then the fitted
// thumbnail size 25..240 on both sides.
enum class ThumbnailGridCheck { kAccepted, kBadGrid, kBadThumbnailSize };
inline constexpr const char* kBadGridMessage = "無效的 行/列 號";
inline constexpr const char* kBadThumbnailSizeMessage =
    "選擇的頁面大小的組合, 標題和行列已經導致縮圖大小排列錯誤。請輸入不同的頁面大小或者行列數。";
ThumbnailGridCheck CheckThumbnailGrid(long long rows, long long cols, int fittedWidth,
                                      int fittedHeight);
bool IsThumbnailSizeValid(int width, int height);

// The account options dialog: the values typed for the dynamic-DNS account.
struct AccountFields {
  std::string site, domain, email, password;
  bool operator==(const AccountFields&) const = default;
};
// The first missing or malformed field, in the order the dialog tells them; kAccepted when
// all hold. The password gets no character test here (the password dialog made it).
enum class AccountCheck {
  kAccepted,
  kNoSite,
  kNoDomain,
  kNoEmail,
  kNoPassword,
  kBadSite,
  kBadEmail,
};
AccountCheck CheckAccountFields(const AccountFields& fields);
// The message the dialog shows for a failed check (empty for kAccepted).
const char* AccountCheckMessage(AccountCheck check);
// The domain to select for a stored one: the first that starts with it ignoring ASCII case;
// -1 when none does (an empty stored domain matches nothing).
int FindDomainChoice(const std::vector<std::string>& domains, const std::string& stored);

// The resulting sizes the Images and Thumbnails pages show for a fitted layout (nullopt when
// the page's own values do not pass): "圖像大小: W x H" while both sides are at least 30, and
// "W x H 縮圖" for a grid that passes CheckThumbnailGrid; else the invalid-size text.
std::string ImageSizeText(std::optional<PhotoServerHtmlSettings::View> fitted);
std::string ThumbnailSizeText(const PhotoServerHtmlSettings::View& asked,
                              std::optional<PhotoServerHtmlSettings::View> fitted);

// The page header's height: the stored height raised to at least 90; with a background
// picture its height plus 10 (90 when it is under 80 pixels high or unreadable: nullopt);
// at most 200.
int HeaderHeight(int storedHeight, bool useBackgroundImage, std::optional<int> imageHeight);

}  // namespace share
