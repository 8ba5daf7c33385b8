#pragma once
// "Folder": the folder trees of the catalog, one row per folder. Each folder belongs to one
// root (FolderRoot) and points to its parent; the root folder of a root is named "\" and
// has no parent. A folder's path below its root is "\" for the root folder and "\a\b\" for
// folder b in folder a; names are held in the stored form of catalog/storage/folder_path.h.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBAssetTable;
class CDBFolderRootTable;

class CDBFolderTable : public NamedTable<CDBFolderTable, "Folder", "FOLDER_ID"> {
 public:
  static constexpr int kNameWidth = 520;
  // IS_EXCLUDE values.
  static constexpr std::uint8_t kExcluded = 1;
  static constexpr std::uint8_t kIncluded = 255;
  // FILE_TP_ID of the asset that stands for a folder in its parent.
  static constexpr std::int64_t kFolderFileType = 1;

  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // ----- Slots.
  // Opens the table; its root-and-parent tag then accepts duplicate keys.
  int Open(bool rebuildRequest) override;
  // A whole-table export is not offered.
  int ExportXml(xmlCatalog* catalog, int job, QueryResultQueue* queue) override;

  // ----- Look-ups. "Not found" is kDbNotFound; a loop in the parent chain of a damaged
  // file answers kDbDamaged.
  int SeekParent(std::int64_t rootId, std::int64_t& folderId);
  // A child by stored name (letter case and trailing blanks ignored); 0 and kDbOk for none.
  int FindChild(std::int64_t parentId, std::string_view name, std::int64_t& folderId);
  int HasChildren(std::int64_t folderId, bool& has);
  int ReadByID(CDBFolderRec& rec);
  void ReadCurrent(CDBFolderRec& rec) const;
  // The current row's name as it was given (the column holds a name that is not UTF-8 in
  // the file names' escape form, folder_path.h).
  std::string StoredName() const;
  // The parent's row; rec's ID 0 for a root folder.
  int GetParent(std::int64_t folderId, CDBFolderRec& rec);
  bool IsExcluded(std::int64_t folderId);
  bool IsOnLocalRoot(std::int64_t folderId);
  // Appends the folder's stored path below its root to `path` (emptied on failure).
  int BuildPath(std::int64_t folderId, std::string& path);
  // Walks (and with `create` makes) the stored path below the root's root folder. With an
  // Asset table, each folder made gets its placeholder asset in its parent.
  int FindByPath(std::int64_t rootId, std::string_view path, bool create, bool excluded,
                 bool& created, std::int64_t& folderId, CDBAssetTable* assets);
  // As FindByPath, for a native absolute path: its root is the catalog root whose NAME is
  // the longest whole-component prefix of the path.
  int FindByFullPath(std::string_view path, bool create, bool excluded, bool& created,
                     std::int64_t& folderId, CDBAssetTable* assets);
  int FindByName(std::int64_t rootId, std::int64_t parentId, std::string_view name, bool create,
                 bool excluded, bool& created, std::int64_t& folderId);

  // ----- Lists.
  // The folder's ID, then those of every folder below it, depth first.
  int GetChildren(std::int64_t folderId, CDBIDVector& ids);
  int GetDescendants(std::int64_t folderId, foundation::CollectionClass<CDBFolderRec>& out);
  int GetChildList(std::int64_t parentId, foundation::CollectionClass<CDBFolderRec>& out);
  // prefix + path of each topmost excluded folder of the subtree.
  int GetExclusionPaths(std::int64_t folderId, const std::string& prefix,
                        std::vector<std::string>& paths);

  // ----- Changes.
  // kDbInvalidArg for a parent or root not above 0, kDbExists for a name the parent has.
  int AddRecord(std::int64_t parentId, CDBFolderRec& rec);
  int AddRecordWithAsset(CDBAssetTable* assets, std::int64_t parentId, CDBFolderRec& rec);
  int AddRootFolder(std::int64_t rootId, std::int64_t& folderId);
  int AddRecordDirect(const CDBFolderRec& rec);
  // kDbNotFound, kDbChanged, kDbExists (a sibling has the new name), kDbBadDateTime.
  int EditRecord(CDBFolderRec& rec);
  // kDbNotFound for the folder or the new parent; kDbInvalidArg for a root folder, a new
  // parent in another root or inside the moved tree; kDbExists for a name the new parent
  // has.
  int MoveTree(std::int64_t folderId, std::int64_t newRootId, std::int64_t newParentId);
  // kDbReferenced for a folder with children unless forced.
  int DeleteTree(std::int64_t folderId, bool force);

  // ----- Catalog copies (asset_copies.cpp). The listed folders, every ancestor up to its
  // root folder (kDbNotFound for a missing one) and their roots, copied to `target`.
  int ExportSubset(const std::string& target, const std::set<std::int64_t>& folderIds,
                   QueueProgress* progress);

  // ----- XML dumps (asset_xml_dumps.cpp). The listed folders, each with its stored path
  // below its root as the extra field "PATH", then their roots. kDbInvalidArg for no
  // folder, kDbNotFound for a listed folder that is not there.
  int ExportXmlSubset(xmlCatalog* doc, const std::set<std::int64_t>& folderIds, int step,
                      QueryResultQueue* queue);
  // The dumped folders found or made, by their paths, in the Folder file at `path` (made by
  // the FolderRoot table's ImportXml) under the roots the FolderRoot remap gives; each old
  // folder ID maps to its folder there.
  int ImportXml(const std::string& path, const std::vector<xmlRecord*>& records, int job,
                QueryResultQueue* queue) override;
  // Opens the Folder file at `path` (without extension) on this object.
  int OpenNamed(const std::string& path);

  // The folders of another catalog's imported roots (asset_import.cpp), matched by name
  // under their matched parent, made when missing; the exporting user's My Documents and
  // Desktop (from the copy's "ExportInfo.ini") land on this user's, made when missing.
  int ImportMerge(CDBTableBase* source, int options, const std::string& myDocuments,
                  const std::string& desktop, QueueProgress* progress);

  // ----- Folders of a backup's new locations (asset_relocation.cpp).
  // Walks the relocation rows: each root descriptor becomes a root, each directory a folder
  // (made below it) of temporary tables, whose IDs go into the rows' FOLD_RT_ID and
  // FOLDER_ID; each made folder gets its placeholder in `newAssets`. The tables are then
  // exported to `target` as "FolderRoot" and "Folder". kDbNotFullPath for a location
  // without ":\" or '\' (nothing exported).
  int BuildRelocatedFolders(const std::string& target, int first, CDBAssetTable* newAssets,
                            QueueProgress* progress);
  int AddRootFromDescriptor(const std::string& descriptor, std::int64_t& rootId,
                            CDBFolderTable* folders, CDBFolderRootTable* roots);
  // The folder of a location's directory in `folders`, made when missing.
  int FindByDrivePath(const std::string& location, std::int64_t rootId, bool excluded,
                      std::int64_t& folderId, CDBFolderTable* folders, CDBAssetTable* assets);

 private:
  int SeekLive(std::int64_t folderId);
  int FindChildExcept(std::int64_t parentId, std::string_view name, std::int64_t except,
                      std::int64_t& folderId);
  int ChildIDs(std::int64_t parentId, std::vector<std::int64_t>& ids);
  int WriteColumns(const CDBFolderRec& rec);
  // The columns of a new row under `parentId`, its ID too unless the engine numbers it.
  int WriteNewRow(const CDBFolderRec& rec, std::int64_t parentId);
};

}  // namespace catalog
