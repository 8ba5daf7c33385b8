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
// Whether `clear` is the password of `hash`. A share without a password takes any text.
bool VerifySharePassword(const std::string& hash, const std::string& clear);

class CDBShareDefinitionTable : public CDBTableBase {
 public:
  static constexpr const char* kName = "ShareDefinition";
  static constexpr const char* kIdColumn = "SHDEFN_ID";
  // Wide enough for the encoded hash with its parameters and salt.
  static constexpr int kPasswordWidth = 128;
  // The password hash never leaves the catalog in a dump.
  explicit CDBShareDefinitionTable(CDBConnectionCore* core) : CDBTableBase(core) {
    xmlHidden_.insert("PASSWORD");
  }

  int Create() override;
  int Open(bool rebuildRequest) override { return OpenTable(kName, rebuildRequest); }
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;

  void ReadCurrent(CDBShareDefinitionRec& rec) const;
  int ReadByID(std::int64_t id, CDBShareDefinitionRec& out);
  int GetList(foundation::CollectionClass<CDBShareDefinitionRec>& out);
  // A `newPassword` is hashed into the row and then dropped from the record.
  int AddRecord(CDBShareDefinitionRec& rec);
  int EditRecord(CDBShareDefinitionRec& rec);

 private:
  int WriteColumns(CDBShareDefinitionRec& rec);
};

class CDBSyncDeviceTable : public CDBTableBase {
 public:
  static constexpr const char* kName = "SyncDevice";
  static constexpr const char* kIdColumn = "SYNCDEV_ID";
  using CDBTableBase::CDBTableBase;

  int Create() override;
  int Open(bool rebuildRequest) override { return OpenTable(kName, rebuildRequest); }
  int ExportXml(xmlCatalog*, int, QueryResultQueue*) override;
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;

  // The blob is at most "SYNC_RSIZE" bytes of the memo, and never more than it holds.
  void ReadCurrent(CDBSyncDeviceRec& rec) const;
  int GetList(foundation::CollectionClass<CDBSyncDeviceRec>& out);
  int AddRecord(CDBSyncDeviceRec& rec);
  int EditRecord(CDBSyncDeviceRec& rec);

 private:
  int WriteColumns(const CDBSyncDeviceRec& rec);
};

class CDBThumbDefnTable : public CDBTableBase {
 public:
  static constexpr const char* kName = "ThumbDefn";
  static constexpr const char* kIdColumn = "THM_DEF_ID";
  using CDBTableBase::CDBTableBase;

  int Create() override;
  int Open(bool rebuildRequest) override { return OpenTable(kName, rebuildRequest); }
  // The two default sizes, 240 and 120 pixels.
  int CreateDefaultRecords() override;
  int ExportXml(xmlCatalog*, int, QueryResultQueue*) override;
  int ImportFromTable(CDBTableBase* source, int options, QueueProgress* progress) override;
  int AppendFromRecord(CDBTableBase* source, std::int64_t& newId) override;
  int GetIdColumn(xbase::TagList& tags, std::string& idColumn, const std::string& name) override;

  void ReadCurrent(CDBThumbDefnRec& rec) const;
  int GetList(foundation::CollectionClass<CDBThumbDefnRec>& out);
  int AddRecord(CDBThumbDefnRec& rec);
};

}  // namespace catalog
