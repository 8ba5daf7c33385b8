#pragma once
// The thumbnail service: the thumbnail sizes of the catalog and the stored thumbnail of an
// asset in the table of one size, looked up by asset or by folder and file name, tested and
// deleted for whole folders, and counted.
//
// Every operation that takes a definition ID answers 1024 for an ID without a thumbnail
// table. Appends to the thumbnail tables hold one lock of the process together with the
// table's own lock, so the rule of one live row per asset and table holds between the
// connections of a process and between processes.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBThumbTable;

class CDBThumbnailInterface : public CDBInterfaceBase {
 public:
  explicit CDBThumbnailInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // Every thumbnail definition, keyed by its ID.
  int GetThumbDefnList(foundation::CollectionClass<CDBThumbDefnRec>* out);
  // The definitions belong to catalog creation and conversion: these answer 1042.
  int AddThumbDefn(CDBThumbDefnRec* rec);
  int EditThumbDefn(CDBThumbDefnRec* rec);
  int DeleteThumbDefn(std::int64_t definitionId);

  // The lookup by thumbnail ID is not offered: 1042.
  int GetThumbnailInfo(std::int64_t thumbnailId, CDBThumbnailRec* rec);
  // The live thumbnail of the asset in the definition's table; 1017 when it has none.
  int GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId, CDBThumbnailRec* rec);
  // As above for the asset of that file name in the folder.
  int GetThumbnailInfo(std::int64_t definitionId, std::int64_t folderId, const std::string& name,
                       CDBThumbnailRec* rec);
  // Fills each of the `count` records from its asset's thumbnail; a record whose asset has
  // none becomes the empty record. 1030 for a negative count. On a failure the records
  // before the failing one are filled and the rest untouched.
  int GetThumbnailBatch(std::int64_t definitionId, CDBThumbnailRec* records, std::int32_t count);

  // Appends the record to its definition's table (1016 when the asset has a thumbnail
  // there); the record receives its new ID and time stamp.
  int AddThumbnail(CDBThumbnailRec* rec);
  // Rewrites the row of the record's ID; 1031 when it changed since the record was read.
  int EditThumbnail(CDBThumbnailRec* rec);
  // Rewrites the asset's thumbnail, or adds it when the asset has none.
  int SetThumbnailInfo(CDBThumbnailRec* rec);
  // Appends without the one-row-per-asset test (conversion of older catalogs); no timer.
  int AddThumbnailDirect(CDBThumbnailRec* rec);
  int DeleteThumbnail(std::int64_t definitionId, std::int64_t thumbnailId);

  // `exists` 1 when the definition's table has a live row for the asset, else 0.
  int DoesThumbnailExist(std::int64_t definitionId, std::int64_t assetId, std::int32_t* exists);
  // `exists` 1 when an asset of the folder (and, with the flag, of every folder below it)
  // has a thumbnail in any table; the entries that stand for sub-folders do not count.
  int DoAnyThumbnailsExistInFolder(std::int64_t folderId, bool withSubfolders,
                                   std::int32_t* exists);
  // Deletes every thumbnail of the folder's assets, sub-folder entries included, without a
  // change notification.
  int DeleteThumbnailsInFolder(std::int64_t folderId, bool withSubfolders);
  // Rows of every thumbnail table: all of them with `byRecordCount`, else the live ones.
  int GetThumbnailCount(std::int32_t* count, bool byRecordCount);

 private:
  // The table of a definition; 1024 when the catalog has none of that ID.
  int ThumbTable(std::int64_t definitionId, CDBThumbTable*& table) const;
  // The IDs of the live assets of the folder set that pass `query`.
  int AssetsInFolder(std::int64_t folderId, bool withSubfolders, const char* query,
                     std::vector<std::int64_t>& assetIds);
  // Whether the asset has a live row in the table, and its append when it has none, under
  // the process's thumbnail lock and the table's lock.
  int AppendIfMissing(CDBThumbTable& table, CDBThumbnailRec& rec, bool& appended);
  // The asset's row rewritten, or appended when it has none.
  int AppendOrRewrite(CDBThumbTable& table, CDBThumbnailRec& rec);
};

}  // namespace catalog
