// The lookup-list requests of the protocol: each runs the common frame with the connection's
// lookup-list service; the two row requests copy the service's records whole, in the order
// of its collection, into row arrays the caller owns.
#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/lookup_list_interface.h"

namespace catalog {
namespace {

constexpr auto kLookupLists = &CDBConnection::GetLookupListInterface;

}  // namespace

int CLocalProtocols::GetLookupListList(CLocalDatabase* db, CDBLookupListRec** rows,
                                       std::int32_t* rowCount) {
  return RunListRequest(
      *db, kLookupLists, rows, rowCount,
      [&](CDBLookupListInterface& lists, auto* found) { return lists.GetLookupListList(found); });
}

int CLocalProtocols::AddLookupList(CLocalDatabase* db, CDBLookupListRec* record) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::AddLookupList, record);
}

int CLocalProtocols::EditLookupList(CLocalDatabase* db, CDBLookupListRec* record) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::EditLookupList, record);
}

int CLocalProtocols::DeleteLookupList(CLocalDatabase* db, std::int64_t listId) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::DeleteLookupList, listId);
}

int CLocalProtocols::GetLookupListItemArray(CLocalDatabase* db, std::int64_t listId,
                                            CDBLookupListItemRec** rows, std::int32_t* rowCount) {
  return RunListRequest(*db, kLookupLists, rows, rowCount,
                        [&](CDBLookupListInterface& lists, auto* found) {
                          return lists.GetLookupListItemList(listId, found);
                        });
}

int CLocalProtocols::GetLookupListItemList(CLocalDatabase* db, std::int64_t listId,
                                           CollectionClass<CDBLookupListItemRec>* out) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::GetLookupListItemList, listId,
                        out);
}

int CLocalProtocols::GetLookupListItemInfo(CLocalDatabase* db, std::int64_t itemId,
                                           CDBLookupListItemRec* record) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::GetLookupListItemInfo, itemId,
                        record);
}

int CLocalProtocols::AddLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::AddLookupListItem, record);
}

int CLocalProtocols::EditLookupListItem(CLocalDatabase* db, CDBLookupListItemRec* record) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::EditLookupListItem, record);
}

int CLocalProtocols::DeleteLookupListItem(CLocalDatabase* db, std::int64_t itemId) {
  return ForwardRequest(*db, kLookupLists, &CDBLookupListInterface::DeleteLookupListItem, itemId);
}

}  // namespace catalog
