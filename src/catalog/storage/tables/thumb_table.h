#pragma once
// "Thumb<definition ID>": the stored thumbnail images of one thumbnail size, one live row
// per asset. The catalog keeps one object per thumbnail definition.
//
// Rebuild compacts the table into a new one and swaps the files. The swap moves the old
// files aside ("Old<name>"), moves the new ones ("Temp<name>") in and removes the old last,
// under an exclusive lock of the catalog folder that every open takes shared: a crash at any
// moment leaves either the old or the new complete table, and the next open finishes a swap
// it finds begun.
#include <cstdint>
#include <string>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"

namespace catalog {

class CDBThumbTable : public CDBTableBase {
 public:
  static constexpr const char* kIdColumn = "THUMB_ID";
  using CDBTableBase::CDBTableBase;

  // A thumbnail table belongs to a definition: CreateForDefinition and OpenForDefinition.
  int Create() override { return kDbNotSupported; }
  int Open(bool) override { return kDbNotSupported; }
  // Opened by name, the table belongs to no definition (0).
  int OpenTable(const std::string& name, bool rebuildRequest) override;
  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t id) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;

  // A null name makes a temporary table (left open); flags as CreateTable's.
  int CreateSchema(const char* name, int flags);
  int CreateForDefinition(std::int64_t definitionId);
  int OpenForDefinition(std::int64_t definitionId, bool rebuildRequest);
  std::int64_t DefinitionId() const { return definitionId_; }
  // kDbOk when the table holds no row at all, kDbReferenced when it holds any (deleted too).
  int CheckEmpty();
  // Rewrites the table with one row per asset of the Asset table that has a live thumbnail,
  // in the Asset table's folder order, with fresh IDs. Needs `progress` (one Step per
  // thumbnail and per phase). kDbLocked while another handle has the table open; any
  // failure or a cancel before the swap leaves the old table as it was.
  int Rebuild(int ignored, QueueProgress* progress);

  // kDbExists when the asset has a live thumbnail. Fills the record's ID and time stamp.
  int AddRecord(CDBThumbnailRec& rec);
  // Without the duplicate test; the record is not updated.
  int AppendRecord(const CDBThumbnailRec& rec);
  // The row of the record's ID; kDbChanged when it was written since the record was read.
  int EditRecord(CDBThumbnailRec& rec);
  // The row of the record's ID (kDbNotFound when none), or of its asset when the ID is 0
  // or names another asset's row; no time-stamp check.
  int UpdateRecord(CDBThumbnailRec& rec);
  // From the index alone.
  int FindByAssetID(std::int64_t assetId, bool& exists);
  int GetByAssetID(std::int64_t assetId, CDBThumbnailRec& out);
  // Each record's thumbnail by its asset ID; records of assets without one get no bytes.
  int GetBatch(CDBThumbnailRec* records, std::uint16_t count);
  void ReadRecord(CDBThumbnailRec& out) const;
  int DeleteByAsset(std::int64_t assetId);
  // With a non-zero `format`, a row whose "QUALITY" holds another number counts as missing.
  int CheckThumbnailMatch(std::int64_t assetId, std::uint32_t width, std::uint32_t height,
                          bool& exists, bool& fits, std::int32_t format = 0);
  int CheckThumbnailLargeEnough(std::int64_t assetId, std::uint32_t width, std::uint32_t height,
                                std::uint32_t maxWidth, std::uint32_t maxHeight, bool& exists,
                                bool& fits);

  // The thumbnails of the listed assets (all for none), and those of the relocated assets
  // with their new asset IDs (row_exports.cpp).
  int ExportForAssets(const std::string& folder, const CDBIDVector& assetIds,
                      QueueProgress* progress);
  int ExportRelocated(const std::string& folder, int ignored, const char* name,
                      QueueProgress* progress);
  // "Thumb<ID>".
  static std::string TableNameOf(std::int64_t definitionId);

 private:
  int OpenLocked(const std::string& name, bool rebuildRequest);
  int OpenExclusive(const std::string& name);
  int WriteImage(const CDBThumbnailRec& rec);
  // The asset and the image of a new row.
  int WriteNewRow(const CDBThumbnailRec& rec);
  // Seeks the asset on the tag of live rows: kDbOk found, kDbNotFound, or a failure.
  int SeekAsset(std::int64_t assetId);
  int RebuildInto(CDBThumbTable& fresh, QueueProgress* progress);

  std::int64_t definitionId_ = 0;
};

}  // namespace catalog
