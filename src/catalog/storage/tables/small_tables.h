#pragma once
// Three small catalog tables: the photo-server shares, the devices the catalog is
// synchronised with, and the thumbnail sizes the catalog keeps. None of them takes part in
// the import of another catalog.
#include <cstdint>
#include <string>

#include "catalog/storage/records.h"
#include "catalog/storage/table_base.h"
#include "foundation/containers/collection.h"

namespace catalog {

// A salted Argon2id hash of a share password, "" for an empty password; "" also when the
// hash cannot be made (then the caller refuses the write).
std::string HashSharePassword(const std::string& clear);
// Whether `text` is a hash HashSharePassword makes (of any cost), not a clear text.
bool IsSharePasswordHash(const std::string& text);
// Whether `clear` is the password of `hash`. A share without a password takes any text.
bool VerifySharePassword(const std::string& hash, const std::string& clear);

class CDBShareDefinitionTable
    : public NamedTable<CDBShareDefinitionTable, "ShareDefinition", "SHDEFN_ID", kNeverMerged> {
 public:
  // Wide enough for the encoded hash with its parameters and salt.
  static constexpr int kPasswordWidth = 128;
  // The password hash never leaves the catalog in a dump.
  explicit CDBShareDefinitionTable(CDBConnectionCore* core) : NamedTable(core) {
    xmlHidden_.insert("PASSWORD");
  }
  static xbase::FieldList Columns();

  void ReadCurrent(CDBShareDefinitionRec& rec) const;
  int ReadByID(std::int64_t id, CDBShareDefinitionRec& out);
  int GetList(foundation::CollectionClass<CDBShareDefinitionRec>& out);
  // A `newPassword` is hashed into the row and then dropped from the record. Without one a
  // record's hash must be one HashSharePassword made (else kDbInvalidArg); an edit keeps
  // the row's own hash.
  int AddRecord(CDBShareDefinitionRec& rec);
  int EditRecord(CDBShareDefinitionRec& rec);

 private:
  int WriteColumns(CDBShareDefinitionRec& rec);
};

class CDBSyncDeviceTable
    : public NamedTable<CDBSyncDeviceTable, "SyncDevice", "SYNCDEV_ID", kNeverMergedOrDumped> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();
  static xbase::TagList OwnTags();

  // The blob is at most "SYNC_RSIZE" bytes of the memo, and never more than it holds.
  void ReadCurrent(CDBSyncDeviceRec& rec) const;
  int GetList(foundation::CollectionClass<CDBSyncDeviceRec>& out);
  int AddRecord(CDBSyncDeviceRec& rec);
  int EditRecord(CDBSyncDeviceRec& rec);

 private:
  int WriteColumns(const CDBSyncDeviceRec& rec);
};

class CDBThumbDefnTable
    : public NamedTable<CDBThumbDefnTable, "ThumbDefn", "THM_DEF_ID", kNeverMergedOrDumped> {
 public:
  using NamedTable::NamedTable;
  static xbase::FieldList Columns();

  // The two default sizes, 240 and 120 pixels.
  int CreateDefaultRecords() override;

  void ReadCurrent(CDBThumbDefnRec& rec) const;
  int GetList(foundation::CollectionClass<CDBThumbDefnRec>& out);
  int AddRecord(CDBThumbDefnRec& rec);
};

}  // namespace catalog
