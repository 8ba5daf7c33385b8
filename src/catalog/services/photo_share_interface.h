#pragma once
// The photo-share service: the definitions of what the photo web server publishes (one
// catalog folder or one category, with an optional password and page settings), and the
// folder or category that carries a share's ID in its own row.
//
// A share's password lives in the row only as the salted hash the ShareDefinition table
// makes of a record's `newPassword`; it never comes back in clear.
#include <cstdint>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBPhotoShareInterface : public CDBInterfaceBase {
 public:
  // Share types of a definition.
  static constexpr std::int32_t kFolderShare = 1;
  static constexpr std::int32_t kCategoryShare = 2;

  explicit CDBPhotoShareInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // Every live definition, keyed by share ID.
  int GetShareDefinitionList(foundation::CollectionClass<CDBShareDefinitionRec>* out);
  // Names may repeat; the record receives its new ID and time stamp. A record without a
  // new password may carry only a hash this layer made (else 1030), so no clear text can
  // reach the row through it.
  int AddShareDefinition(CDBShareDefinitionRec* rec);
  // 1017 without the row, 1031 when the row changed since the record was read. Without a
  // new password the row keeps the hash it holds, whatever the record carries.
  int EditShareDefinition(CDBShareDefinitionRec* rec);
  // 1017 without the row. The folder or category that carried the share keeps its ID.
  int DeleteShareDefinition(std::int64_t shareId);
  // The live folder (category) that publishes a folder (category) share: the out ID is 0
  // first; 1017 without the definition, 1058 for a share of the other kind or when no live
  // row carries the share.
  int GetShareDefinitionFolderID(std::int64_t shareId, std::int64_t* folderId);
  int GetShareDefinitionCategoryID(std::int64_t shareId, std::int64_t* categoryId);

 private:
  int SharedRowID(std::int64_t shareId, std::int32_t shareType, TableSlot slot,
                  const char* idColumn, std::int64_t* out, const char* method);
};

}  // namespace catalog
