#pragma once
// Temporary tables of long operations, unnamed and gone when closed: the assets being copied
// into a backup with their new locations, the (field, item) pairs one search condition asks
// for, and the path-to-asset map of the older-catalog converter.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"

namespace catalog {

// Temporary: no ID column, no ID tags, no "TS", no name.
inline constexpr int kCreateTemporary =
    kCreateNoId | kCreateIdNoAuto | kCreateNoTs | kCreateTsNoAuto;

// A temporary table: Create makes it unnamed from its class's columns and tags; it is never
// opened by name.
class CDBTempTable : public CDBTableBase {
 public:
  using CDBTableBase::CDBTableBase;
  int Create() override { return CreateSchema("", kCreateTemporary); }
  int Open(bool) override { return kDbNotSupported; }
  int GetIdColumn(xbase::TagList&, std::string&, const std::string&) override {
    return kDbNotSupported;
  }
  // The table made at `name` (unnamed when empty) with `flags`.
  virtual int CreateSchema(const std::string& name, int flags) = 0;
};

class CDBRelocationTable : public CDBTempTable {
 public:
  using CDBTempTable::CDBTempTable;
  // Creating again starts an empty list.
  int CreateSchema(const std::string& name, int flags) override;
  int FindAsset(std::int64_t assetId, bool& found);
  // Old asset ID → the new one the relocation gave it, for every row that has one.
  int ReadNewAssetIDs(std::map<std::int64_t, std::int64_t>& out);
  // Each asset once, in array order; the first failure ends the walk.
  int AddRecords(const CDBBackupAssetRec* entries, int count);
};

class CDBFieldSetLookupTempTable : public CDBTempTable {
 public:
  using CDBTempTable::CDBTempTable;
  int CreateSchema(const std::string& name, int flags) override;
  int Exists(std::int64_t fieldId, std::int64_t itemId, bool& found);
  int AddPair(std::int64_t fieldId, std::int64_t itemId);  // a pair present is kept once

  // Bit 0: every pair must be matched; clear: one match is enough.
  std::uint32_t mode = 0;
  std::int32_t matches = 0;
};

// The pair tables of one search, by 1-based position, in insertion order.
class FieldSetLookupTableSet {
 public:
  bool Add(std::unique_ptr<CDBFieldSetLookupTempTable> table);
  void ResetCounts();
  // Counts a match for every table whose current row is a pair (a blank row is none).
  void CountMatches();
  bool AllSatisfied() const;
  int GetCount() const { return int(tables_.size()); }
  CDBFieldSetLookupTempTable* At(int position) const {
    return position >= 1 && position <= GetCount() ? tables_[std::size_t(position - 1)].get()
                                                   : nullptr;
  }

 private:
  std::vector<std::unique_ptr<CDBFieldSetLookupTempTable>> tables_;
};

// The older catalog store the converter opens on its source path.
class OlderCatalogStore {
 public:
  virtual ~OlderCatalogStore() = default;
  virtual bool Open(const std::string& sourcePath) = 0;
  virtual int Close() = 0;
};

class CDBAssetPathTempTable : public CDBTempTable {
 public:
  // The part of a path the tag keys on; the whole path is kept beside it.
  static constexpr int kKeyWidth = 240;
  using CDBTempTable::CDBTempTable;
  int CreateSchema(const std::string& name, int flags) override;
  int AddRecord(std::int64_t assetId, const std::string& path);
  // Only the whole path, exactly (case kept), finds its asset.
  int FindByPath(const std::string& path, std::int64_t& assetId);

  // The converter supplies its store; without one both answer kDbNoCatalog.
  void SetSourceStore(OlderCatalogStore* store, std::string sourcePath) {
    store_ = store;
    sourcePath_ = std::move(sourcePath);
  }
  int OpenSourceStore();
  int CloseSourceStore();

 private:
  OlderCatalogStore* store_ = nullptr;
  std::string sourcePath_;
};

}  // namespace catalog
