#pragma once
// The record objects the catalog tables exchange with the services, one class per kind of
// row. Every ID is a signed 64-bit integer, every date-time a DBDateTime (empty = 0).
#include <cstdint>
#include <memory>
#include <string>

#include "catalog/storage/db_datetime.h"
#include "catalog/storage/field_value.h"

namespace catalog {

// Flag bytes that may be unset.
inline constexpr std::uint8_t kFlagUnset = 255;

class CDBAssetRec {
 public:
  CDBAssetRec() = default;
  CDBAssetRec(const CDBAssetRec&) = delete;
  CDBAssetRec& operator=(const CDBAssetRec&) = delete;
  virtual ~CDBAssetRec() = default;

  std::int64_t id = 0, folderId = 0, fileTypeId = 0, imageType = 0;
  std::string name;
  std::int32_t crc = 0, sortOrder = -1, attrs = 0, width = 0, height = 0, bpp = 0;
  std::int32_t numPages = 0, rating = 0;
  std::uint8_t isReadOnly = 0, isHidden = 0, hasAudio = 0, hasColourProfile = 0, hasExifScan = 0;
  double size = 0;
  DBDateTime ftModified, ftCreated, ftAccessed, zavDate, exifDate, lastScanComplete, recordCreated,
      ts;
  std::string caption, author, notes;
  std::unique_ptr<FieldValueSet> fieldValues;  // null when the record carries none
  std::string fullPath;
  std::string rootType;
  bool removable = false;
  bool categorised = false, hasAnnotation = false;
  std::uint32_t columnMask = 0;   // columns loaded
  std::uint32_t changedMask = 0;  // columns changed
  std::uint8_t scanStatus = 0;
};

class CDBFieldSetFieldRec {
 public:
  CDBFieldSetFieldRec() = default;
  CDBFieldSetFieldRec(const CDBFieldSetFieldRec&) = default;
  CDBFieldSetFieldRec& operator=(const CDBFieldSetFieldRec&) = default;
  virtual ~CDBFieldSetFieldRec() = default;

  std::int64_t id = 0;            // FLD_SET_ID
  std::int64_t lookupListId = 0;  // LUL_ID
  std::int64_t relatedId = 0;     // REL_ID
  std::int64_t sideTableId = 0;   // FS_TABL_ID
  std::string columnName;         // COL_NAME
  std::string displayName;        // DISP_NAME
  DBDateTime ts;
  std::int32_t dataType = 0;          // DATA_TYPE: a FieldKind
  std::int32_t clientId = 0;          // CLIENT_ID
  std::int32_t size = 0;              // SIZE
  std::int32_t decimals = 0;          // DECIMALS
  std::int32_t attrs = 0;             // ATTRS
  std::uint8_t indexed = kFlagUnset;  // IS_INDEXED
};

class CDBFieldSetTableRec {
 public:
  virtual ~CDBFieldSetTableRec() = default;
  std::int64_t id = 0;  // FS_TABL_ID
  DBDateTime ts;
  std::string name;  // NAME
};

class CDBLookupValueItemRec {
 public:
  virtual ~CDBLookupValueItemRec() = default;
  std::int64_t id = 0, fieldSetFieldId = 0, assetId = 0, lookupItemId = 0;
  DBDateTime ts;
};

class CDBJoinCategoryAssetRec {
 public:
  virtual ~CDBJoinCategoryAssetRec() = default;
  std::int64_t id = 0, assetId = 0, categoryId = 0;
  std::int32_t sortOrder = 0;
  std::string text;
  DBDateTime ts;
};

class CDBJoinFieldDefnRec {
 public:
  virtual ~CDBJoinFieldDefnRec() = default;
  std::int64_t id = 0, fieldSetFieldId = 0, fieldSetDefnId = 0;
};

class CDBThumbDefnRec {
 public:
  virtual ~CDBThumbDefnRec() = default;
  std::int64_t id = 0;  // THM_DEF_ID
  DBDateTime ts;
  std::int32_t width = 0, height = 0, quality = 0, dibType = 0;
};

class CDBConfigRec {
 public:
  CDBConfigRec() { backupNextDate.SetToNow(); }
  virtual ~CDBConfigRec() = default;
  std::int64_t id = 0;  // CONF_ID
  std::int32_t majorVersion = 0, minorVersion = 0, patchVersion = 0, attrs = 0;
  DBDateTime backupNextDate;      // BKUP_N_DT
  std::int32_t backupDays = 120;  // BKUP_N_DYS
  std::int32_t backupCount = 0;   // BKUP_I_CNT
};

class CDBOrphanCheckRec {
 public:
  virtual ~CDBOrphanCheckRec() = default;
  std::int64_t assetId = 0;
  std::string fullPath;
  std::int32_t isFolder = 0;
};

class CDBCategoryRec {
 public:
  virtual ~CDBCategoryRec() = default;
  std::int64_t id = 0;
  std::string name;
  std::int64_t rootId = 0, parentId = 0;
  std::int32_t attrs = 0;
  std::int64_t shareDefinitionId = 0;
  DBDateTime ts;
};

class CDBCategoryRootRec {
 public:
  virtual ~CDBCategoryRootRec() = default;
  std::int64_t id = 0;
  std::string name;
  std::int32_t iconId = 0;
  DBDateTime ts;
};

class CDBFieldSetDefnRec {
 public:
  virtual ~CDBFieldSetDefnRec() = default;
  std::int64_t id = 0;
  std::string name;
  std::int32_t clientId = 0;
  DBDateTime ts;
};

class CDBFileTypeRec {
 public:
  virtual ~CDBFileTypeRec() = default;
  std::int64_t id = 0;
  std::string name, extensions;
  DBDateTime ts;
};

class CDBAssetTypeRec {
 public:
  virtual ~CDBAssetTypeRec() = default;
  std::int64_t id = 0;
  std::string name, description;
  DBDateTime ts;
};

class CDBFolderRec {
 public:
  virtual ~CDBFolderRec() = default;
  std::int64_t id = 0, rootId = 0, parentId = 0;  // FOLD_RT_ID, PRNT_ID
  std::string name;
  std::int32_t folderType = 0;
  std::uint8_t isExclude = 0;  // 1 yes, 255 no, 0 unknown
  std::int32_t attrs = 0;
  DBDateTime lastScan, ts;
  std::int64_t shareDefinitionId = 0;
};

class CDBFolderRootRec {
 public:
  virtual ~CDBFolderRootRec() = default;
  std::int64_t id = 0;
  std::string name, discId, rootType, systemPath, catalogRootPath;
  DBDateTime ts;
};

class CDBLookupListRec {
 public:
  virtual ~CDBLookupListRec() = default;
  std::int64_t id = 0;
  std::string name, keyName, valueName;
  std::uint8_t keyHidden = kFlagUnset, keyAutomatic = kFlagUnset;
  DBDateTime ts;
};

class CDBLookupListItemRec {
 public:
  virtual ~CDBLookupListItemRec() = default;
  std::int64_t id = 0, lookupListId = 0;
  std::string key, value;
  DBDateTime ts;
};

class CDBThumbnailRec {
 public:
  CDBThumbnailRec() = default;
  CDBThumbnailRec(const CDBThumbnailRec&) = delete;
  CDBThumbnailRec& operator=(const CDBThumbnailRec&) = delete;
  virtual ~CDBThumbnailRec() = default;
  std::int64_t id = 0, thumbDefnId = 0, assetId = 0;
  DBDateTime ts;
  std::int32_t width = 0, height = 0, quality = 0, crc = 0;
  void SetData(const void* bytes, std::uint32_t length) {
    data_.assign(static_cast<const char*>(bytes), bytes ? length : 0);
  }
  const std::string& GetData() const { return data_; }
  void FreeData() { data_.clear(); }

 private:
  std::string data_;
};

class CDBSyncDeviceRec {
 public:
  virtual ~CDBSyncDeviceRec() = default;
  std::int64_t id = 0;
  std::string name, identity;
  std::uint8_t push = kFlagUnset, pull = kFlagUnset;
  std::string lastSync;
  DBDateTime ts;
  void SetSyncRules(const void* data, std::uint32_t length) {
    rules_.assign(static_cast<const char*>(data), data ? length : 0);
  }
  const std::string& SyncRules() const { return rules_; }

 private:
  std::string rules_;
};

class CDBJoinSyncDeviceAssetRec {
 public:
  virtual ~CDBJoinSyncDeviceAssetRec() = default;
  std::int64_t id = 0, syncDeviceId = 0, assetId = 0;
  std::uint8_t deleted = kFlagUnset;
  std::string devicePath;
  DBDateTime deviceDate, ts;
};

class CDBJoinBackupAssetRec {
 public:
  virtual ~CDBJoinBackupAssetRec() = default;
  std::int64_t assetId = 0;
  std::string location;
};

class CDBBackupRec {
 public:
  virtual ~CDBBackupRec() = default;
  std::string setName;
  DBDateTime unitDate;
  std::int64_t setId = 0, unitId = 0, span = 0;
  std::int32_t setType = 0;
  std::string setFolder, location;
  std::int32_t serial = 0;
  std::string label;
};

}  // namespace catalog
