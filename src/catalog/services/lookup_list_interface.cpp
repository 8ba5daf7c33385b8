/*
 * Serves lookup lists, their items and the rows that tie an item to a field of an asset, mostly by
 * passing one call to a table through the frame helpers of the base class. Control goes from the
 * argument check through the write check and the table lookup to the table call, and the first
 * code other than kDbOk ends it. Deletes follow a fixed order: a list goes only after its items
 * and the fields have been asked, and the value rows of an item go before the item.
 * AddLookupValueItem writes the frame out by hand, since its look and its append share one lock.
 */
#include "catalog/services/lookup_list_interface.h"

#include <mutex>

#include "catalog/storage/table_name_lock.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "catalog/storage/tables/lookup_value_item_table.h"

namespace catalog {
namespace {

// Value rows are tested and appended under it, between the connections of this process.
std::recursive_mutex& ValueItemLock() {
  // Made on first use, and the language guards that first call when threads race for it. A
  // recursive mutex lets a thread that already holds it enter again.
  static std::recursive_mutex lock;
  return lock;
}

}  // namespace

int CDBLookupListInterface::GetLookupListList(foundation::CollectionClass<CDBLookupListRec>* out) {
  return ListRows<CDBLookupListTable>("CDBLookupListInterface::GetLookupListList",
                                      TableSlot::kLookupList, out);
}

int CDBLookupListInterface::AddLookupList(CDBLookupListRec* rec) {
  return AddRow<CDBLookupListTable>("CDBLookupListInterface::AddLookupList", TableSlot::kLookupList,
                                    rec);
}

int CDBLookupListInterface::EditLookupList(CDBLookupListRec* rec) {
  return EditRow<CDBLookupListTable>("CDBLookupListInterface::EditLookupList",
                                     TableSlot::kLookupList, rec);
}

int CDBLookupListInterface::DeleteLookupList(std::int64_t listId) {
  return OnTables<CDBLookupListTable, CDBLookupListItemTable, CDBFieldSetFieldTable>(
      "CDBLookupListInterface::DeleteLookupList", true, kWrites,
      {TableSlot::kLookupList, TableSlot::kLookupListItem, TableSlot::kFieldSetField},
      [&](CDBLookupListTable& lists, CDBLookupListItemTable& items, CDBFieldSetFieldTable& fields) {
        // Both questions answer kDbOk when nothing stands in the way, so any other code,
        // kDbReferenced among them, stops the chain before the delete.
        int rc = items.HasItems(listId);
        if (rc == kDbOk) rc = fields.IsLookupListUsed(listId);
        // The qualified name runs the DeleteByID of CDBTableBase, even where the list table
        // declares one of its own.
        if (rc == kDbOk) rc = lists.CDBTableBase::DeleteByID(listId);
        return rc;
      },
      {kDbReferenced});
}

int CDBLookupListInterface::GetLookupListItemList(
    std::int64_t listId, foundation::CollectionClass<CDBLookupListItemRec>* out) {
  return OnTable<CDBLookupListItemTable>(
      "CDBLookupListInterface::GetLookupListItemList", out, kReads, TableSlot::kLookupListItem,
      [&](CDBLookupListItemTable& items) { return items.ListItems(listId, *out); });
}

int CDBLookupListInterface::GetLookupListItemIDByKey(std::int64_t listId, const std::string& key,
                                                     std::int64_t* itemId) {
  // A list ID of 0 is refused. PADR widens the key with blanks to 255 characters, the way xBase
  // character fields are stored, so for list 12 the filter asks for the padded key, LUL_ID = 12
  // and a row that is not deleted.
  return OnTable<CDBLookupListItemTable>(
      "CDBLookupListInterface::GetLookupListItemIDByKey", (listId != 0 && itemId), kReads,
      TableSlot::kLookupListItem,
      [&](CDBLookupListItemTable& items) {
        // The key travels as one string literal: whatever it holds, it is only compared.
        const std::string filter = "KEY = PADR(" + QuoteXBaseString(key) +
                                   ", 255) .AND. LUL_ID = " + std::to_string(listId) +
                                   " .AND. .NOT. DELETED()";
        // The ID is read inside the callback, while the table stands on the matching row.
        return items.FindFirstWhere(filter, [&] { *itemId = items.GetInt64("LLITEM_ID"); });
      },
      {kDbNotFound});
}

int CDBLookupListInterface::GetLookupListItemInfo(std::int64_t itemId, CDBLookupListItemRec* out) {
  return ReadRow<CDBLookupListItemTable>("CDBLookupListInterface::GetLookupListItemInfo",
                                         TableSlot::kLookupListItem, itemId, out);
}

int CDBLookupListInterface::AddLookupListItem(CDBLookupListItemRec* rec) {
  return OnTables<CDBLookupListTable, CDBLookupListItemTable>(
      "CDBLookupListInterface::AddLookupListItem", rec, kWrites,
      {TableSlot::kLookupList, TableSlot::kLookupListItem},
      [&](CDBLookupListTable& lists, CDBLookupListItemTable& items) {
        CDBLookupListRec list;
        // Reading the list first stops the add before any item is written when the list cannot be
        // read, and it supplies the flag for the next step.
        int rc = lists.ReadByID(rec->lookupListId, list);
        // Only a `keyAutomatic` of exactly 1 asks for automatic keys.
        if (rc == kDbOk) rc = items.AddRecord(list.keyAutomatic == 1, *rec);
        return rc;
      });
}

int CDBLookupListInterface::EditLookupListItem(CDBLookupListItemRec* rec) {
  return EditRow<CDBLookupListItemTable>("CDBLookupListInterface::EditLookupListItem",
                                         TableSlot::kLookupListItem, rec);
}

int CDBLookupListInterface::DeleteLookupListItem(std::int64_t itemId) {
  const FunctionTimer timer = MethodTimer("CDBLookupListInterface::DeleteLookupListItem");
  int rc = CheckWritable();
  CDBLookupListItemTable* items = nullptr;
  CDBLookupValueItemTable* values = nullptr;
  // Both tables are taken before the first delete, so a missing one leaves the rows untouched.
  if (rc == kDbOk) rc = GetTable(TableSlot::kLookupListItem, items);
  if (rc == kDbOk) rc = GetTable(TableSlot::kLookupValueItem, values);
  // The values first: an item that stays behind is harmless, a value naming a gone item is not.
  if (rc == kDbOk) rc = values->DeleteByItem(itemId);
  if (rc == kDbOk) rc = items->CDBTableBase::DeleteByID(itemId);
  return FinishResult(core_, rc, "DeleteLookupListItem", {kDbNotFound});
}

int CDBLookupListInterface::AddLookupListItemRec(CDBLookupListItemRec* rec) {
  return OnTable<CDBLookupListItemTable>(
      "CDBLookupListInterface::AddLookupListItemRec", rec, kWrites, TableSlot::kLookupListItem,
      [&](CDBLookupListItemTable& items) { return items.AddRecord(false, *rec); });
}

int CDBLookupListInterface::DeleteAllLookupListItemsItems() {
  return OnTable<CDBLookupListItemTable>(
      "CDBLookupListInterface::DeleteAllLookupListItemsItems", true, kWrites,
      TableSlot::kLookupListItem,
      [&](CDBLookupListItemTable& items) { return items.DeleteAllRecords(); });
}

int CDBLookupListInterface::AddLookupValueItem(CDBLookupValueItemRec* rec) {
  int rc = CheckPointer(rec);
  if (rc == kDbOk) rc = CheckWritable();
  CDBLookupValueItemTable* values = nullptr;
  if (rc == kDbOk) rc = GetTable(TableSlot::kLookupValueItem, values);
  // Leaving here keeps a null `values` from being dereferenced by the lock below.
  if (rc != kDbOk) return FinishResult(core_, rc, "AddLookupValueItem");
  // Two connections adding the same value must see each other's row.
  TableNameLock hold(ValueItemLock(), *values);
  rc = hold.Result();
  bool found = false;
  if (rc == kDbOk)
    rc = values->Exists(rec->assetId, rec->fieldSetFieldId, rec->lookupItemId, found);
  // A row already present skips the append and still ends in kDbOk. When the lock was not
  // obtained, `rc` skips both the look and the append.
  if (rc == kDbOk && !found) rc = values->AddRecord(*rec);
  // Released by hand because the release has a code of its own. That code counts only when nothing
  // failed earlier, so the first error is the one reported.
  const int urc = hold.Release();
  if (rc == kDbOk) rc = urc;
  return FinishResult(core_, rc, "AddLookupValueItem");
}

}  // namespace catalog
