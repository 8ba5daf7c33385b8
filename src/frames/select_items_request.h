#pragma once
// What a caller of the item-selection dialog asks for: the dialog's title, the files chosen
// already, and which kinds of item the list of available items offers. Command-extension
// plug-ins, the album wizards' file pages and the screen saver's set-up fill it.
#include <cstdint>
#include <string>
#include <vector>

// An item is left out of the available list by the first of these flags that applies.
inline constexpr std::uint32_t kSelectLeaveOutRoots = 0x02;        // a drive or share root
inline constexpr std::uint32_t kSelectLeaveOutFolders = 0x04;      // a folder (not an archive)
inline constexpr std::uint32_t kSelectLeaveOutFiles = 0x08;        // anything but a folder
inline constexpr std::uint32_t kSelectLeaveOutNonImages = 0x10;    // anything but an image
inline constexpr std::uint32_t kSelectLeaveOutUnencodable = 0x20;  // no encoder writes its type
inline constexpr std::uint32_t kSelectLeaveOutReadOnly = 0x40;     // a read-only item
inline constexpr std::uint32_t kSelectOnlyBmpJpg = 0x100;          // neither "bmp" nor "jpg"

struct SelectItemsFilter {
  std::uint32_t flags = 0;
  // kSelectOnlyBmpJpg counts only while this is non-zero.
  std::uint32_t extensionSwitch = 0;
};

struct SelectItemsRequest {
  // Empty: the dialog keeps its own caption.
  std::string title;
  // Full paths selected when the dialog opens; the images among them are kept.
  std::vector<std::string> initialPaths;
  // Without a filter the available list offers everything.
  bool hasFilter = false;
  SelectItemsFilter filter;
};
