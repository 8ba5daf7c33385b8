#pragma once
// The texts of the browser's title and status bar, worked out from plain facts so that
// their rules (which name the title keeps, how long a name may be, which date shows) hold
// apart from any window.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "model/dir_entry.h"
#include "platform/wintypes.h"

// The scope mode of folders alone.
inline constexpr int kScopeModeFolders = 1;

// The title: the scope's description (for one folder alone only its last name unless the
// full path is asked for; a path ending in the separator stays whole), " - " and the
// program's name.
std::string BrowserTitleText(const std::string& description, int scopeMode, int folderCount,
                             bool showFullPath);

// The first `count` characters (code points) of a UTF-8 text, and the number of them.
std::string LeftChars(const std::string& text, std::size_t count);
std::size_t CharCount(const std::string& text);

// What the status bar shows of the focused item.
struct StatusItemFacts {
  std::string name;       // display name, with " -> " and the target's path for a shortcut
  bool showSize = false;  // a file or image that is neither a folder nor a drive or share root
  std::int64_t size = 0;
  int dateType = 0;              // "StatusbarDateType": 0 modified .. 4 EXIF
  std::optional<FILETIME> date;  // none: not set
  bool isImage = false;
  std::string dimensions;  // "640x480x24b", from what the item holds
  std::string caption;
};

// The facts of `item` for the date type.
StatusItemFacts CollectStatusFacts(const DirEntryRefCountPtr& item, int dateType);

// Up to five pane texts; empty ones are not shown.
struct StatusTexts {
  std::array<std::string, 5> panes;
};

// `listCount`: the items listed (folders too); `selectedCount` the selected items and
// `selectedFolders` the folders among them with `selectedSize` the selection's size;
// `focused` the focused item, when there is one.
StatusTexts ComposeStatusTexts(int listCount, const std::string& totalSizeText, int selectedCount,
                               int selectedFolders, std::int64_t selectedSize,
                               const StatusItemFacts* focused);

// The name rule of pane 1: up to 39 characters stay; 40 lose the last; longer ones keep 36
// and "...".
std::string StatusNameText(const std::string& name);
