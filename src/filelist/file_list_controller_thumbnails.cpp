// What the thumbnail painter asks the controller: caption lines, icons, thumbnails, the
// switches of the thumbnail options and the colour scheme.
#include <QIcon>
#include <algorithm>

#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"
#include "filelist/file_list_controller_item_facts.h"
#include "imaging/dib.h"

using app::COptions;
using filelist_detail::ReadOptions;

namespace {

// Cache look-ups: mode 0 only what the cache holds, mode 2 also the catalog's stored
// thumbnail on a miss (never a decode).
constexpr int kCacheOnly = 0;
constexpr int kCacheOrCatalog = 2;

}  // namespace

bool CFileListControllerBase::HasOverlays() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.IsAnyOverlayShown(); });
}

int CFileListControllerBase::GetThumbCaptionLineCount(int entry) {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [&](const app::CFileListOptions& o) { return o.GetThumbsLineCount(entry); });
}

bool CFileListControllerBase::GetThumbCaptionField(int item, int entry, std::string& text) {
  const auto [group, tag] = ReadListField(entry, &app::CFileListOptions::GetThumbsLineGroup,
                                          &app::CFileListOptions::GetThumbsLineTag);
  text.clear();
  return group != -1 && GetItemFieldText(item, group, tag, text);
}

int CFileListControllerBase::GetThumbCaptionEntryCount() {
  return ReadOptions(options_, &COptions::GetFileListOptions, [](const app::CFileListOptions& o) {
    return std::max(0, o.GetThumbsModeItemCount());
  });
}

int CFileListControllerBase::GetThumbCaptionLineTotal() {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [](const app::CFileListOptions& o) { return o.GetThumbsLineCount(); });
}

int CFileListControllerBase::GetTileLineCount(int entry) {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [&](const app::CFileListOptions& o) { return o.GetTilesLineCount(entry); });
}

bool CFileListControllerBase::GetTileField(int item, int entry, std::string& text) {
  const auto [group, tag] = ReadListField(entry, &app::CFileListOptions::GetTilesLineGroup,
                                          &app::CFileListOptions::GetTilesLineTag);
  text.clear();
  return group != -1 && GetItemFieldText(item, group, tag, text);
}

int CFileListControllerBase::GetTileEntryCount() {
  return ReadOptions(options_, &COptions::GetFileListOptions, [](const app::CFileListOptions& o) {
    return std::max(0, o.GetTilesModeItemCount());
  });
}

int CFileListControllerBase::GetItemIconIndex(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetIconIndex(false) : -1;
}

QIcon CFileListControllerBase::GetItemIcon(int item, bool large) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetIcon(large) : QIcon();
}

namespace {

imaging::SharedDib* LookUpThumbnail(const DirEntryRefCountPtr& entry, int mode, bool foldersToo,
                                    int option) {
  if (!entry) return nullptr;
  auto* holder = new imaging::SharedDib(imaging::Dib());
  if (!entry->GetThumbnail(entry, *holder, option, mode, foldersToo)) {
    holder->Release();
    return nullptr;
  }
  return holder;
}

}  // namespace

imaging::SharedDib* CFileListControllerBase::GetItemThumbnail(int item, bool /*flag*/) {
  const bool folders =
      ReadOptions(options_, &COptions::GetThumbnailOptions,
                  [](const app::CThumbnailOptions& o) { return o.showThumbOnFolder != 0; });
  const int embedded =
      ReadOptions(options_, &COptions::GetFileListOptions,
                  [](const app::CFileListOptions& o) { return o.useEmbeddedThumbnails; });
  return LookUpThumbnail(GetItem(item), kCacheOnly, folders, embedded);
}

imaging::SharedDib* CFileListControllerBase::QueryItemThumbnail(int item, bool /*flag*/) {
  const bool folders =
      ReadOptions(options_, &COptions::GetThumbnailOptions,
                  [](const app::CThumbnailOptions& o) { return o.showThumbOnFolder != 0; });
  const int embedded =
      ReadOptions(options_, &COptions::GetFileListOptions,
                  [](const app::CFileListOptions& o) { return o.useEmbeddedThumbnails; });
  return LookUpThumbnail(GetItem(item), kCacheOrCatalog, folders, embedded);
}

bool CFileListControllerBase::AreLabelsShown() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.showLabels != 0; });
}

bool CFileListControllerBase::IsDropShadowShown() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.showDropShadow != 0; });
}

bool CFileListControllerBase::IsThumbBorderShown() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.showThumbBorder != 0; });
}

bool CFileListControllerBase::IsOuterBorderShown() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.showOuterBorder != 0; });
}

SIZE CFileListControllerBase::GetItemImageSize(int item) {
  if (item < 0 || item >= GetItemCount(true)) return SIZE{0, 0};
  filelist_detail::ItemFacts facts;
  if (!filelist_detail::ReadItemFacts(GetItem(item), facts)) return SIZE{0, 0};
  return SIZE{facts.width, facts.height};
}

COLORREF CFileListControllerBase::GetBackgroundColor() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.GetBackgroundColor(); });
}

COLORREF CFileListControllerBase::GetFocusRectColor(int /*item*/) {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.GetFocusRectColor(); });
}

COLORREF CFileListControllerBase::GetThumbnailColor() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.GetThumbnailColor(); });
}

COLORREF CFileListControllerBase::GetInfoTextColor() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.GetInfoTextColor(); });
}

COLORREF CFileListControllerBase::GetLabelTextColor() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.GetLabelTextColor(); });
}

bool CFileListControllerBase::IsHighQualityScaling() {
  return ReadOptions(options_, &COptions::GetThumbnailOptions,
                     [](const app::CThumbnailOptions& o) { return o.highQualityScaling != 0; });
}
