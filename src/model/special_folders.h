#pragma once
// Two folders that are not directories. CRootFolder is where browsing starts: its children
// are the user's desktop, documents and pictures folders, the file system's root "/", the
// favourites and "Offline Media", in that order; it has no catalog record. CNullFolder answers a
// path that no other kind can open: it is never cached, has no children and is named after its last
// component ("?" without one).
#include "model/virtual_folder.h"

class CRootFolder : public CVirtualFolder {
 public:
  CRootFolder();
  bool IsOrdinaryFolder() const override { return false; }
  bool IsFolderItem(const std::string&, const PidlHolder&, ItemHub*) override { return true; }
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(ItemHub*, bool) override { return false; }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, ItemHub* hub, int flags) override;
};

class CNullFolder : public CVirtualFolder {
 public:
  CNullFolder(FolderPtr parent, const std::string& path);
  bool IsOrdinaryFolder() const override { return false; }
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(ItemHub*, bool) override { return false; }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>&, std::vector<PidlHolder>&,
                      ItemHub*, int) override {
    return false;
  }
};
