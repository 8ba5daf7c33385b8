/*
 * Build fixes a drag's items and allowed effects, and the Qt overrides then answer from that list.
 * The two formats fail differently: the URI list needs a local file for every item and is all or
 * nothing, while the category format is made from paths alone and leaves out items without one.
 * Local files are made at the first request and kept until the next Build.
 */
#include "model/dir_entries_data_object.h"

#include <QVariant>

#include "model/drop_data.h"
#include "ui/drag_drop.h"

namespace {

// The item a path stands for: a shortcut's target, else the item itself; null for a
// shortcut whose target is gone.
DirEntryRefCountPtr Followed(const DirEntryRefCountPtr& item) {
  if (!item || !item->IsShortcut()) return item;
  return item->GetShortcutTarget();
}

}  // namespace

bool DirEntriesDataObject::Build(const CDirRefTable& items) {
  items_.clear();
  // Files kept from an earlier Build belong to the old items; left here, GetLocalFiles would hand
  // them out for the new ones.
  localFiles_.reset();
  for (const DirEntryRefCountPtr& item : items)
    if (item) items_.push_back(item);
  if (items_.empty()) {
    allowedEffects_ = 0;
    return false;
  }
  // Starts with all three effects, and an item can only take some away: one of ten items refusing
  // to move leaves copy and link for all ten. Link is never withdrawn, and an item without a
  // parent folder withdraws nothing.
  allowedEffects_ = ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE | ui::DROPEFFECT_LINK;
  for (const DirEntryRefCountPtr& item : items_) {
    const FolderPtr folder = item->GetParentFolder();
    if (!folder) continue;
    const std::string path = item->GetPath();
    const PidlHolder& list = item->GetIDList();
    if (!folder->CanMove(path, list)) allowedEffects_ &= ~ui::DROPEFFECT_MOVE;
    if (!folder->CanCopy(path, list)) allowedEffects_ &= ~ui::DROPEFFECT_COPY;
  }
  return true;
}

bool DirEntriesDataObject::GetLocalFiles(std::vector<std::string>& out) const {
  out.clear();
  if (!localFiles_) {
    // Collected aside and stored only when complete, so a failure midway leaves both the kept list
    // and `out` empty.
    std::vector<std::string> files;
    files.reserve(items_.size());
    for (const DirEntryRefCountPtr& item : items_) {
      const DirEntryRefCountPtr real = Followed(item);
      std::string local;
      if (!real || !real->GetLocalPath(local, true, nullptr, 0) || local.empty()) {
        // One item without a local file fails the whole list; asking again tries again.
        return false;
      }
      files.push_back(std::move(local));
    }
    localFiles_ = std::move(files);
  }
  out = *localFiles_;
  return true;
}

std::vector<std::string> DirEntriesDataObject::GetItemPaths() const {
  std::vector<std::string> paths;
  paths.reserve(items_.size());
  for (const DirEntryRefCountPtr& item : items_) {
    // An empty path is dropped, so the result can be shorter than the item list and must not be
    // matched to it by index.
    std::string path = item->GetPath(true);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

QStringList DirEntriesDataObject::formats() const {
  if (items_.empty()) return {};
  return {QLatin1String(dropformats::kUriList), QLatin1String(dropformats::kFilesToCategory)};
}

bool DirEntriesDataObject::hasFormat(const QString& mimeType) const {
  return formats().contains(mimeType);
}

QVariant DirEntriesDataObject::retrieveData(const QString& mimeType, QMetaType /*type*/) const {
  if (items_.empty()) return {};
  if (mimeType == QLatin1String(dropformats::kUriList)) {
    std::vector<std::string> files;
    // The format is offered without trying the files, so a target can still get an invalid
    // QVariant here when one item has no local file.
    if (!GetLocalFiles(files)) return {};
    return dropformats::EncodeUriList(files);
  }
  if (mimeType == QLatin1String(dropformats::kFilesToCategory))
    return dropformats::EncodeCategoryFiles(GetItemPaths());
  return {};
}
