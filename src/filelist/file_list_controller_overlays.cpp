// The overlay icons of the browser list's thumbnails: where they sit in a cell, which are
// drawn for an item, and which one a click lands on.
#include <QIcon>
#include <QPainter>
#include <algorithm>
#include <array>

#include "app/settings/options.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_controller_internal.h"
#include "foundation/controls/alpha_icons.h"
#include "frames/browser.h"
#include "model/virtual_folder.h"
#include "ui/icons.h"

using filelist_detail::ReadOptions;

namespace {

// Overlay kinds, as the thumbnail options number them.
constexpr int kKindMetadata = 0;
constexpr int kKindCategory = 1;
constexpr int kKindAudio = 2;
constexpr int kKindRating = 3;
constexpr int kKindIcon = 4;
constexpr int kKindOffline = 5;
constexpr int kKindExcluded = 6;

// Icons: ratings 1-5 at 0-4, then metadata, categories, audio, audio playing, offline,
// excluded.
constexpr UINT kOverlayIconIds[11] = {2115, 2116, 2117, 2118, 2119, 2134,
                                      2133, 2132, 2192, 4,    2427};
constexpr int kIconMetadata = 5;
constexpr int kIconCategories = 6;
constexpr int kIconAudio = 7;
constexpr int kIconAudioPlaying = 8;
constexpr int kIconOffline = 9;
constexpr int kIconExcluded = 10;

RECT Offset(const RECT& r, int x, int y) {
  return RECT{r.left + x, r.top + y, r.right + x, r.bottom + y};
}

bool Contains(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace

void CFileListController::LoadOverlayIcons() {
  for (std::size_t i = 0; i < overlayIcons_.size(); ++i) {
    // A missing or malformed icon is simply not drawn.
    overlayIcons_[i] = ui::LoadAlphaIconImage(kOverlayIconIds[i], 16, 16);
  }
}

void CFileListController::LayoutOverlayRects() {
  const SIZE cell = GetThumbSize();
  const int w = int(cell.cx), h = int(cell.cy);
  const int a = w / 5;
  int x = std::max((a - 16) / 2, 0) + 2;
  for (int i = 0; i < 6; ++i) {
    slots_[std::size_t(i)].rect = RECT{x, 3, x + 16, 19};
    // Slots 0 and 1 share the first place.
    if (i > 0) x += a;
  }
  slots_[6].rect = RECT{w - 20, h - 20, w - 4, h - 4};
}

bool CFileListController::IsOverlayShown(int kind) {
  return ReadOptions(GetOptions(), &app::COptions::GetThumbnailOptions,
                     [kind](const app::CThumbnailOptions& o) { return o.IsOverlayShown(kind); }) !=
         0;
}

int CFileListController::DrawnOverlayKind(int item, int slot) {
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry || slot < 0 || slot >= kSlotCount) return -1;
  // The marks as they are drawn: what the item holds.
  const CDirEntry::OverlayMarks marks = entry->GetHeldOverlayMarks();
  // Slots 0 and 1 share their place: the excluded icon is drawn over the offline one.
  switch (slot) {
    case 0:
    case 1:
      if (IsOverlayShown(kKindExcluded) && entry->IsExcluded()) return kKindExcluded;
      if (IsOverlayShown(kKindOffline) && entry->IsOffline()) return kKindOffline;
      return -1;
    case 2:
      return IsOverlayShown(kKindCategory) && marks.categorised ? kKindCategory : -1;
    case 3:
      return IsOverlayShown(kKindAudio) && (marks.embeddedAudio || entry->HasAudio(false))
                 ? kKindAudio
                 : -1;
    case 4:
      return IsOverlayShown(kKindRating) && marks.rating >= 1 && marks.rating <= 5 ? kKindRating
                                                                                   : -1;
    case 5:
      return IsOverlayShown(kKindIcon) && !entry->IsFolder() ? kKindIcon : -1;
    default:
      return IsOverlayShown(kKindMetadata) && marks.annotated ? kKindMetadata : -1;
  }
}

void CFileListController::DrawItemOverlays(int item, QPainter& dc, const RECT& area,
                                           bool selected) {
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return;
  // One look at the options for the whole cell.
  const std::array<bool, 7> shown = ReadOptions(
      GetOptions(), &app::COptions::GetThumbnailOptions, [](const app::CThumbnailOptions& o) {
        std::array<bool, 7> on{};
        for (int kind = 0; kind < 7; ++kind) on[std::size_t(kind)] = o.IsOverlayShown(kind) != 0;
        return on;
      });
  const bool any = std::any_of(shown.begin() + 1, shown.end(), [](bool on) { return on; });
  // The metadata overlay alone draws nothing.
  if (!any) return;
  const int alpha = selected ? 255 : 150;
  auto draw = [&](int slot, int icon) {
    const QImage& image = overlayIcons_[std::size_t(icon)];
    if (image.isNull()) return;
    const RECT r = Offset(slots_[std::size_t(slot)].rect, area.left, area.top);
    foundation::DrawBitmapAlphaBlend(dc, 0, 0, 16, 16, r.left, r.top, image,
                                     foundation::kLookNormal, false, alpha);
  };
  // What the item holds: a paint never waits on the catalog for a cell.
  const CDirEntry::OverlayMarks marks = entry->GetHeldOverlayMarks();
  if (shown[kKindOffline] && entry->IsOffline()) draw(0, kIconOffline);
  if (shown[kKindExcluded] && entry->IsExcluded()) draw(1, kIconExcluded);
  if (shown[kKindCategory] && marks.categorised) draw(2, kIconCategories);
  if (shown[kKindAudio] && (marks.embeddedAudio || entry->HasAudio(false))) {
    const IBrowser* host = GetHost();
    const bool playing =
        host && const_cast<IBrowser*>(host)->GetPlayingAudioItemId() == DWORD(entry->GetSerial());
    draw(3, playing ? kIconAudioPlaying : kIconAudio);
  }
  if (shown[kKindRating] && marks.rating >= 1 && marks.rating <= 5) draw(4, marks.rating - 1);
  if (shown[kKindIcon] && !entry->IsFolder()) {
    const QIcon icon = GetItemIcon(item, false);
    if (!icon.isNull()) {
      // Scaled once per icon: a page shows the few file-type icons many times.
      QPixmap& small = smallIcons_[icon.cacheKey()];
      if (small.isNull()) small = icon.pixmap(16, 16);
      const RECT r = Offset(slots_[5].rect, area.left, area.top);
      dc.drawPixmap(QRect(r.left, r.top, 16, 16), small);
    }
  }
  if (shown[kKindMetadata] && marks.annotated) draw(6, kIconMetadata);
}

bool CFileListController::HitTestOverlay(int item, POINT cellOrigin, POINT point) {
  if (!HasOverlays()) return false;
  if (!IsThumbnailsView() && !IsThumbsDetailsView() && !IsTilesView()) return false;
  for (int slot = 0; slot < 6; ++slot) {
    const RECT r = Offset(slots_[std::size_t(slot)].rect, cellOrigin.x, cellOrigin.y);
    if (!Contains(r, point)) continue;
    // The kind drawn there answers: slots 0 and 1 share a place, and a click on the icon
    // shown must report that icon, whichever slot's kind is enabled.
    const int kind = DrawnOverlayKind(item, slot);
    if (kind < 0) continue;
    IBrowser* host = GetHost();
    if (!host) return false;
    QPoint screen(point.x, point.y);
    if (CFileListCtrl* list = GetList()) screen = list->viewport()->mapToGlobal(screen);
    host->OnOverlayClicked(GetItem(item), screen.x(), screen.y(), kind);
    return true;
  }
  return false;
}
