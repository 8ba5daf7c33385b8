#pragma once
// The lookup-list service: named lists of key and value items that list fields draw their
// values from, their items, and which asset holds which item in which field.
#include <cstdint>
#include <string>

#include "catalog/services/interface_base.h"
#include "catalog/storage/records.h"
#include "foundation/containers/collection.h"

namespace catalog {

class CDBLookupListInterface : public CDBInterfaceBase {
 public:
  explicit CDBLookupListInterface(CDBConnectionCore* core) : CDBInterfaceBase(core) {}

  int GetLookupListList(foundation::CollectionClass<CDBLookupListRec>* out);
  // The record receives its new ID and time stamp.
  int AddLookupList(CDBLookupListRec* rec);
  // 1031 when the row changed since the record was read.
  int EditLookupList(CDBLookupListRec* rec);
  // A list that still has an item, or that a field names, is kept (1018).
  int DeleteLookupList(std::int64_t listId);
  int GetLookupListItemList(std::int64_t listId,
                            foundation::CollectionClass<CDBLookupListItemRec>* out);
  // The key is matched exactly, whatever quotes or operators it holds; 1017 when absent.
  int GetLookupListItemIDByKey(std::int64_t listId, const std::string& key, std::int64_t* itemId);
  int GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* out);
  // A list that numbers its items gives the item its own ID as key; otherwise the key,
  // trimmed, must be new in the list (1016). The list must exist (1057).
  int AddLookupListItem(CDBLookupListItemRec* rec);
  int EditLookupListItem(CDBLookupListItemRec* rec);
  // The item and every value row that holds it.
  int DeleteLookupListItem(std::int64_t itemId);
  // An item with the caller's key, without reading its list.
  int AddLookupListItemRec(CDBLookupListItemRec* rec);
  int DeleteAllLookupListItemsItems();
  // One row per (asset, field, item): adding one that is there changes nothing. The look
  // and the add hold the table against other connections and processes.
  int AddLookupValueItem(CDBLookupValueItemRec* rec);
};

}  // namespace catalog
