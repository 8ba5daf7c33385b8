#pragma once
// File types (named groups of file-name extensions), asset types (broader kinds of asset)
// and the many-to-many join of the two.
#include <cstdint>
#include <map>
#include <string>

#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBFileTypeTable : public NamedTable<CDBFileTypeTable, "FileType", "FILE_TP_ID"> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  void ReadCurrent(CDBFileTypeRec& rec) const;
  // The first live row of this name, case ignored.
  int FindByName(const std::string& name, CDBFileTypeRec& out);
  int AddRecord(CDBFileTypeRec& rec);
  int EditRecord(CDBFileTypeRec& rec);
  // Every live file type, or with a mask only those whose extension list holds the mask
  // anywhere (case ignored, wildcards allowed); rows without extensions are then left out.
  int GetRecordList(const std::string& mask, foundation::CollectionClass<CDBFileTypeRec>& out);

 private:
  int BuildExtensionMap();
  int WriteColumns(const CDBFileTypeRec& rec);

  std::map<std::string, std::int64_t> extensionMap_;  // upper-case extension → ID
  bool extensionMapBuilt_ = false;
};

class CDBAssetTypeTable : public NamedTable<CDBAssetTypeTable, "AssetType", "ASST_TP_ID"> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportUpdate(CDBTableBase* source, std::int64_t id) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  int GetList(foundation::CollectionClass<CDBAssetTypeRec>& out);
  int AddRecord(CDBAssetTypeRec& rec);
  int EditRecord(CDBAssetTypeRec& rec);

 private:
  int WriteColumns(const CDBAssetTypeRec& rec);
};

class CDBJoinAssetTypeFileTypeTable
    : public NamedTable<CDBJoinAssetTypeFileTypeTable, "JoinAssetTypeFileType", "ID"> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  int ImportMatch(CDBTableBase* source, std::int64_t& matchedId) override;
  int ImportAdd(CDBTableBase* source, std::int64_t& newId) override;

  int ListByFileType(std::int64_t fileTypeId, CDBIDVector& out);
  int ListByAssetType(std::int64_t assetTypeId, CDBIDVector& out);
  int Exists(std::int64_t fileTypeId, std::int64_t assetTypeId, bool& exists);
  // Sets `found` when the file type is joined to one of the asset types; never clears it.
  int HasAnyAssetType(std::int64_t fileTypeId, const std::int64_t* assetTypeIds, int count,
                      bool& found);
  int AddPair(std::int64_t fileTypeId, std::int64_t assetTypeId);
  // kDbExists for a pair already there; kDbNoReference when either type is missing.
  int AddRecord(std::int64_t fileTypeId, std::int64_t assetTypeId, std::int64_t& newId);
  // The file types joined to the asset type (a deleted file type with a live join row too).
  int ListFileTypesOfAssetType(std::int64_t assetTypeId,
                               foundation::CollectionClass<CDBFileTypeRec>& out);
};

}  // namespace catalog
