// The field-set requests of the protocol. Most run the common frame with the connection's
// field-set service; the two that add and delete fields change the Asset table's columns,
// which only an exclusive connection may do, so they open one of their own for the length
// of the request when the handle holds none.
#include <map>

#include "catalog/client/local_protocols.h"
#include "catalog/client/request_frame.h"
#include "catalog/services/field_set_interface.h"

namespace catalog {
namespace {

constexpr auto kFieldSets = &CDBConnection::GetFieldSetInterface;
// A structure change inside an optimisation bracket would run in its buffered transaction.
constexpr int kClientOptimizing = 620;
// The connection mode of the exclusive connection a request opens for itself.
constexpr int kOwnExclusiveMode = 2;

// Rows are copied whole: a field's side-table ID tells the client where its values live,
// and a definition's client ID is how the client finds it again.
// The frame of a structure change: the handle's exclusive connection, or one of the
// request's own (the handle's ticket is never written), then `call` on its service.
template <class Call>
int RunOnExclusive(const CLocalDatabase& db, bool acceptCatalogOk, Call&& call) {
  NotificationGuard guard(GetNotificationHandlers());
  CConnectionManager& manager = CConnectionManager::Instance();
  CLocalDatabase target(db);
  std::int32_t ownTicket = 0;
  if (db.GetTicket() == 0) {
    const int rc = manager.OpenExclusiveConnection(db.GetPath(), ownTicket, kOwnExclusiveMode);
    if (rc != kClientOk) return rc;
    target.SetTicket(ownTicket);
  }
  int code = 0;
  {
    RequestConnection holder(manager);
    code = holder.Obtain(target);
    const bool obtained = holder.Get() && (code == kClientOk || (acceptCatalogOk && code == kDbOk));
    if (obtained) {
      CDBFieldSetInterface* service = holder.Get()->GetFieldSetInterface();
      if (holder.Get()->IsOptimizing())
        code = kClientOptimizing;
      else if (!service)
        code = kClientNoHandle;
      else
        code = ServiceCode(call(*service));
    }
    holder.Release(code);
  }
  if (ownTicket != 0) manager.CloseExclusiveConnection(db.GetPath(), ownTicket);
  return ToClientCode(code);
}

}  // namespace

int CLocalProtocols::GetFieldSetDefnList(CLocalDatabase* db, CDBFieldSetDefnRec** rows,
                                         std::int32_t* rowCount) {
  if (rows) *rows = nullptr;
  if (rowCount) *rowCount = 0;
  return RunListRequest(
      *db, kFieldSets, rows, rowCount,
      [&](CDBFieldSetInterface& sets, auto* found) { return sets.GetFieldSetDefnList(found); });
}

int CLocalProtocols::GetFieldSetDefnIDsOrderByClientID(CLocalDatabase* db, CDBIDVector* ids) {
  std::map<std::int32_t, std::int64_t> byClient;
  return RunRequest(
      *db, kFieldSets,
      [&](CDBFieldSetInterface& sets) {
        if (!ids) return kDbInvalidArg;
        return sets.GetFieldSetDefnIDsOrderByClientID(&byClient);
      },
      [&] {
        for (const auto& [client, id] : byClient) ids->Add(id);
        return kClientOk;
      });
}

int CLocalProtocols::AddFieldSetDefn(CLocalDatabase* db, CDBFieldSetDefnRec* record) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::AddFieldSetDefn, record);
}

int CLocalProtocols::EditFieldSetDefn(CLocalDatabase* db, CDBFieldSetDefnRec* record) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::EditFieldSetDefn, record);
}

int CLocalProtocols::DeleteFieldSetDefn(CLocalDatabase* db, std::int64_t defnId,
                                        std::int32_t force) {
  return RunRequest(*db, kFieldSets, [&](CDBFieldSetInterface& sets) {
    return sets.DeleteFieldSetDefn(defnId, force != 0);
  });
}

int CLocalProtocols::AddFieldSetDefnToFileType(CLocalDatabase* db, std::int64_t defnId,
                                               std::int64_t fileTypeId, std::int64_t* joinId) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::AddFieldSetDefnToFileType, defnId,
                        fileTypeId, joinId);
}

int CLocalProtocols::RemoveFieldSetDefnFromFileType(CLocalDatabase* db, std::int64_t joinId) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::RemoveFieldSetDefnFromFileType,
                        joinId);
}

int CLocalProtocols::GetFieldSetDefnListForFileType(CLocalDatabase* db, std::int64_t fileTypeId,
                                                    std::int64_t** rows, std::int32_t* rowCount) {
  CDBIDVector found;
  return RunRequest(
      *db, kFieldSets,
      [&](CDBFieldSetInterface& sets) {
        return sets.GetFieldSetDefnListForFileType(fileTypeId, &found);
      },
      [&] {
        const std::vector<std::int64_t>& ids = found.Ids();
        return CopyRowsOut(int(ids.size()), rows, rowCount, [&](std::int64_t* out) {
          for (std::size_t i = 0; i < ids.size(); ++i) out[i] = ids[i];
        });
      });
}

int CLocalProtocols::GetFieldSetFieldList(CLocalDatabase* db, std::int64_t defnId,
                                          CDBFieldSetFieldRec** rows, std::int32_t* rowCount) {
  return RunListRequest(*db, kFieldSets, rows, rowCount,
                        [&](CDBFieldSetInterface& sets, auto* found) {
                          return sets.GetFieldSetFieldList(defnId, found);
                        });
}

int CLocalProtocols::GetFieldSetFieldIDsOrderByClientID(CLocalDatabase* db, ClientFieldMap* fields,
                                                        ClientListPairs* links) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::GetFieldSetFieldIDsOrderByClientID,
                        fields, links);
}

int CLocalProtocols::GetFieldSetFieldInfo(CLocalDatabase* db, std::int64_t fieldId,
                                          CDBFieldSetFieldRec* record) {
  return RunRequest(*db, kFieldSets, [&](CDBFieldSetInterface& sets) {
    return sets.GetFieldSetFieldInfo(fieldId, record);
  });
}

int CLocalProtocols::DeleteFieldSetFields(CLocalDatabase* db, const std::int64_t* fieldIds,
                                          std::int32_t count) {
  return RunOnExclusive(*db, true, [&](CDBFieldSetInterface& sets) {
    return sets.DeleteFieldSetFields(fieldIds, count);
  });
}

int CLocalProtocols::AddFieldToFieldDefn(CLocalDatabase* db, std::int64_t fieldId,
                                         std::int64_t defnId, std::int64_t* joinId) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::AddFieldToFieldDefn, fieldId,
                        defnId, joinId);
}

int CLocalProtocols::RemoveFieldFromDefn(CLocalDatabase* db, std::int64_t joinId) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::RemoveFieldFromDefn, joinId);
}

int CLocalProtocols::AddFieldSetFields(CLocalDatabase* db, CDBFieldSetFieldRec* fields,
                                       std::int32_t count, const FieldSetFieldPair* pairs,
                                       std::int32_t pairCount) {
  return RunOnExclusive(*db, false, [&](CDBFieldSetInterface& sets) {
    return sets.AddFieldSetFields(fields, count, pairs, pairCount);
  });
}

int CLocalProtocols::RemoveAllFieldSetDefnForFileType(CLocalDatabase* db, std::int64_t fileTypeId) {
  return ForwardRequest(*db, kFieldSets, &CDBFieldSetInterface::RemoveAllFieldSetDefnForFileType,
                        fileTypeId);
}

}  // namespace catalog
