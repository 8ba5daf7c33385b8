#pragma once
// The assets of a set of folders, found through a temporary table of the folder IDs related
// to the Asset table: the services that work on whole folder trees (thumbnails, photo discs)
// share it.
#include <cstdint>
#include <vector>

#include "catalog/storage/field_value.h"

namespace catalog {

class CDBAssetTable;
class CDBConnectionCore;

// Asset queries of the walk.
inline constexpr const char* kLiveAssetsQuery = ".NOT. DELETED()";
// Assets that stand for sub-folders carry file type 1.
inline constexpr const char* kLiveFilesQuery = "FILE_TP_ID <> 1 .AND. .NOT. DELETED()";

// Appends the IDs of the assets of `folderIds` that pass `query`, in asset ID order.
int AssetIDsInFolders(CDBConnectionCore* core, CDBAssetTable& assets, const CDBIDVector& folderIds,
                      const char* query, std::vector<std::int64_t>& assetIds);

}  // namespace catalog
