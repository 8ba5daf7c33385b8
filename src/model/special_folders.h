#pragma once
// Two folders that are not directories. CRootFolder is where browsing starts ("Picora
// Root"): its children are the user's favourites, desktop, documents and pictures folders
// and the computer ("/"). CNullFolder answers a path that no other kind can open: it is never
// cached and has no children.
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
    return true;
  }
};
