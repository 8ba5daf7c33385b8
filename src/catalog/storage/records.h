#pragma once
// The record objects the catalog tables exchange with the services, one class per kind of
// row. Every ID is a signed 64-bit integer, every date-time a DBDateTime (empty = 0).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/db_datetime.h"
#include "catalog/storage/field_value.h"
#include "foundation/containers/collection.h"

namespace catalog {

// Flag bytes that may be unset.
inline constexpr std::uint8_t kFlagUnset = 255;

// Column bits of an asset record's loaded and changed masks. The asset ID and "TS" are
// always read and have no bit.
inline constexpr std::uint32_t kAssetMaskFileTypeId = 0x1;
inline constexpr std::uint32_t kAssetMaskFolderId = 0x2;
inline constexpr std::uint32_t kAssetMaskName = 0x4;
inline constexpr std::uint32_t kAssetMaskCrc = 0x8;
inline constexpr std::uint32_t kAssetMaskSortOrder = 0x10;
inline constexpr std::uint32_t kAssetMaskReadOnly = 0x20;
inline constexpr std::uint32_t kAssetMaskHidden = 0x40;
inline constexpr std::uint32_t kAssetMaskHasAudio = 0x80;
inline constexpr std::uint32_t kAssetMaskHasColourProfile = 0x100;
inline constexpr std::uint32_t kAssetMaskAttrs = 0x200;
inline constexpr std::uint32_t kAssetMaskFtModified = 0x400;
inline constexpr std::uint32_t kAssetMaskFtCreated = 0x800;
inline constexpr std::uint32_t kAssetMaskFtAccessed = 0x1000;
inline constexpr std::uint32_t kAssetMaskZavDate = 0x2000;
inline constexpr std::uint32_t kAssetMaskExifDate = 0x4000;
inline constexpr std::uint32_t kAssetMaskLastScanComplete = 0x8000;
inline constexpr std::uint32_t kAssetMaskSize = 0x10000;
inline constexpr std::uint32_t kAssetMaskWidth = 0x20000;
inline constexpr std::uint32_t kAssetMaskHeight = 0x40000;
inline constexpr std::uint32_t kAssetMaskBpp = 0x80000;
inline constexpr std::uint32_t kAssetMaskNumPages = 0x100000;
inline constexpr std::uint32_t kAssetMaskImageType = 0x200000;
inline constexpr std::uint32_t kAssetMaskCaption = 0x400000;
inline constexpr std::uint32_t kAssetMaskAuthor = 0x800000;
inline constexpr std::uint32_t kAssetMaskNotes = 0x1000000;
inline constexpr std::uint32_t kAssetMaskRating = 0x2000000;
inline constexpr std::uint32_t kAssetMaskHasExifScan = 0x4000000;
inline constexpr std::uint32_t kAssetMaskCategorised = 0x8000000;
inline constexpr std::uint32_t kAssetMaskAnnotated = 0x10000000;
inline constexpr std::uint32_t kAssetMaskRemovable = 0x20000000;
inline constexpr std::uint32_t kAssetMaskFullPath = 0x40000000;
inline constexpr std::uint32_t kAssetMaskRecordCreated = 0x80000000;
// Every column the Asset table itself holds (the computed bits and the path left out).
inline constexpr std::uint32_t kAssetMaskAllColumns = 0x87ffffff;

// The plain fields of an asset record, copied as they stand.
class CDBAssetFields {
 public:
  std::int64_t id = 0, folderId = 0, fileTypeId = 0, imageType = 0;
  std::string name;
  std::int32_t crc = 0, sortOrder = -1, attrs = 0, width = 0, height = 0, bpp = 0;
  std::int32_t numPages = 0, rating = 0;
  std::uint8_t isReadOnly = 0, isHidden = 0, hasAudio = 0, hasColourProfile = 0, hasExifScan = 0;
  double size = 0;
  DBDateTime ftModified, ftCreated, ftAccessed, zavDate, exifDate, lastScanComplete, recordCreated,
      ts;
  std::string caption, author, notes;
  std::string fullPath;  // the item's own; never read from the catalog
  std::string rootType;
  bool removable = false;  // the folder's root is "Removable" or "PhotoDisc"
  bool categorised = false, hasAnnotation = false;
  std::uint32_t columnMask = 0;   // columns loaded
  std::uint32_t changedMask = 0;  // columns changed
  std::uint8_t scanStatus = 0;
  std::uint8_t found = 0;  // 1 once the record was fetched from the catalog
};

// One catalogued file. Copies carry their own copy of the field values.
class CDBAssetRec : public CDBAssetFields {
 public:
  CDBAssetRec() = default;
  CDBAssetRec(const CDBAssetRec& other)
      : CDBAssetFields(other), fieldValues(CopyValues(other.fieldValues)) {}
  CDBAssetRec& operator=(const CDBAssetRec& other) {
    if (this != &other) {
      CDBAssetFields::operator=(other);
      fieldValues = CopyValues(other.fieldValues);
    }
    return *this;
  }
  virtual ~CDBAssetRec() = default;

  // Marks the columns of `mask` loaded from the catalog; the full path never is.
  void MarkLoaded(std::uint32_t mask) { columnMask |= mask & ~kAssetMaskFullPath; }

  std::unique_ptr<FieldValueSet> fieldValues;  // null when the record carries none

 private:
  static std::unique_ptr<FieldValueSet> CopyValues(const std::unique_ptr<FieldValueSet>& from) {
    return from ? std::make_unique<FieldValueSet>(*from) : nullptr;
  }
};

// An asset with the basic-information fields of a browse or list read, filled from up to
// eleven named columns of the request.
class CDBAssetBasicRec : public CDBAssetRec {
 public:
  std::int64_t basicValue = 0;  // first column as a number, rounded half up towards zero
  DBDateTime basicDate1, basicDate2;
  std::int32_t categorisedFlag = 0;  // filled only when the browse asks for it
  std::int32_t hasExtraValues = 0;   // an extra field holds a non-empty value
  std::string basicText;
  std::int32_t basicNumbers[7] = {};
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
  std::int32_t isFolder = 0;  // the asset's file type is the folder type (1)
};
using CDBOrphanAssetCheckRec = CDBOrphanCheckRec;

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

// A thumbnail and its image bytes; copies carry their own bytes.
class CDBThumbnailRec {
 public:
  CDBThumbnailRec() = default;
  CDBThumbnailRec(const CDBThumbnailRec&) = default;
  CDBThumbnailRec& operator=(const CDBThumbnailRec&) = default;
  virtual ~CDBThumbnailRec() = default;
  std::int64_t id = 0, thumbDefnId = 0, assetId = 0;
  DBDateTime ts;
  std::int32_t width = 0, height = 0, quality = 0, crc = 0;
  // Replaces the bytes with a copy; null bytes leave none.
  void SetData(const void* bytes, std::uint32_t length) {
    if (bytes)
      data_.assign(static_cast<const char*>(bytes), length);
    else
      data_.clear();
  }
  const std::string& GetData() const { return data_; }
  std::int32_t GetSize() const { return std::int32_t(data_.size()); }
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
  // Replaces the rules with a copy; null data leaves none.
  void SetSyncRules(const void* data, std::uint32_t length) {
    if (data)
      rules_.assign(static_cast<const char*>(data), length);
    else
      rules_.clear();
  }
  const std::string& SyncRules() const { return rules_; }
  std::int32_t SyncRulesSize() const { return std::int32_t(rules_.size()); }

 private:
  std::string rules_;
};

// A photo-server share. The password is kept only as a salted hash; a new clear text
// travels in `newPassword` from the dialog to the write and is never stored or copied.
class CDBShareDefinitionRec {
 public:
  virtual ~CDBShareDefinitionRec() = default;
  std::int64_t id = 0;       // SHDEFN_ID
  std::string name;          // NAME
  std::string passwordHash;  // PASSWORD: empty when the share has no password
  // When set, the write replaces the password: an empty text removes it.
  std::optional<std::string> newPassword;
  std::int32_t shareType = 0;               // SHARE_TYPE
  std::uint8_t fullResolutionDownload = 0;  // EN_FRES_DL
  std::uint8_t recursive = 0;               // IS_RECURSV
  std::string htmlTitle;                    // HTML_TITLE
  DBDateTime ts;
  bool HasPassword() const { return !passwordHash.empty(); }
};

class CDBJoinSyncDeviceAssetRec {
 public:
  virtual ~CDBJoinSyncDeviceAssetRec() = default;
  std::int64_t id = 0, syncDeviceId = 0, assetId = 0;
  std::uint8_t deleted = kFlagUnset;
  std::string devicePath;
  DBDateTime deviceDate, ts;
};

// Where one asset was backed up (in restore lists the ID is the backup unit's).
class CDBJoinBackupAssetRec {
 public:
  virtual ~CDBJoinBackupAssetRec() = default;
  std::int64_t assetId = 0;
  std::string location;         // BKJ_LOC: a path
  std::string restoreTarget;    // where a restore puts the file
  std::int32_t attributes = 0;  // 1 read-only, 2 hidden
};

// One asset to be copied into a backup: where it is, where the copy goes, and the IDs the
// copy has in the copied catalog.
struct CDBBackupAssetRec {
  std::int64_t assetId = 0;
  std::string sourceLocation, targetLocation;
  std::int64_t folderRootId = 0, folderId = 0, newAssetId = 0;
};

// One asset a restore puts back: its ID, where the backup holds it and where it goes.
class CDBRestoreRec {
 public:
  virtual ~CDBRestoreRec() = default;
  std::int64_t assetId = 0;
  std::string sourceLocation, targetLocation;
};

// One backup unit with its root's data. The unnamed words and texts belong to the backup
// engine; these records only carry them.
class CDBBackupRec {
 public:
  CDBBackupRec() = default;
  // Copies leave the second to fourth engine texts empty: they describe one run of the
  // engine and are never handed on with the unit.
  CDBBackupRec(const CDBBackupRec& other) { *this = other; }
  CDBBackupRec& operator=(const CDBBackupRec& other);
  virtual ~CDBBackupRec() = default;

  std::string setName;                           // BKR_NAME
  DBDateTime unitDate;                           // BKU_DATE
  std::int64_t setId = 0, unitId = 0, span = 0;  // BKR_ID, BKU_ID, BKU_SPAN
  std::int64_t rootFolderId = 0;
  std::int32_t setType = 0;  // BKR_TYPE
  std::string setFolder;     // BKR_FLDR
  std::string location;      // BKR_LOC followed by BKU_LOC
  std::int32_t words[2] = {};
  std::int32_t serial = 0;  // BKU_SRL
  std::string label;        // BKU_LBL
  std::string texts[5];
  std::int32_t flag = 1;
  std::int32_t moreWords[3] = {};
};

// Orderings of backup data for std::sort.
// By location path, folder chain first; empty or folderless locations sort last.
bool CompareBackupRecs(const CDBJoinBackupAssetRec& a, const CDBJoinBackupAssetRec& b);
// Newer backup date first.
bool CompareBackupRecsByDate(const CDBBackupRec& a, const CDBBackupRec& b);
// Ascending backup-root ID, then backup-unit ID.
bool CompareBackupRecsByIDs(const CDBBackupRec& a, const CDBBackupRec& b);
// Descending asset ID.
bool CompareBackupAssetsByID(const CDBJoinBackupAssetRec& a, const CDBJoinBackupAssetRec& b);

// Operators of a query phrase.
enum typQueryPhraseOper : std::int32_t {
  kPhraseIs = 1,     // equal to one of the values
  kPhraseIsNot = 2,  // unequal to every value
  kPhraseLess = 3,
  kPhraseLessEqual = 4,
  kPhraseGreater = 5,
  kPhraseGreaterEqual = 6,
  kPhraseBetween = 7,    // inclusive
  kPhraseAnyOf = 8,      // equal to one of the values
  kPhraseIncludes = 9,   // lookup-list values
  kPhraseContains = 10,  // one of the values as a part of the text
  kPhraseStartsWith = 11,
};

// One condition of a query: a field, an operator and one or more values joined by the
// character 4, or up to two dates.
class CDBQueryPhraseRec {
 public:
  static constexpr char kValueSeparator = '\x04';

  CDBQueryPhraseRec() = default;
  // The field name loses blanks at both ends; the value text is kept as given.
  CDBQueryPhraseRec(const std::string& field, std::int32_t op, const std::string& values,
                    const DBDateTime& first = {}, const DBDateTime& second = {});
  CDBQueryPhraseRec(const CDBQueryPhraseRec&) = default;
  CDBQueryPhraseRec& operator=(const CDBQueryPhraseRec&) = default;
  virtual ~CDBQueryPhraseRec() = default;

  virtual void Assign(const CDBQueryPhraseRec& other) { *this = other; }
  virtual void Set(const std::string& field, std::int32_t op, const std::string& values,
                   const DBDateTime& first, const DBDateTime& second);

  void AddValue(const std::string& value);
  // 1 for an empty value text, else 1 plus the separators.
  int GetValueCount() const;
  // The n-th (1-based) non-empty token; empty when there is none.
  std::string GetValue(int n) const;
  // Upper case as the engine's UPPER makes it.
  void MakeValueUpper();

  std::string fieldName;
  std::int32_t oper = 0;  // a typQueryPhraseOper
  std::string value;
  DBDateTime date1, date2;
};

// Records handed between the item model, the requests and the services, with a read
// cursor; when owning, the records are deleted with the vector.
template <class T>
class RecordPtrVector {
 public:
  RecordPtrVector() = default;
  RecordPtrVector(const RecordPtrVector&) = delete;
  RecordPtrVector& operator=(const RecordPtrVector&) = delete;
  virtual ~RecordPtrVector() { RemoveAll(); }

  void Add(T* record) { records_.push_back(record); }
  int GetCount() const { return int(records_.size()); }
  T* GetAt(int i) const { return i >= 0 && i < GetCount() ? records_[std::size_t(i)] : nullptr; }
  T* GetFirst() {
    cursor_ = 0;
    return GetAt(0);
  }
  // Null past the end.
  T* GetNext() {
    if (cursor_ < GetCount()) ++cursor_;
    return GetAt(cursor_);
  }
  // Deletes the records up to the end or the first null one when owning, then empties.
  void RemoveAll() {
    if (ownsRecords) {
      for (T* r : records_) {
        if (!r) break;
        delete r;
      }
    }
    records_.clear();
    cursor_ = 0;
  }

  bool ownsRecords = false;

 private:
  std::vector<T*> records_;
  std::int32_t cursor_ = 0;
};

class CDBDateRangeRec {
 public:
  virtual ~CDBDateRangeRec() = default;
  DBDateTime from, to;
};

// Copies of `count` ranges keyed by their 1-based position.
void CollectDateRanges(const CDBDateRangeRec* ranges, int count,
                       foundation::CollectionClass<CDBDateRangeRec>& out);

// How many assets fall on one date.
class CDBDateCountRec {
 public:
  virtual ~CDBDateCountRec() = default;
  DBDateTime date;
  std::int32_t count = 0;
};

// The catalog field IDs a conversion maps an older catalog's data onto; the converter
// decides which place means what.
class CDBConvertParamsRec {
 public:
  virtual ~CDBConvertParamsRec() = default;
  std::int64_t fieldIds[20] = {};
};

}  // namespace catalog
