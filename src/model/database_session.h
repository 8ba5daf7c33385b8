#pragma once
// The hub's catalog object as the items use it, and the hub's table of file types. Every
// call reports by its result alone: items call it while they hold their record lock, often
// from scanner threads, so nothing here may show a window or wait for the user.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/records.h"

namespace imaging {
class SharedDib;
}  // namespace imaging

class CDatabaseSession {
 public:
  virtual ~CDatabaseSession() = default;
  // The catalog's asset information for the records, each found by its asset ID or, with ID
  // 0, by folder ID and name: the columns of `mask` and the listed field values are copied
  // into the record, whose found byte tells whether the asset exists. True when the client
  // answered success.
  virtual bool GetAssetInfo(catalog::RecordPtrVector<catalog::CDBAssetRec>& records,
                            std::uint32_t& mask, const std::vector<std::int64_t>& fieldIds) = 0;
  // The asset ID of a name in a catalog folder; `found` tells whether the row exists (any
  // answer of the client but success means it does not). Answers the client's status.
  virtual int GetAssetID(std::int64_t folderId, const std::string& name, std::int64_t& assetId,
                         bool& found) = 0;
  // Writes the columns of the record's changed mask and its field values; a missing row is
  // added when `add` is set. The record's found byte tells what happened (1 updated, 3
  // missing, 4 cannot be added, 5 added). Answers the client's status.
  virtual int UpdateAsset(catalog::CDBAssetRec& record, bool add) = 0;
  virtual bool GetLookupListItem(std::int64_t /*itemId*/, catalog::CDBLookupListItemRec& /*out*/) {
    return false;
  }
  virtual bool GetAssetCategoryIds(std::int64_t /*assetId*/, std::vector<std::int64_t>& ids) {
    ids.clear();
    return false;
  }

  // ---- stored thumbnails (the item's images use these; a session without a thumbnail
  // store answers "none"). Definition 1 holds the large thumbnail, 2 the small one.
  // The decoded thumbnail of the definition as a new holder with one reference; false (and
  // `out` null) when none is stored.
  virtual bool ReadStoredThumbnail(std::int64_t /*assetId*/, imaging::SharedDib*& out,
                                   int /*definition*/) {
    out = nullptr;
    return false;
  }
  virtual bool ReadStoredThumbnailByName(std::int64_t /*folderId*/, const std::string& /*name*/,
                                         imaging::SharedDib*& out, int /*definition*/) {
    out = nullptr;
    return false;
  }
  // Compresses the picture and stores it as the asset's definition 1 thumbnail; `stored`
  // receives the stored picture (one reference). Asset ID 0 stores nothing.
  virtual bool StoreThumbnail(std::int64_t /*assetId*/, imaging::SharedDib* /*picture*/,
                              int /*option*/, imaging::SharedDib*& stored) {
    stored = nullptr;
    return false;
  }
  // Deletes the asset's stored thumbnails of definitions 2 and 1.
  virtual bool DeleteStoredThumbnails(std::int64_t /*assetId*/) { return false; }
};

class FileTypeTable {
 public:
  virtual ~FileTypeTable() = default;
  // The catalog's file type of an upper-case extension, added (named after the extension
  // followed by " Files") when the catalog has none; 0 when the catalog cannot be asked.
  virtual std::int64_t GetFileTypeId(const std::string& upperExtension) = 0;
};
