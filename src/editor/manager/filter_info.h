#pragma once
// FilterInfo: what an open filter group declares about itself to the edit manager, filled by
// the group's Initialize and stated again by each page when it becomes current.
#include <cstdint>

namespace editor {

// flags: the filter renders into the preview bar and offers its check box.
inline constexpr std::uint32_t kFilterFlagPreviewBar = 0x01;
// flags: the filter host shows its Apply button.
inline constexpr std::uint32_t kFilterFlagApplyButton = 0x40;

// renderFlags: previews cover only the visible part of the view.
inline constexpr std::uint32_t kRenderVisibleOnly = 0x02;
// renderFlags: a zoomed-out view is previewed on a scaled copy.
inline constexpr std::uint32_t kRenderScaledCopy = 0x04;
// renderFlags: no live preview (the preview timer renders nothing).
inline constexpr std::uint32_t kRenderNoLivePreview = 0x10;
// renderFlags: the filter takes 48/64-bit colour and 16-bit grey images as they are.
inline constexpr std::uint32_t kRenderDeepImages = 0x40;

struct FilterInfo {
  std::uint32_t flags = 0;
  std::uint32_t renderFlags = 0;
  char name[256] = {};  // the group's registry name, NUL-terminated
};
// Two little-endian 32-bit words and the 256-byte title, where the record is kept whole.
static_assert(sizeof(FilterInfo) == 264);

}  // namespace editor
