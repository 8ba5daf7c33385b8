#pragma once
// The messages the search window's parts post to it.
#include "ui/messages.h"

// wParam: 0 clear, 1 start, 2 stop (the buttons bar, and Enter in a search dialog with 1).
inline constexpr UINT WM_SEARCH_COMMAND = ui::WM_USER + 59;
// wParam is stored as "SearchUseBrowserSettings"; the pane takes the browser's scope.
inline constexpr UINT WM_SEARCH_SYNC_BROWSER = ui::WM_USER + 60;
// The search type changed or a search ended: the groups are shown as the type wants.
inline constexpr UINT WM_SEARCH_UPDATE_GROUPS = ui::WM_USER + 19;

inline constexpr WPARAM kSearchClear = 0;
inline constexpr WPARAM kSearchStart = 1;
inline constexpr WPARAM kSearchStop = 2;

// The bits of a search request's flags, as the pane's controls set them.
inline constexpr std::uint16_t kSearchRequestSubfolders = 0x0001;
inline constexpr std::uint16_t kSearchRequestSubcategories = 0x0002;
inline constexpr std::uint16_t kSearchRequestText = 0x0010;
inline constexpr std::uint16_t kSearchRequestTextCategories = 0x0020;
inline constexpr std::uint16_t kSearchRequestAllWords = 0x0040;
inline constexpr std::uint16_t kSearchRequestOnlyAllWords = 0x0080;
inline constexpr std::uint16_t kSearchRequestWholeCatalog = 0x0200;
inline constexpr std::uint16_t kSearchRequestTextFolders = 0x0800;
