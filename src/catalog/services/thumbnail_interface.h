#pragma once
// The thumbnail service: the thumbnail sizes of the catalog and the stored thumbnail of an
// asset in the table of one size.
#include <cstdint>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBThumbTable;

class CDBThumbnailInterface : public CDBInterfaceBase {
 public:
  explicit CDBThumbnailInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  // Every thumbnail definition, keyed by its ID.
  int GetThumbDefnList(foundation::CollectionClass<CDBThumbDefnRec>* out);
  // The live thumbnail of the asset in the definition's table; 1017 when it has none.
  int GetThumbnailInfo(std::int64_t definitionId, std::int64_t assetId, CDBThumbnailRec* rec);
  // Appends the record to its definition's table (1016 when the asset has a thumbnail
  // there); the record receives its new ID and time stamp.
  int AddThumbnail(CDBThumbnailRec* rec);

 private:
  // The table of a definition; 1024 when the catalog has none of that ID.
  int ThumbTable(std::int64_t definitionId, CDBThumbTable*& table) const;
};

}  // namespace catalog
