#pragma once
// "FolderRoot": the tops of the catalog's folder trees. On this system a root is a mount
// point: NAME is its path ("/", "/media/card"), and every folder below it hangs under the
// root's root folder "\" in the Folder table. ROOT_TYPE says what kind of volume it is.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBFolderTable;
class xmlRemovableRoot;

// The kinds of root.
inline constexpr const char* kRootTypeLocal = "Local";
inline constexpr const char* kRootTypeRemote = "Remote";
inline constexpr const char* kRootTypeRemovable = "Removable";
inline constexpr const char* kRootTypePhotoDisc = "PhotoDisc";

// "Removable" and "PhotoDisc", in any letter case.
bool IsRemovableRootType(std::string_view rootType);

class CDBFolderRootTable : public NamedTable<CDBFolderRootTable, "FolderRoot", "FOLD_RT_ID"> {
 public:
  static constexpr int kNameWidth = 520;
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  // ----- Look-ups.
  void ReadCurrent(CDBFolderRootRec& rec) const;
  // The live row of rec's ID into rec; kDbNotFound when there is none.
  int ReadByID(CDBFolderRootRec& rec);
  // The live root of that name in any letter case; kDbNotFound, or the engine's failure.
  int FindByName(std::string_view name, std::int64_t& rootId);
  // True when a row of that ID (deleted ones included) has ROOT_TYPE exactly "Local".
  bool IsLocal(std::int64_t rootId);
  // A live root of that disc ID and type (match), and whether a live root has that name.
  int FindRootMatch(std::string_view name, const char* discId, const char* rootType, bool& match,
                    bool& nameTaken, std::int64_t& rootId);
  // Live roots in ID order (only "Removable" and "PhotoDisc" ones with removableOnly).
  int GetRootList(foundation::CollectionClass<CDBFolderRootRec>* out, bool removableOnly);

  // ----- Changes.
  // kDbExists when a live root has the name in any letter case; fills rec's ID and TS.
  int AddRecord(CDBFolderRootRec& rec);
  // AddRecord and the root's root folder; a root whose root folder cannot be made is
  // removed again.
  int AddRecordWithRootFolder(CDBFolderTable* folders, CDBFolderRootRec* rec,
                              std::int64_t* rootFolderId);
  // Appends rec as it stands: no name test, no root folder; rec is not updated.
  int AddRecordDirect(const CDBFolderRootRec& rec);
  // kDbNotFound, kDbChanged (TS differs), kDbExists (renamed onto another root's name).
  int EditRecord(CDBFolderRootRec& rec);

  // ----- Catalog copies (asset_copies.cpp): the listed roots copied to `target`.
  int ExportSubset(const std::string& target, const std::set<std::int64_t>& rootIds,
                   QueueProgress* progress);

  // ----- XML dumps (asset_xml_dumps.cpp). The listed roots that are there, as a table
  // element of `doc`; kDbInvalidArg for no root.
  int ExportXmlSubset(xmlCatalog* doc, const std::set<std::int64_t>& rootIds, int step,
                      QueryResultQueue* queue);
  // New FolderRoot and Folder files at `path` and beside it, each dumped root added with its
  // root folder; each old root ID maps to its new root.
  int ImportXml(const std::string& path, const std::vector<xmlRecord*>& records, int job,
                QueryResultQueue* queue) override;

  // The removable roots of an exchange file (asset_exchange.cpp): one of the same disc ID and
  // type is reused; one whose name is taken is added as "name (n)"; each element's name maps
  // to the root that serves it.
  int ImportRemovableRoots(QueueProgress* progress,
                           const std::vector<std::unique_ptr<xmlRemovableRoot>>& elements,
                           std::map<std::string, std::int64_t>& rootIds);
  // Another catalog's roots (asset_import.cpp): a root of the same NAME and ROOT_TYPE is the
  // match and stays as it is; any other is appended, or with a replacement every one of them
  // maps onto the replacement, added once. The Folder table's remap starts empty.
  int Import(CDBTableBase* source, int options, const CDBFolderRootRec* replacement,
             QueueProgress* progress);
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

 private:
  int WriteColumns(const CDBFolderRootRec& rec);
  // The columns of a new row, its ID too unless the engine numbers it.
  int WriteNewRow(const CDBFolderRootRec& rec);
  const CDBFolderRootRec* replacement_ = nullptr;
  std::int64_t replacementId_ = 0;
  // FindByName without the name lock: the caller holds it.
  int FindNameUnlocked(std::string_view name, std::int64_t& rootId);
};

}  // namespace catalog
