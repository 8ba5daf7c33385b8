#pragma once
// The folder service: folders found by path or name, their native paths, roots and folders
// added, edited, moved, rebound and deleted, and folders excluded from the catalog.
//
// Paths handed to the look-ups are the stored form below a root ("\a\b\", "\" for the root
// folder); the paths this service answers are native, ending in '/'.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBFolderTable;
class CDBFolderRootTable;

class CDBFolderInterface : public CDBInterfaceBase {
 public:
  explicit CDBFolderInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // ----- Look-ups. 1017 is an ordinary answer. With `create` the missing folders are made
  // (1060 on a read-only connection), excluded when `excluded` is set or an excluded
  // folder lies on the path; `created` says whether any was.
  int GetFolderInfo(std::int64_t folderId, CDBFolderRec* out);
  int GetFolderInfo(std::int64_t rootId, const std::string& path, bool create, bool excluded,
                    bool* created, CDBFolderRec* out);
  // Parent 0 names the root folder, whose name is "\"; any other name there is 1030.
  int GetFolderInfo(std::int64_t rootId, std::int64_t parentId, const std::string& name,
                    bool create, bool excluded, bool* created, CDBFolderRec* out);
  int GetFolderID(std::int64_t rootId, const std::string& path, bool create, bool excluded,
                  bool* created, std::int64_t* folderId);
  int GetFolderID(std::int64_t rootId, std::int64_t parentId, const std::string& name, bool create,
                  bool excluded, bool* created, std::int64_t* folderId);
  // The folder's native path ("/media/card/DCIM/", "/" for the root folder of "/").
  int GetFolderPath(std::int64_t folderId, std::string* out);
  int GetFolderRootList(foundation::CollectionClass<CDBFolderRootRec>* out);
  // The folder (the root's root folder for a folder ID not above 0) and every folder below.
  int GetFolderTree(std::int64_t rootId, std::int64_t folderId,
                    foundation::CollectionClass<CDBFolderRec>* out);
  int GetChildList(std::int64_t folderId, foundation::CollectionClass<CDBFolderRec>* out);
  // The native path of each topmost excluded folder of the root, below the root's system
  // path (its name when it has none).
  int GetExclusionPaths(std::int64_t rootId, std::vector<std::string>* out);

  // ----- Changes (1060 on a read-only connection).
  int AddFolderRoot(CDBFolderRootRec* rec, std::int64_t* rootFolderId);
  int AddFolderRootDirect(CDBFolderRootRec* rec);
  int EditFolderRoot(CDBFolderRootRec* rec);
  // Only a root whose root folder holds no asset and no folder: else 1018.
  int DeleteFolderRoot(std::int64_t rootId);
  int AddFolder(std::int64_t parentId, CDBFolderRec* rec);
  int AddFolderDirect(CDBFolderRec* rec);
  // The record comes back as stored (its new time stamp).
  int EditFolder(CDBFolderRec* rec);
  // The folder with every folder below it and all their assets. Without `force` a folder
  // that holds assets or subfolders answers 1018. The assets go first: a failure there is
  // the answer and keeps every folder. A root folder itself stays.
  int DeleteFolder(std::int64_t folderId, bool force);
  int MoveFolderTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId);
  // The folder, with its assets and subfolders, takes the place of the folder at `path`
  // below root `rootId` (made when missing), which is deleted with everything in it. A
  // path that is the folder itself, one of its ancestors or descendants, or a root folder,
  // answers 1030 with nothing changed; so does a folder that cannot be moved.
  int RebindFolder(std::int64_t folderId, std::int64_t rootId, const std::string& path);
  // Excluding deletes the assets of the folder and of every folder below it; the folders
  // then carry the state. One change notification (255) for the whole change.
  int SetFolderExclusionState(std::int64_t folderId, bool exclude);

 private:
  int Tables(CDBFolderTable*& folders) const;
  int Tables(CDBFolderTable*& folders, CDBFolderRootTable*& roots) const;
  // The root row of `rootId` read whole.
  int ReadRoot(std::int64_t rootId, CDBFolderRootRec& root) const;
  // The folder's row read whole, once the catalog was found writable.
  int FolderToWrite(std::int64_t folderId, CDBFolderTable*& folders, CDBFolderRec& folder) const;
  // Whether `a` and `b` (stored paths of one root) are equal or one lies inside the other.
  static bool PathsOverlap(const std::string& a, const std::string& b);
  int FindOrCreate(std::int64_t rootId, std::int64_t parentId, const std::string* name,
                   const std::string* path, bool create, bool excluded, bool* created,
                   std::int64_t& folderId);
  int DeleteAssetsUnder(const CDBIDVector& folderIds);
};

}  // namespace catalog
