// What the thumbnail painter asks the controller: caption lines, icons, thumbnails, the
// switches of the thumbnail options and the colour scheme.
#include <QIcon>
#include <algorithm>

#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"
#include "imaging/dib.h"

using app::COptions;
using namespace filelist_detail;

namespace {

// Cache look-ups: mode 0 only what the cache holds, mode 2 also the catalog's stored
// thumbnail on a miss (never a decode).
constexpr int kCacheOnly = 0;
constexpr int kCacheOrCatalog = 2;

}  // namespace

// Thumbnail captions and tile lines differ only in the getters passed on; GetLineFieldText does
// the work for both.
bool CFileListControllerBase::GetThumbCaptionField(int item, int entry, std::string& text) {
  return GetLineFieldText(item, entry, &app::CFileListOptions::GetThumbsLineGroup,
                          &app::CFileListOptions::GetThumbsLineTag, text);
}

int CFileListControllerBase::GetThumbCaptionEntryCount() {
  return GetLineEntryCount(&app::CFileListOptions::GetThumbsModeItemCount);
}

bool CFileListControllerBase::GetTileField(int item, int entry, std::string& text) {
  return GetLineFieldText(item, entry, &app::CFileListOptions::GetTilesLineGroup,
                          &app::CFileListOptions::GetTilesLineTag, text);
}

int CFileListControllerBase::GetTileEntryCount() {
  return GetLineEntryCount(&app::CFileListOptions::GetTilesModeItemCount);
}

// False with an empty text means that the line has no field, the item is missing or the item lacks
// the value.
bool CFileListControllerBase::GetLineFieldText(int item, int i, FieldGetter groupOf,
                                               FieldGetter tagOf, std::string& text) {
  const auto [group, tag] = ReadListField(i, groupOf, tagOf);
  text.clear();
  return group != -1 && GetItemFieldText(item, group, tag, text);
}

// A negative count in the options is read as 0, so a loop over the lines simply does not run.
int CFileListControllerBase::GetLineEntryCount(int (app::CFileListOptions::*count)() const) {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [count](const app::CFileListOptions& o) { return std::max(0, (o.*count)()); });
}

// -1 means no icon, as there is no entry to ask.
int CFileListControllerBase::GetItemIconIndex(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetIconIndex(false) : -1;
}

QIcon CFileListControllerBase::GetItemIcon(int item, bool large) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetIcon(large) : QIcon();
}

// Reads the two options that steer the look-up, then lets the entry fill a new holder. On success
// the holder's reference passes to the caller, who has to release it; null means no item or no
// thumbnail in the places the mode allows.
imaging::SharedDib* CFileListControllerBase::LookUpThumbnail(int item, int mode) {
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return nullptr;
  const bool folders = IsOptionOn(options_, &COptions::GetThumbnailOptions,
                                  &app::CThumbnailOptions::showThumbOnFolder);
  const int embedded = ReadOption(options_, &COptions::GetFileListOptions,
                                  &app::CFileListOptions::useEmbeddedThumbnails);
  auto* holder = new imaging::SharedDib(imaging::Dib());
  if (!entry->GetThumbnail(entry, *holder, embedded, mode, folders)) {
    // Nobody else has seen the holder yet, so this drops its only reference.
    holder->Release();
    return nullptr;
  }
  return holder;
}

// The flag has no effect. This call stays with the cache, while QueryItemThumbnail may also go to
// the catalog.
imaging::SharedDib* CFileListControllerBase::GetItemThumbnail(int item, bool /*flag*/) {
  return LookUpThumbnail(item, kCacheOnly);
}

imaging::SharedDib* CFileListControllerBase::QueryItemThumbnail(int item, bool /*flag*/) {
  return LookUpThumbnail(item, kCacheOrCatalog);
}

// A size is given only when both sides are known: a width of 640 with no height gives 0 by 0, not
// 640 by 0. Mode 3 is the one ReadItemField uses, so painting does not read the file for it.
SIZE CFileListControllerBase::GetItemImageSize(int item) {
  if (item < 0 || item >= GetItemCount(true)) return SIZE{0, 0};
  const DirEntryRefCountPtr entry = GetItem(item);
  std::int32_t width = 0, height = 0;
  if (!entry || !entry->GetWidth(width, 3) || !entry->GetHeight(height, 3)) return SIZE{0, 0};
  return SIZE{width, height};
}
