#pragma once
// The messages a browser window takes from its workers, the shell, the application and the
// dialogs it opens, besides those the browse jobs (model/browse_messages.h), the folder
// monitor, the drive watcher and the application (browser.h) define, with their payloads.
// A posted payload belongs to the window from the moment it is posted and is freed in every
// branch; a sent one belongs to the sender.
#include <cstdint>
#include <string>

#include "frames/color_profile_message.h"
#include "frames/disc_wizard.h"
#include "model/dir_entry.h"
#include "platform/messages.h"

// WM_CREATE_DISC_FROM_PATH (frames/disc_wizard.h), posted by the slide-show wizard: lParam
// a heap std::string, the disc's source path.
// From the news client: forget the cached client / open its page.
inline constexpr UINT WM_NEWSGATE_RESET = platform::WM_USER + 24;
inline constexpr UINT WM_NEWSGATE_OPEN_PAGE = platform::WM_USER + 25;
// Posted by the rating pop-up under this registered name: lParam a heap RatingChange.
inline constexpr const char* kRatingChangedMessage = "RATING_CHANGED";

// The browser's timers.
inline constexpr UINT kClipboardWatchTimer = 6;  // 1 s while a cut or copy is marked
inline constexpr UINT kRebrowseDelayTimer = 7;   // 500 ms, once
inline constexpr UINT kChangedFoldersTimer = 8;  // 1 s after the last folder change
inline constexpr UINT kFocusFileListTimer = 10;  // once: the file list takes the focus
inline constexpr UINT kClipboardWatchMs = 1000;
inline constexpr UINT kRebrowseDelayMs = 500;
inline constexpr UINT kChangedFoldersMs = 1000;

// The rating pop-up's answer: the item it was opened on, the value chosen and whether the
// user chose one at all (Escape or a click outside leave `changed` false).
struct RatingChange {
  DirEntryRefCountPtr item;
  int value = 0;
  bool changed = false;
};

// The rating commands: RATING_ZERO plus the value 0-5.
inline constexpr UINT RATING_ZERO = 2114;

// Ids of the Options dialog's change mask that the browser reacts to.
namespace options_mask {
inline constexpr DWORD kBrowser = 0x40;
inline constexpr DWORD kThumbnailLook = 0x200 | 0x800;
inline constexpr DWORD kFilmstrip = 0x1000;
inline constexpr DWORD kUserInterface = 0x2000;
inline constexpr DWORD kReselect = 0x3E00 | 0xC8;
inline constexpr DWORD kNoScanNeeded = 0x8 | 0x40 | 0x80 | 0x400 | 0x1000 | 0x80000;
}  // namespace options_mask
