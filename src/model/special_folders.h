#pragma once
// The two folder kinds that stand outside the file system: the top folder ("Picora Root"),
// whose items are the user's favourites and XDG folders and the computer ("/"), and the
// empty folder that a path nothing else claims gets (never cached, lists nothing).
#include "model/virtual_folder.h"

class CRootFolder : public CVirtualFolder {
 public:
  CRootFolder();
  bool IsOrdinaryFolder() const override { return false; }
  bool IsFolderItem(const std::string&, const PidlHolder&, DataManager*) override { return true; }
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(DataManager*, bool) override { return false; }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>& records,
                      std::vector<PidlHolder>& lists, DataManager* hub, int flags) override;
};

class CNullFolder : public CVirtualFolder {
 public:
  CNullFolder(FolderPtr parent, const std::string& path);
  bool IsOrdinaryFolder() const override { return false; }
  using CVirtualFolder::IsExcluded;
  bool IsExcluded(DataManager*, bool) override { return false; }
  bool EnumerateItems(std::vector<std::unique_ptr<catalog::CDBAssetRec>>&, std::vector<PidlHolder>&,
                      DataManager*, int) override {
    return true;
  }
};
