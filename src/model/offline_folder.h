#pragma once
// "Offline Media": the folder whose items are the catalogued removable discs, listed from
// the catalog in its order. Deleting one of its items deletes that disc with all it holds in
// the catalog; renaming one renames the disc.
#include <memory>
#include <string>

#include "model/virtual_folder.h"

class COfflineFolder : public CVirtualFolder {
 public:
  explicit COfflineFolder(FolderPtr parent);

  bool IsOfflineMedia() const override { return true; }
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(ItemHub*, bool) override { return false; }
  bool IsFolderItem(const std::string&, const PidlHolder&, ItemHub*) override { return true; }
  bool CanDelete(const std::string&, const PidlHolder&) override { return true; }
  bool CanRename(const std::string&, const PidlHolder&) override { return true; }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, ItemHub* hub, int flags) override;
  bool HasChildren(ItemHub* hub, bool includeHidden) override;
  bool HasSubfolders(ItemHub* hub, int, int) override { return HasChildren(hub, true); }
  int GetIconIndex(bool open, bool plain, const PidlHolder* item, const std::string* path) override;
  std::shared_ptr<QIcon> GetIcon(bool large, bool plain, const PidlHolder* item,
                                 const std::string* path) override;
  // Delete (after the question) and rename of discs; every other operation -5.
  int DoFileOperation(FileOperationRequest* request, ItemHub* hub) override;
};
