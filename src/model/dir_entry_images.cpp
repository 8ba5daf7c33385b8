// How an item gives its picture to the rest of the program: the decoded image of its file,
// its thumbnails (cached by the window, stored by the catalog, or made anew), and its icon.
#include <QIcon>

#include "imaging/dib.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/dir_entry_internal.h"
#include "model/item_hub.h"
#include "model/item_images_icons.h"
#include "model/thumbnail_cache.h"
#include "platform/files.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"

using namespace model_detail;

namespace {

// The definition of the large thumbnails, the ones items store and read.
constexpr int kLargeThumbnail = 1;

// The extension of a path's last component, from its last full stop ("" without one).
std::string ExtensionOf(const std::string& path) {
  const std::string name = LastComponent(path);
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot);
}

}  // namespace

plugins::Image* CDirEntry::GetImage(bool fresh, int openFlags) {
  std::unique_lock lock(recordLock_, std::defer_lock);
  if (!fresh) {
    lock.lock();
    if (cachedImage_) return cachedImage_.get();
  }
  std::string path;
  FolderPtr parent;
  {
    std::lock_guard recordLock(recordLock_);
    path = asset_->fullPath;
    parent = parentFolder_;
  }
  if (path.empty()) return nullptr;
  std::unique_ptr<plugins::Image> image;
  const bool onDisk = platform::GetFileAttributes(path) != platform::INVALID_FILE_ATTRIBUTES;
  if (parent && onDisk) {
    image.reset(parent->OpenImage(path, openFlags));
  } else if (parent) {
    // Bytes that are no file of their own (an archive member, an item of a disc in no drive)
    // come through the folder's own reader of the item, given the hub's handle of it.
    DirEntryRefCountPtr self;
    if (hub_ && hub_->GetItem(self, path, nullptr, nullptr, false, nullptr) && self.get() == this)
      image.reset(parent->OpenItemImage(self, openFlags));
    else
      image.reset(parent->OpenImage(path, openFlags));
  }
  // A folder kind that opens nothing itself leaves a file on disk to a plain image; an item
  // that is not on disk (an archive member, an offline item) opens only through its folder.
  if (!image && (onDisk || !parent)) image = std::make_unique<plugins::Image>(path.c_str());
  if (fresh || !image) return image.release();
  cachedImage_ = std::move(image);
  return cachedImage_.get();
}

std::shared_ptr<plugins::Image> CDirEntry::GetImage() {
  if (IsFolder()) return {};
  return std::shared_ptr<plugins::Image>(GetImage(true, 0));
}

bool CDirEntry::GetThumbnail(imaging::Dib& out) {
  // The window's cache keys its thumbnails by the hub's handle of the item.
  DirEntryRefCountPtr self;
  if (!hub_ || !hub_->GetItem(self, GetPath(), nullptr, nullptr, false, nullptr) ||
      self.get() != this)
    return false;
  auto* holder = new imaging::SharedDib(imaging::Dib());
  const bool found = GetThumbnail(self, *holder, 0, 1, false) && !holder->dib.IsEmpty();
  if (found) out = std::move(holder->dib);
  holder->Release();
  return found;
}

plugins::Image* CDirEntry::OpenCachedImage() {
  std::lock_guard lock(recordLock_);
  plugins::Image* image = GetImage(false, 2);
  return image && image->EnsureOpen() ? image : nullptr;
}

bool CDirEntry::HasColorProfile() {
  if (IsShortcut()) {
    DirEntryRefCountPtr target = GetShortcutTarget();
    return target && target->HasColorProfile();
  }
  std::lock_guard lock(recordLock_);
  plugins::Image* image = OpenCachedImage();
  return image && image->HasColorProfile();
}

bool CDirEntry::GetThumbnail(const DirEntryRefCountPtr& self, imaging::SharedDib& out, int option,
                             int mode, bool foldersToo) {
  DirEntryRefCountPtr item = self;
  if (IsShortcut()) {
    item = GetShortcutTarget();
    if (!item) return false;
  }
  if (!foldersToo && item->IsFolder(true, false)) return false;
  // An excluded item has no stored thumbnail, so it may always be made from the file.
  if (item->IsExcluded()) mode = 0;
  CThumbnailCache* cache = item->hub_ ? item->hub_->GetThumbnailCache() : nullptr;
  return cache && cache->GetThumbnail(item, out, option, mode);
}

bool CDirEntry::GetStoredThumbnail(const DirEntryRefCountPtr& self, imaging::SharedDib*& out) {
  out = nullptr;
  DirEntryRefCountPtr item = self;
  if (IsShortcut()) {
    item = GetShortcutTarget();
    if (!item) return false;
  }
  CDatabaseSession* session = item->hub_ ? item->hub_->GetDatabase() : nullptr;
  if (!session) return false;
  if (const std::int64_t assetId = item->GetAssetId(0); assetId != 0) {
    session->ReadStoredThumbnail(assetId, out, kLargeThumbnail);
  } else {
    FolderPtr parent = item->GetParentFolder();
    if (!parent) return false;
    std::int64_t folderId = 0, folderAssetId = 0;
    parent->GetFolderRecord(folderId, folderAssetId, item->hub_, false);
    if (folderId == 0) return false;
    session->ReadStoredThumbnailByName(folderId, item->GetName(), out, kLargeThumbnail);
  }
  return out != nullptr;
}

bool CDirEntry::StoreThumbnailFromImage(const DirEntryRefCountPtr& self, plugins::Image* image,
                                        bool addToCache, int storeOption, int cacheOption) {
  imaging::HBITMAP page = image ? image->GetPageBitmap(-1) : nullptr;
  if (!page) return false;
  auto* picture = new imaging::SharedDib(page);
  if (picture->dib.IsEmpty()) {
    picture->Release();
    return false;
  }
  const bool ok = StoreThumbnail(self, picture, addToCache, storeOption, cacheOption);
  picture->Release();
  return ok;
}

bool CDirEntry::StoreThumbnail(const DirEntryRefCountPtr& self, imaging::SharedDib* picture,
                               bool addToCache, int storeOption, int cacheOption) {
  if (!picture) return false;
  imaging::SharedDib* stored = nullptr;
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  if (session && !IsExcluded()) {
    std::int64_t assetId = 0;
    {
      std::lock_guard lock(recordLock_);
      assetId = GetAssetId(kModeReload);
    }
    if (assetId != 0) session->StoreThumbnail(assetId, picture, storeOption, stored);
  }
  bool result = true;
  if (addToCache && stored) {
    CThumbnailCache* cache = hub_->GetThumbnailCache();
    result = cache && cache->Put(self, *stored, 1, cacheOption);
  }
  if (stored) stored->Release();
  return result;
}

void CDirEntry::InvalidateThumbnail(const DirEntryRefCountPtr& self) {
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  if (session && !IsExcluded()) {
    std::int64_t assetId = 0;
    {
      std::lock_guard lock(recordLock_);
      assetId = GetAssetId(kModeCatalogOnly);
    }
    if (assetId > 0) session->DeleteStoredThumbnails(assetId);
  }
  if (CThumbnailCache* cache = hub_ ? hub_->GetThumbnailCache() : nullptr) cache->Remove(self);
  std::lock_guard lock(recordLock_);
  cachedImage_.reset();
}

int CDirEntry::GetIconIndex(bool /*large*/) {
  std::lock_guard lock(iconIndexLock_);
  if (iconIndex_ == -2) return -1;
  if (iconIndex_ >= 0) return iconIndex_;
  // A shortcut shows the icon of what it points to, by the target's name.
  const bool shortcut = IsShortcut();
  std::string path;
  if (shortcut) {
    if (DirEntryRefCountPtr target = GetShortcutTarget()) path = target->GetPath();
  } else {
    path = GetPath();
  }
  if (path.empty()) path = GetName();
  const std::string extension = ExtensionOf(path);
  const bool folder = IsFolder(false, true);
  auto make = [&] { return ItemIconList::Instance().IndexForName(path, folder); };
  // Programs and folders may carry icons of their own, and a name without an extension says
  // nothing of its type: those never share the hub's entry for an extension.
  const bool ownIcon =
      shortcut || folder || extension.empty() || platform::EqualsNoCase(extension, ".exe");
  iconIndex_ = ownIcon || !hub_ ? make() : hub_->GetExtensionIconIndex(extension, make);
  return iconIndex_;
}

QIcon CDirEntry::GetIcon(bool large) {
  std::lock_guard lock(iconLock_);
  std::shared_ptr<QIcon>& slot = large ? largeIcon_ : smallIcon_;
  if (slot) return *slot;
  QIcon icon = ItemIconList::Instance().IconAt(GetIconIndex(large));
  // Nothing found is not kept: the theme may have the icon when asked again.
  if (!icon.isNull()) slot = std::make_shared<QIcon>(icon);
  return icon;
}
